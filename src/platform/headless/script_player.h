#pragma once
// Plays a script into the engine's frames: the headless backend's clock and input.
#include <functional>
#include <optional>
#include <string>

#include "platform/core/input.h"
#include "platform/headless/script.h"

namespace engine {

class ScriptPlayer {
public:
    // Maps a point of the virtual canvas to screen pixels.
    using ToScreen = std::function<Vector2(Vector2)>;
    // The canvas centre of a named layout rectangle.
    using NamedPoint = std::function<std::optional<Vector2>(const std::string&)>;

    ScriptPlayer(Script script, ToScreen toScreen, NamedPoint namedPoint);

    const Script& script() const { return script_; }
    // Length of the next frame.
    double nextFrameTime();
    // The input of a frame that ends at `frameEnd`: every event due by then, and the lasting
    // state (fingers, tilt, a held pointer).
    FrameInput inputUntil(double frameEnd);
    bool finished(double now) const { return now >= script_.endTime() - 1e-9; }

private:
    Script script_;
    ToScreen toScreen_;
    NamedPoint namedPoint_;
    size_t nextEvent_ = 0;
    size_t nextFrameTime_ = 0;
    int touches_ = 0;
    Vector3 tilt_{0, 0, 0};
    bool pointerHeld_ = false;

    void apply(const ScriptEvent& e, FrameInput& in);
};

}  // namespace engine
