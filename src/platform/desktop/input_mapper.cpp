/*
 * Folds SDL events into two kinds of state: a queue of things that happened and flags for what is
 * still held. handle() sorts each event to its handler, and frame() then empties the queue and
 * samples the held state once per frame. Mouse and fingers share a single pointer, which belongs
 * to whichever went down first until that one is released. Keys, pads and sticks feed both sides:
 * a press queues a key for the screens, while the held state becomes touches and tilt. Tilt
 * steered by hand takes precedence over an accelerometer's reading.
 */
#include "platform/desktop/input_mapper.h"

#include <SDL2/SDL_sensor.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Key::Unknown makes handleKey() queue nothing, though the key still counts among those held.
Key keyFor(SDL_Keycode code) {
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_p:
            return Key::P;
        case SDLK_F11:
            return Key::F11;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        default:
            return Key::Unknown;
    }
}

// SDL reports the reaction to gravity (a device at rest reads +1 g upwards); the game expects
// gravity's pull along the device's axes, as the phone platforms deliver it.
Vector3 gravityPull(const float* metresPerSecondSquared) {
    // Dividing by the negative constant converts to g and flips the sign in one step: a device
    // lying face up reports z = +9.80665 and comes out as z = -1.
    return Vector3(metresPerSecondSquared[0], metresPerSecondSquared[1],
                   metresPerSecondSquared[2]) /
           -SDL_STANDARD_GRAVITY;
}

// Steps finer than a thousandth of g are sensor noise; dropping them keeps a recorded session
// exact and small.
float quantized(float g) {
    // For example 0.12345 becomes 123.45, rounds to 123 and returns as 0.123.
    return static_cast<float>(std::round(double(g) * 1000.0) / 1000.0);
}

// Flat at both ends, so the tilt starts and stops without a jerk: 0.25 gives 0.156, 0.5 gives 0.5,
// and 0 and 1 map to themselves.
float easeInOut(float t) {
    return t * t * (3 - 2 * t);
}

}  // namespace

// A window 800 units wide over 1600 pixels gives a factor of 2, so a mouse at x = 100 lands on
// pixel 200. A size of zero falls back to a factor of 1 instead of dividing by it.
void InputMapper::setSizes(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
    pixels_ = {float(pixelWidth), float(pixelHeight)};
    windowToPixels_ = {windowWidth > 0 ? float(pixelWidth) / float(windowWidth) : 1.0f,
                       windowHeight > 0 ? float(pixelHeight) / float(windowHeight) : 1.0f};
}

void InputMapper::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            // Stays set until frame() has reported it, so a request between two frames is not
            // lost.
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            handleWindow(e.window);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            // Shares the flag of a minimized window, so frame() reports both through the same
            // change of background.
            minimized_ = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            minimized_ = false;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            handleKey(e.key);
            break;
        case SDL_TEXTINPUT:
            events_.push_back({InputEvent::Type::Text, {0, 0}, Key::Unknown, e.text.text});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            handleMouseButton(e.button);
            break;
        case SDL_MOUSEMOTION:
            // Touches arrive as finger events; SDL's mouse copies of them are dropped.
            if (e.motion.which != SDL_TOUCH_MOUSEID && pointer_ == PointerOwner::Mouse) {
                // The mouse owns the pointer only between a press and its release; hovering, or
                // moving while a finger owns it, queues nothing.
                pointerEvent(InputEvent::Type::PointerDrag,
                             Vector2(e.motion.x, e.motion.y) * windowToPixels_);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            handleFinger(e.tfinger);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            handlePadButton(e.cbutton);
            break;
        case SDL_CONTROLLERAXISMOTION:
            handlePadAxis(e.caxis);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Drops the pad's held buttons and stick too; otherwise a pad unplugged with A down
            // would count as a touch forever.
            pads_.erase(e.cdevice.which);
            // The pad flag has to match as well as the id: sensors and pads are numbered
            // separately, so a device's sensor may carry the same id as the pad that left.
            if (accelerometer_ && accelerometer_->pad &&
                accelerometer_->source == e.cdevice.which) {
                accelerometer_.reset();
            }
            break;
        case SDL_CONTROLLERSENSORUPDATE:
            if (e.csensor.sensor == SDL_SENSOR_ACCEL) {
                // There is one slot for all sources, so the latest report replaces the reading of
                // whichever device reported before.
                accelerometer_ = Accelerometer{e.csensor.which, true, gravityPull(e.csensor.data)};
            }
            break;
        case SDL_SENSORUPDATE:
            // The backend opens accelerometers only.
            accelerometer_ = Accelerometer{e.sensor.which, false, gravityPull(e.sensor.data)};
            break;
        default:
            break;
    }
}

