#pragma once
// Turns SDL's events into the engine's per-frame input, without touching a window or a device,
// so the mapping can be tested with synthetic events.
//
//   touch count   real fingers + the primary mouse button held + Up or Space held (one touch)
//                 + a gamepad's A button held (one touch per pad)
//   pointer       the first finger or the primary mouse button, whichever went down first;
//                 PointerDown / PointerDrag / PointerUp in drawable pixels
//   keys          KeyDown for every engine key (no auto-repeat); Shift+Tab is BackTab; the
//                 gamepad's B and Back buttons and the phone's back key are Escape, its A and
//                 Start GamepadA and GamepadStart, its d-pad and left stick the arrows;
//                 Alt+Enter is F11
//   text          Text for every piece of typed text SDL composed
//   acceleration  an accelerometer (device or gamepad) when one reports, in g with gravity's
//                 pull as the platform's convention; otherwise, and whenever the player steers by
//                 hand, a sideways tilt from Left/Right (or a pad's d-pad) that eases to
//                 kManualTilt in kTiltRampTime and back, or from a pad's left stick in proportion
//   background    focus lost or minimized, once per change; foreground on the way back
#include <SDL2/SDL_events.h>

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/core/input.h"

namespace engine {

class InputMapper {
public:
    // The tilt, in g, that a held key or a full stick stands for.
    static constexpr float kManualTilt = 0.5f;
    // Seconds a held key takes to reach kManualTilt, and a released one to return to 0.
    static constexpr float kTiltRampTime = 0.3f;
    // The share of the stick's travel that counts as the stick at rest.
    static constexpr float kStickDeadZone = 0.15f;
    // The share of the stick's travel that steps the focus of the screens.
    static constexpr float kStickStep = 0.6f;

    // The window in window units and its drawable in pixels: mouse positions are scaled by the
    // ratio, finger positions (fractions of the window) by the drawable.
    void setSizes(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);

    void handle(const SDL_Event& event);
    // An accelerometer that SDL does not know (the kernel's industrial-I/O files), already as
    // gravity's pull in g along the screen's axes; nothing when it went away.
    void setIioReading(std::optional<Vector3> pull);

    // A text field has the keyboard: Space held is a space typed, not a step.
    void setTyping(bool typing) { typing_ = typing; }

    // The input of a frame that lasted `elapsed` seconds: the events handled since the previous
    // call, and the lasting state at its end.
    FrameInput frame(double elapsed);

private:
    enum class PointerOwner { None, Mouse, Finger };
    struct Pad {
        bool walk = false;
        bool left = false;
        bool right = false;
        float stick = 0;
        int pushedX = 0;  // the stick's last step of focus, -1, 0 or 1
        int pushedY = 0;
    };
    struct Accelerometer {
        int source = 0;  // the sensor's or the pad's instance id; -1 for the kernel's device
        bool pad = false;
        Vector3 reading{0, 0, 0};
    };

    Vector2 windowToPixels_{1, 1};
    Vector2 pixels_{1280, 720};

    std::vector<InputEvent> events_;
    bool quit_ = false;

    std::set<SDL_FingerID> fingers_;
    PointerOwner pointer_ = PointerOwner::None;
    SDL_FingerID pointerFinger_ = 0;
    bool mouseHeld_ = false;

    std::set<SDL_Keycode> keysHeld_;
    bool typing_ = false;
    std::map<SDL_JoystickID, Pad> pads_;
    std::optional<Accelerometer> accelerometer_;
    float tiltPhase_ = 0;  // -1 .. 1, eased into the tilt

    bool focused_ = true;
    bool minimized_ = false;
    bool reportedBackground_ = false;

    void handleWindow(const SDL_WindowEvent& event);
    void handleKey(const SDL_KeyboardEvent& event);
    void handleMouseButton(const SDL_MouseButtonEvent& event);
    void handleFinger(const SDL_TouchFingerEvent& event);
    void handlePadButton(const SDL_ControllerButtonEvent& event);
    void handlePadAxis(const SDL_ControllerAxisEvent& event);
    void pointerEvent(InputEvent::Type type, Vector2 position);
    int touchCount() const;
    float manualTiltTarget() const;
    float stickTilt() const;
    Vector3 acceleration(double elapsed);
};

}  // namespace engine
