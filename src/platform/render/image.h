#pragma once
// An RGBA picture in memory, rows from the top, and its PNG file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width x height x 4 bytes

    // The pixel's colour in [0, 1]; x from the left, y from the top.
    Vector4 pixel(int x, int y) const;
};

// Writes an opaque PNG; false (and a log line) when the file cannot be written.
bool writePng(const Image& image, const std::filesystem::path& path);
// Reads a PNG as RGBA; nothing when the file is missing or not a PNG.
std::optional<Image> readPng(const std::filesystem::path& path);
// A PNG's width and height from its header alone; nothing when it is missing or not a PNG.
std::optional<std::pair<int, int>> readPngSize(const std::filesystem::path& path);

}  // namespace engine