// An empty reading clears the slot only when this function filled it; a pad's or an SDL sensor's
// reading stays.
void InputMapper::setIioReading(std::optional<Vector3> pull) {
    constexpr int kIio = -1;
    if (pull) {
        accelerometer_ = Accelerometer{kIio, false, *pull};
    } else if (accelerometer_ && !accelerometer_->pad && accelerometer_->source == kIio) {
        accelerometer_.reset();
    }
}

// Focus and minimizing are kept as two flags because they change independently: a window that is
// restored but not focused is still in the background.
void InputMapper::handleWindow(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            minimized_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            minimized_ = false;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            quit_ = true;
            break;
        default:
            break;
    }
}

void InputMapper::handleKey(const SDL_KeyboardEvent& e) {
    // Auto-repeat is dropped since a held key is already known from keysHeld_.
    if (e.repeat) {
        return;
    }
    if (e.type == SDL_KEYUP) {
        keysHeld_.erase(e.keysym.sym);
        return;
    }
    // The raw key code is stored before any translation, because touchCount() and
    // manualTiltTarget() look up SDL codes, and the release erases by the same code whatever the
    // modifiers are by then.
    keysHeld_.insert(e.keysym.sym);
    // Alt+Enter switches fullscreen as F11 does, as desktop games have it; it presses nothing.
    const bool enter = e.keysym.sym == SDLK_RETURN || e.keysym.sym == SDLK_KP_ENTER;
    Key key = enter && (e.keysym.mod & KMOD_ALT) ? Key::F11 : keyFor(e.keysym.sym);
    if (key == Key::Tab && (e.keysym.mod & KMOD_SHIFT)) {
        key = Key::BackTab;
    }
    if (key != Key::Unknown) {
        events_.push_back({InputEvent::Type::KeyDown, {0, 0}, key});
    }
}

void InputMapper::handleMouseButton(const SDL_MouseButtonEvent& e) {
    if (e.which == SDL_TOUCH_MOUSEID || e.button != SDL_BUTTON_LEFT) {
        return;
    }
    const Vector2 at = Vector2(e.x, e.y) * windowToPixels_;
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        // Follows the button even when a finger owns the pointer, because touchCount() counts the
        // press either way.
        mouseHeld_ = true;
        if (pointer_ == PointerOwner::None) {
            pointer_ = PointerOwner::Mouse;
            pointerEvent(InputEvent::Type::PointerDown, at);
        }
        return;
    }
    mouseHeld_ = false;
    // The release is passed on only if the press was, so each PointerUp from the mouse has its
    // PointerDown.
    if (pointer_ == PointerOwner::Mouse) {
        pointer_ = PointerOwner::None;
        pointerEvent(InputEvent::Type::PointerUp, at);
    }
}

