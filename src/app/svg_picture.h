#pragma once
// One SVG picture read with librsvg, rasterized at any size. Only the build's picture tool links
// it: the game reads the PNGs the tool makes.
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/math.h"

struct _RsvgHandle;

class SvgPicture {
public:
    // The picture, or why it cannot be read.
    static std::variant<SvgPicture, std::string> open(const std::filesystem::path& path);
    ~SvgPicture();
    SvgPicture(SvgPicture&& other) noexcept;
    SvgPicture& operator=(SvgPicture&&) = delete;
    SvgPicture(const SvgPicture&) = delete;
    SvgPicture& operator=(const SvgPicture&) = delete;

    // Its size in its own units.
    engine::Vector2 size() const { return size_; }
    // Straight-alpha RGBA, rows from the top, of the picture stretched to width x height pixels;
    // or why librsvg cannot draw it.
    std::variant<std::vector<std::uint8_t>, std::string> pixels(int width, int height) const;

private:
    SvgPicture(_RsvgHandle* handle, engine::Vector2 size) : handle_(handle), size_(size) {}
    _RsvgHandle* handle_;
    engine::Vector2 size_;
};
