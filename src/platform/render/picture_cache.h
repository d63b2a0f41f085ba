#pragma once
// The GUI's pictures as textures at the pixel sizes they are drawn at, from the picture source.
// The most recently used rasterizations are kept.
#include <memory>
#include <optional>
#include <string>

#include "platform/render/gl.h"

#include "platform/core/math.h"

namespace engine {

class PictureCache {
public:
    PictureCache();
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The picture's size in its own units; nothing when the file is missing or unreadable
    // (logged once per name).
    std::optional<Vector2> size(const std::string& name);
    // A premultiplied RGBA texture of the picture stretched to this many pixels; 0 when the
    // picture cannot be had. Needs a current GL context.
    GLuint texture(const std::string& name, int width, int height);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