void InputMapper::handleFinger(const SDL_TouchFingerEvent& e) {
    // These are SDL's touch copies of mouse events; taking them would count one click twice.
    if (e.touchId == SDL_MOUSE_TOUCHID) {
        return;
    }
    // Finger positions are fractions of the window: x = 0.5 on a drawable 1280 wide is pixel 640.
    const Vector2 at = Vector2(e.x, e.y) * pixels_;
    // Evaluated before the branches below change pointer_, so it tells who owned the pointer when
    // the event came.
    const bool primary = pointer_ == PointerOwner::Finger && pointerFinger_ == e.fingerId;
    if (e.type == SDL_FINGERDOWN) {
        fingers_.insert(e.fingerId);
        if (pointer_ == PointerOwner::None) {
            pointer_ = PointerOwner::Finger;
            pointerFinger_ = e.fingerId;
            pointerEvent(InputEvent::Type::PointerDown, at);
        }
    } else if (e.type == SDL_FINGERUP) {
        fingers_.erase(e.fingerId);
        if (primary) {
            // Other fingers still down do not inherit the pointer; the next one to go down takes
            // it.
            pointer_ = PointerOwner::None;
            pointerEvent(InputEvent::Type::PointerUp, at);
        }
    } else if (primary) {
        pointerEvent(InputEvent::Type::PointerDrag, at);
    }
}

// A is the walk button held and, pressed, the key that presses the focused control, as Start
// does; B and Back are the back key; the d-pad moves the focus, and left and right also lean.
void InputMapper::handlePadButton(const SDL_ControllerButtonEvent& e) {
    const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
    // The first event of a pad creates its entry, with nothing held.
    Pad& pad = pads_[e.which];
    Key key = Key::Unknown;
    switch (e.button) {
        case SDL_CONTROLLER_BUTTON_BACK:
        case SDL_CONTROLLER_BUTTON_B:
            key = Key::Escape;
            break;
        case SDL_CONTROLLER_BUTTON_START:
            key = Key::GamepadStart;
            break;
        case SDL_CONTROLLER_BUTTON_A:
            // Set on press and cleared on release, while the key below is queued for the press
            // alone.
            pad.walk = down;
            key = Key::GamepadA;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            key = Key::Up;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            key = Key::Down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            pad.left = down;
            key = Key::Left;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            pad.right = down;
            key = Key::Right;
            break;
        default:
            break;
    }
    if (down && key != Key::Unknown) {
        events_.push_back({InputEvent::Type::KeyDown, {0, 0}, key});
    }
}

// The left stick leans in proportion; pushed past kStickStep in any direction it also moves the
// focus once, and again only after it came back near the middle or went the other way.
void InputMapper::handlePadAxis(const SDL_ControllerAxisEvent& e) {
    if (e.axis != SDL_CONTROLLER_AXIS_LEFTX && e.axis != SDL_CONTROLLER_AXIS_LEFTY) {
        return;
    }
    Pad& pad = pads_[e.which];
    // SDL's range is -32768 to 32767, so a full push left gives slightly less than -1 and needs
    // the clamp.
    const float v = std::clamp(static_cast<float>(e.value) / 32767.0f, -1.0f, 1.0f);
    const bool horizontal = e.axis == SDL_CONTROLLER_AXIS_LEFTX;
    if (horizontal) {
        // The travel left after the dead zone is stretched back to 0 .. 1, so the lean grows from
        // 0 at the zone's edge instead of jumping: 0.575 is 0.425 beyond it, and 0.425 / 0.85
        // gives 0.5.
        const float beyond = std::max(0.0f, std::abs(v) - kStickDeadZone);
        pad.stick = std::copysign(beyond / (1 - kStickDeadZone), v);
    }
    int& pushed = horizontal ? pad.pushedX : pad.pushedY;
    // SDL's vertical axis grows downwards, so a positive direction there means Key::Down.
    const int direction = v >= kStickStep ? 1 : v <= -kStickStep ? -1 : 0;
    // Pushing to 0.7 queues Right and stores 1. Falling to 0.5 and returning to 0.7 queues
    // nothing, as 0.5 is not below the release level of 0.3. Falling to 0.2 stores 0 and arms the
    // stick again, while a swing straight to -0.7 queues Left at once. The gap between the levels
    // keeps a trembling stick from stepping repeatedly.
    if (direction != 0 && direction != pushed) {
        const Key key = horizontal ? (direction > 0 ? Key::Right : Key::Left)
                                   : (direction > 0 ? Key::Down : Key::Up);
        events_.push_back({InputEvent::Type::KeyDown, {0, 0}, key});
        pushed = direction;
    } else if (std::abs(v) < kStickDeadZone * 2) {
        pushed = 0;
    }
}

