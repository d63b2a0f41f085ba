#pragma once
// Where the GUI's pictures come from, by name: the PNGs under assets/gui the build rasterized
// from their SVGs at several scales, the nearest larger one resampled to the size drawn. Only
// sizes are kept between calls, no decoded pixels.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace engine {

class PictureSource {
public:
    PictureSource();
    ~PictureSource();
    PictureSource(const PictureSource&) = delete;
    PictureSource& operator=(const PictureSource&) = delete;

    // The picture's size in its own units; nothing when the file is missing or unreadable
    // (logged once per name).
    std::optional<Vector2> size(const std::string& name);
    // Premultiplied RGBA, rows from the top, of the picture stretched to width x height pixels;
    // empty when the picture cannot be had.
    std::vector<std::uint8_t> pixels(const std::string& name, int width, int height);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
