/*
 * Feeds a parsed script to the engine one frame at a time. Two positions move forward
 * independently, one over the frame times and one over the events, so each event is delivered
 * once. Keys, text and pointer events land in a single frame's input, while the touch count, tilt
 * and held pointer stay in members and are copied into every frame.
 */
#include "platform/headless/script_player.h"

#include "platform/core/log.h"

namespace engine {

namespace {
constexpr double kDefaultFrameTime = 1.0 / 60.0;
}  // namespace

ScriptPlayer::ScriptPlayer(Script script, ToScreen toScreen, NamedPoint namedPoint)
    : script_(std::move(script)),
      toScreen_(std::move(toScreen)),
      namedPoint_(std::move(namedPoint)) {}

double ScriptPlayer::nextFrameTime() {
    const auto& times = script_.frameTimes;
    if (times.empty()) {
        return kDefaultFrameTime;
    }
    // The index stops at the last entry: with times 0.1 and 0.2, the third call and later ones
    // give 0.2.
    const double dt = times[std::min(nextFrameTime_, times.size() - 1)];
    ++nextFrameTime_;
    return dt;
}

FrameInput ScriptPlayer::inputUntil(double frameEnd) {
    FrameInput in;
    // Stops at the first event not yet due, so the events must be in time order. The small
    // tolerance absorbs rounding in summed frame times: an event at 0.5 is still taken by a frame
    // ending at 0.4999999999.
    while (nextEvent_ < script_.events.size() &&
           script_.events[nextEvent_].time <= frameEnd + 1e-9) {
        apply(script_.events[nextEvent_], in);
        ++nextEvent_;
    }
    // Counted after the events are applied: two touches plus a held pointer give 3. A click never
    // sets pointerHeld_, so it adds no finger.
    in.touchCount = touches_ + (pointerHeld_ ? 1 : 0);
    in.acceleration = tilt_;
    return in;
}

void ScriptPlayer::apply(const ScriptEvent& e, FrameInput& in) {
    using T = ScriptEvent::Type;
    auto screenPoint = [&]() -> std::optional<Vector2> {
        if (e.target.empty()) {
            return toScreen_(e.point);
        }
        const auto centre = namedPoint_(e.target);
        if (!centre) {
            Log::error("script line " + std::to_string(e.line) + ": no layout rectangle named " +
                       e.target);
            // The caller then drops the event and leaves pointerHeld_ as it was.
            return std::nullopt;
        }
        return toScreen_(*centre);
    };
    switch (e.type) {
        case T::Touch:
            touches_ = e.touches;
            break;
        case T::Tilt:
            tilt_ = e.tilt;
            break;
        case T::Key:
            in.events.push_back({InputEvent::Type::KeyDown, {0, 0}, e.key});
            break;
        case T::Text:
            in.events.push_back({InputEvent::Type::Text, {0, 0}, Key::Unknown, e.text});
            break;
        case T::Click:
            if (const auto p = screenPoint()) {
                in.events.push_back({InputEvent::Type::PointerDown, *p});
                in.events.push_back({InputEvent::Type::PointerUp, *p});
            }
            break;
        case T::Press:
            if (const auto p = screenPoint()) {
                in.events.push_back({InputEvent::Type::PointerDown, *p});
                pointerHeld_ = true;
            }
            break;
        case T::Release:
            if (const auto p = screenPoint()) {
                in.events.push_back({InputEvent::Type::PointerUp, *p});
                pointerHeld_ = false;
            }
            break;
        case T::Drag:
            if (const auto p = screenPoint()) {
                in.events.push_back({InputEvent::Type::PointerDrag, *p});
            }
            break;
        case T::Background:
            in.background = true;
            break;
        case T::Foreground:
            in.foreground = true;
            break;
        case T::Quit:
            in.quit = true;
            break;
    }
}

}  // namespace engine