void InputMapper::pointerEvent(InputEvent::Type type, Vector2 position) {
    // Only the latest drag position of a frame matters; each event costs a GUI pass.
    if (type == InputEvent::Type::PointerDrag && !events_.empty() &&
        events_.back().type == InputEvent::Type::PointerDrag) {
        // Only a drag at the very end of the queue is overwritten. One followed by a key or a
        // release keeps its own position, so the order of events is preserved.
        events_.back().position = position;
        return;
    }
    events_.push_back({type, position});
}

// Up and Space held together make one touch, and typing silences Space but not Up. Two fingers
// plus Up give 3.
int InputMapper::touchCount() const {
    const bool keyWalk =
        keysHeld_.contains(SDLK_UP) || (keysHeld_.contains(SDLK_SPACE) && !typing_);
    const auto padsWalking = std::count_if(pads_.begin(), pads_.end(),
                                           [](const auto& entry) { return entry.second.walk; });
    return static_cast<int>(fingers_.size()) + (mouseHeld_ ? 1 : 0) + (keyWalk ? 1 : 0) +
           static_cast<int>(padsWalking);
}

// Keys and pads are merged before subtracting, so the target is -1, 0 or 1 however many are held,
// and left with right cancels to 0.
float InputMapper::manualTiltTarget() const {
    bool left = keysHeld_.contains(SDLK_LEFT);
    bool right = keysHeld_.contains(SDLK_RIGHT);
    for (const auto& [id, pad] : pads_) {
        left = left || pad.left;
        right = right || pad.right;
    }
    return (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
}

// Pads do not add up: the stick pushed furthest to either side wins.
float InputMapper::stickTilt() const {
    float strongest = 0;
    for (const auto& [id, pad] : pads_) {
        if (std::abs(pad.stick) > std::abs(strongest)) {
            strongest = pad.stick;
        }
    }
    return strongest * kManualTilt;
}

// Advances tiltPhase_ with each call, so it must run once per frame, as frame() does.
Vector3 InputMapper::acceleration(double elapsed) {
    const float target = manualTiltTarget();
    const float step = static_cast<float>(elapsed) / kTiltRampTime;
    // A frame of 0.015 s moves the phase by 0.05. The min and max stop it exactly on the target,
    // which the test for 0 below relies on: a phase hovering near 0 would keep the accelerometer
    // shut out.
    tiltPhase_ = target > tiltPhase_ ? std::min(target, tiltPhase_ + step)
                                     : std::max(target, tiltPhase_ - step);
    // The easing works on the magnitude and the sign is put back after: a phase of -0.25 eases to
    // -0.156 and gives -0.078 g.
    const float keys = std::copysign(easeInOut(std::abs(tiltPhase_)), tiltPhase_) * kManualTilt;
    const float manual = std::clamp(keys + stickTilt(), -kManualTilt, kManualTilt);
    // Steering by hand replaces the whole reading, y and z included, until the ramp is back at 0.
    if (manual != 0 || !accelerometer_) {
        return {quantized(manual), 0, 0};
    }
    const Vector3 g = accelerometer_->reading;
    return {quantized(g.x), quantized(g.y), quantized(g.z)};
}

FrameInput InputMapper::frame(double elapsed) {
    FrameInput in;
    // The new frame's list is empty, so the swap also clears the queue for the next frame.
    in.events.swap(events_);
    in.touchCount = touchCount();
    in.acceleration = acceleration(elapsed);
    in.accelerometer = accelerometer_.has_value();
    in.quit = quit_;
    quit_ = false;
    const bool background = !focused_ || minimized_;
    // Compares with the last state reported, so losing and regaining focus between two calls
    // reports nothing.
    if (background != reportedBackground_) {
        in.background = background;
        in.foreground = !background;
        reportedBackground_ = background;
    }
    return in;
}

}  // namespace engine
