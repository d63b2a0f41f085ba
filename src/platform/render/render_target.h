#pragma once
// An offscreen framebuffer with colour and depth, for pictures larger than the window.
#include "platform/render/gl.h"

#include "platform/render/image.h"

namespace engine {

class RenderTarget {
public:
    // Needs a current GL context; ok() is false when the driver refuses the size.
    RenderTarget(int width, int height);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    bool ok() const { return ok_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void bind() const;

    // What the bound framebuffer holds, rows from the top.
    static Image read(int width, int height);

private:
    int width_;
    int height_;
    bool ok_ = false;
    GLuint framebuffer_ = 0;
    GLuint colour_ = 0;
    GLuint depth_ = 0;
};

}  // namespace engine
