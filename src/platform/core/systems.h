#pragma once
// Collaborators of the frame loop that live in other engine modules. The core knows them only
// through these interfaces, so it builds without physics, GUI or rendering.
#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "platform/core/input.h"
#include "platform/core/math.h"

namespace engine {

class Object;

class PhysicsSystem {
public:
    virtual ~PhysicsSystem() = default;
    // One simulation step of `step` seconds; returns the pairs whose trigger contact began in it,
    // valid until the next step.
    virtual const std::vector<std::pair<Object*, Object*>>& simulate(float step) = 0;
    // The world moved back by `by`: bodies follow without counting it as motion.
    virtual void shiftOrigin(Vector3 by) = 0;
};

class GuiSystem {
public:
    virtual ~GuiSystem() = default;
    // A pass for one input event, or the repaint pass when event is null.
    virtual void beginPass(const InputEvent* event) = 0;
    // Before each component's part of a pass: what one component set must not carry into the next.
    virtual void beginComponent() {}
    virtual void endPass() = 0;
    // False for a session nobody sees: the passes decide but draw nothing.
    virtual bool draws() const { return true; }
};

// A rectangle of framebuffer pixels, from the bottom left as GL counts them.
struct PixelArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelArea&) const = default;
    // The smallest area holding both (an empty one adds nothing).
    PixelArea united(const PixelArea& o) const {
        if (o.empty()) {
            return *this;
        }
        if (empty()) {
            return o;
        }
        const int left = std::min(x, o.x);
        const int bottom = std::min(y, o.y);
        return {left, bottom, std::max(x + width, o.x + o.width) - left,
                std::max(y + height, o.y + o.height) - bottom};
    }
    // The part of both (empty when they do not meet).
    PixelArea intersected(const PixelArea& o) const {
        const int left = std::max(x, o.x);
        const int bottom = std::max(y, o.y);
        return {left, bottom, std::max(std::min(x + width, o.x + o.width) - left, 0),
                std::max(std::min(y + height, o.y + o.height) - bottom, 0)};
    }
};

class RenderSystem {
public:
    virtual ~RenderSystem() = default;
    // Draws the 3D scene; the GUI passes follow.
    virtual void beginFrame() = 0;
    // Puts the GUI's draw list on top and presents.
    virtual void endFrame() = 0;
    // False when the last frame's picture was the one already on screen, and so was not drawn
    // again: there is nothing to present.
    virtual bool drewLastFrame() const { return true; }
    // What is on screen was lost (the window was exposed or resized): draw the next frame whole.
    virtual void redrawNextFrame() {}
    // For a window that can show parts of its back buffer and keeps the buffer's picture while
    // it does (no swap): frames then draw only where the picture changed, and drawnAreas() are
    // the parts to show. Off again, frames draw whole and are swapped.
    virtual void keepPicture(bool /*keep*/) {}
    // The parts of the back buffer the last frame drew and that are to be shown; none when the
    // frame is to be swapped whole.
    virtual std::span<const PixelArea> drawnAreas() const { return {}; }
};

}  // namespace engine
