#pragma once
// Collaborators of the frame loop that live in other engine modules. The core knows them only
// through these interfaces, so it builds without physics, GUI or rendering.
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
};

}  // namespace engine
