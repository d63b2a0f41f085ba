#pragma once
// The look of the platform's own screens over the game (the house ad's card, the social
// service's views): a skin of their own and a canvas whose short side is 720 units whatever
// the screen.
#include <chrono>
#include <string>

#include "platform/core/math.h"

namespace engine {

class Skin;

class OverlayLook {
public:
    static constexpr float kShortSide = 720;

    static const Skin& skin();
    // Pixels per canvas unit.
    static float unit();
    // The screen in canvas units.
    static Vector2 size();
    // A local date and time, "2024-05-01 18:30".
    static std::string date(std::chrono::system_clock::time_point t);
};

// Sets the overlay's skin and canvas for one component's part of a GUI pass and gives the
// previous skin back at the end.
class OverlayGuiScope {
public:
    OverlayGuiScope();
    ~OverlayGuiScope();
    OverlayGuiScope(const OverlayGuiScope&) = delete;
    OverlayGuiScope& operator=(const OverlayGuiScope&) = delete;

private:
    const Skin* previous_;
};

}  // namespace engine
