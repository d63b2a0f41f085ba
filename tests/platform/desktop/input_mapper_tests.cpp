/*
 * Feeds hand-built SDL events to an InputMapper and checks the FrameInput it makes of them.
 * handle() takes events in one at a time, and frame() closes the frame: it gives out the gathered
 * events and one-off flags once, while held keys, buttons and fingers go on counting as touches
 * until released. The tilt comes from held keys, a gamepad stick or an accelerometer, and the key
 * tilt also depends on the elapsed time given to frame(). So the order of handle() and frame()
 * calls decides which frame an event belongs to.
 */
#include "platform/desktop/input_mapper.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_sensor.h>

#include <cstdio>

using namespace engine;

namespace {

using Type = InputEvent::Type;

// SDL_Event is a union whose members all begin with the type, so e.type and e.key.type are the
// same storage. The empty braces start it zeroed, so fields a helper does not set are not left to
// chance.
SDL_Event keyEvent(SDL_Keycode key, bool down, bool repeat = false, Uint16 modifiers = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    e.key.keysym.mod = modifiers;
    return e;
}

// The last argument says which mouse it is: 0 stands for a real one here, and SDL_TOUCH_MOUSEID
// marks the copies SDL makes from touches.
SDL_Event mouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.type = e.type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, unlike the mouse, whose
// positions are in window units. SDL_MOUSE_TOUCHID as the device marks a touch made from the
// mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event windowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    return e;
}

// The gamepad helpers share 3 as their default id, so padRemoved() unplugs the same pad that an
// earlier stick or sensor event came from.
SDL_Event padButton(SDL_GameControllerButton button, bool down, SDL_JoystickID pad = 3) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.type = e.type;
    e.cbutton.which = pad;
    e.cbutton.button = button;
    return e;
}

// The value spans the whole Sint16 range, -32768 to 32767. On the vertical axis a negative value
// is up.
SDL_Event padStick(Sint16 value, SDL_JoystickID pad = 3,
                   SDL_GameControllerAxis axis = SDL_CONTROLLER_AXIS_LEFTX) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

// Takes metres per second squared, as SDL reports them, so the tests multiply their g values by
// SDL_STANDARD_GRAVITY.
SDL_Event padAccelerometer(float x, float y, float z, SDL_JoystickID pad = 3) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERSENSORUPDATE;
    e.csensor.which = pad;
    e.csensor.sensor = SDL_SENSOR_ACCEL;
    e.csensor.data[0] = x;
    e.csensor.data[1] = y;
    e.csensor.data[2] = z;
    return e;
}

SDL_Event padRemoved(SDL_JoystickID pad = 3) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = pad;
    return e;
}

class InputMapperTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;
    InputMapper mapper;

    // Hands over the events and then closes one frame, so they count as having arrived in the same
    // frame. State left in the mapper by earlier calls still applies.
    FrameInput after(std::initializer_list<SDL_Event> events, double elapsed = kFrame) {
        for (const SDL_Event& e : events) {
            mapper.handle(e);
        }
        return mapper.frame(elapsed);
    }
    // The tilt after holding (or not) for this long, in frames of kFrame.
    float tiltAfter(double seconds) {
        FrameInput in;
        // t is a sum of rounded steps and can end a hair under the target; the small margin keeps
        // that from adding one more frame.
        for (double t = 0; t < seconds - 1e-9; t += kFrame) {
            in = mapper.frame(kFrame);
        }
        return in.acceleration.x;
    }
};

TEST_F(InputMapperTest, HeldInputsCountAsTouchesUntilReleased) {
    const struct {
        const char* what;
        SDL_Event press;
        SDL_Event release;
    } cases[] = {
        {"primary mouse button", mouseButton(true, 5, 5), mouseButton(false, 5, 5)},
        {"Up", keyEvent(SDLK_UP, true), keyEvent(SDLK_UP, false)},
        {"Space", keyEvent(SDLK_SPACE, true), keyEvent(SDLK_SPACE, false)},
        {"finger", finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), finger(SDL_FINGERUP, 7, 0.5f, 0.5f)},
        {"gamepad A", padButton(SDL_CONTROLLER_BUTTON_A, true),
         padButton(SDL_CONTROLLER_BUTTON_A, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh mapper per case, so an input that failed to release could not raise the count of
        // the next one.
        InputMapper fresh;
        fresh.handle(c.press);
        EXPECT_EQ(fresh.frame(kFrame).touchCount, 1);
        EXPECT_EQ(fresh.frame(kFrame).touchCount, 1) << "still held a frame later";
        fresh.handle(c.release);
        EXPECT_EQ(fresh.frame(kFrame).touchCount, 0);
    }
}

TEST_F(InputMapperTest, OtherMouseButtonsAndAutoRepeatDoNotTouch) {
    EXPECT_EQ(after({mouseButton(true, 1, 1, SDL_BUTTON_RIGHT)}).touchCount, 0);
    // A repeat with no first press before it: it must neither make an event nor leave the key
    // held, which the next line checks with a frame of its own.
    EXPECT_TRUE(after({keyEvent(SDLK_SPACE, true, true)}).events.empty());
    EXPECT_EQ(mapper.frame(kFrame).touchCount, 0);
}

TEST_F(InputMapperTest, UpAndSpaceTogetherAreOneTouchAndFingersAddUp) {
    EXPECT_EQ(after({keyEvent(SDLK_UP, true), keyEvent(SDLK_SPACE, true)}).touchCount, 1);
    // The two keys still count as one touch, and the two fingers and the mouse add one each: 1 + 2
    // + 1 = 4.
    EXPECT_EQ(after({finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f), finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f),
                     mouseButton(true, 3, 3)})
                  .touchCount,
              4);
    EXPECT_EQ(after({keyEvent(SDLK_UP, false)}).touchCount, 4) << "Space is still held";
}

// The mapper has to remember that Space is down even while it does not count, since no new key
// press arrives when typing ends.
TEST_F(InputMapperTest, WhileTypingSpaceHeldIsASpaceAndNotAStep) {
    mapper.setTyping(true);
    EXPECT_EQ(after({keyEvent(SDLK_SPACE, true)}).touchCount, 0);
    EXPECT_EQ(after({keyEvent(SDLK_UP, true)}).touchCount, 1) << "Up types nothing";
    // Up is let go first, so the touch checked at the end can only come from Space.
    mapper.handle(keyEvent(SDLK_UP, false));
    mapper.setTyping(false);
    EXPECT_EQ(mapper.frame(kFrame).touchCount, 1) << "Space still held walks once typing ends";
}

TEST_F(InputMapperTest, MouseIsThePrimaryPointerInPixels) {
    mapper.setSizes(640, 360, 1280, 720);  // a HiDPI window: two pixels per unit
    // Window units are doubled on the way in: the press at (10, 20) becomes (20, 40), and of the
    // two drags only the one to (50, 60) remains, as (100, 120). The press stays a separate event
    // ahead of the drag.
    const FrameInput down =
        after({mouseButton(true, 10, 20), mouseMotion(30, 40), mouseMotion(50, 60)});
    ASSERT_EQ(down.events.size(), 2u) << "drags of one frame merge into the latest";
    EXPECT_EQ(down.events[0].type, Type::PointerDown);
    EXPECT_EQ(down.events[0].position, Vector2(20, 40));
    EXPECT_EQ(down.events[1].type, Type::PointerDrag);
    EXPECT_EQ(down.events[1].position, Vector2(100, 120));

    // The motion comes after the release in the same frame, so merging by frame alone would be
    // wrong; whether the button is down at that moment decides.
    const FrameInput up = after({mouseButton(false, 50, 60), mouseMotion(70, 80)});
    ASSERT_EQ(up.events.size(), 1u) << "no drag without the button";
    EXPECT_EQ(up.events[0].type, Type::PointerUp);
    EXPECT_EQ(up.events[0].position, Vector2(100, 120));
}

TEST_F(InputMapperTest, FirstFingerIsThePrimaryPointer) {
    mapper.setSizes(800, 600, 800, 600);
    // Fractions become pixels of the 800 x 600 window: (0.5, 0.25) is (400, 150) and (0.25, 0.5)
    // is (200, 300). The second finger comes and goes in between; it adds a touch while it is down
    // but gives no event.
    const FrameInput in =
        after({finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f), finger(SDL_FINGERDOWN, 2, 0.1f, 0.1f),
               finger(SDL_FINGERMOTION, 2, 0.2f, 0.2f), finger(SDL_FINGERMOTION, 1, 0.25f, 0.5f),
               finger(SDL_FINGERUP, 2, 0.2f, 0.2f)});
    ASSERT_EQ(in.events.size(), 2u) << "the second finger moves no pointer";
    EXPECT_EQ(in.events[0].type, Type::PointerDown);
    EXPECT_EQ(in.events[0].position, Vector2(400, 150));
    EXPECT_EQ(in.events[1].type, Type::PointerDrag);
    EXPECT_EQ(in.events[1].position, Vector2(200, 300));
    EXPECT_EQ(in.touchCount, 1);

    const FrameInput up = after({finger(SDL_FINGERUP, 1, 0.25f, 0.5f)});
    ASSERT_EQ(up.events.size(), 1u);
    EXPECT_EQ(up.events[0].type, Type::PointerUp);
}

TEST_F(InputMapperTest, SdlCopiesOfTouchesAndMiceAreNotCountedTwice) {
    // One touch in three guises: the finger itself, the mouse press SDL makes from a touch, and a
    // touch it makes from a mouse. Counting the copies would give three touches and a second
    // PointerDown.
    const FrameInput in = after({finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f),
                                 mouseButton(true, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                                 finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)});
    EXPECT_EQ(in.touchCount, 1);
    EXPECT_EQ(in.events.size(), 1u);
}

TEST_F(InputMapperTest, KeysGoDownOnceAndBackButtonsAreEscape) {
    // Several SDL inputs share one Key, and modifiers can change the result: Enter with either Alt
    // is F11 but with Ctrl stays Return, and Shift turns Tab into BackTab. A new mapping belongs
    // in this table.
    const struct {
        const char* what;
        SDL_Event event;
        Key key;
    } cases[] = {
        {"Escape", keyEvent(SDLK_ESCAPE, true), Key::Escape},
        {"phone back key", keyEvent(SDLK_AC_BACK, true), Key::Escape},
        {"gamepad back button", padButton(SDL_CONTROLLER_BUTTON_BACK, true), Key::Escape},
        {"Return", keyEvent(SDLK_RETURN, true), Key::Return},
        {"keypad Enter", keyEvent(SDLK_KP_ENTER, true), Key::Return},
        {"P", keyEvent(SDLK_p, true), Key::P},
        {"F11", keyEvent(SDLK_F11, true), Key::F11},
        {"Backspace", keyEvent(SDLK_BACKSPACE, true), Key::Backspace},
        {"Alt+Enter", keyEvent(SDLK_RETURN, true, false, KMOD_LALT), Key::F11},
        {"right Alt+keypad Enter", keyEvent(SDLK_KP_ENTER, true, false, KMOD_RALT), Key::F11},
        {"Ctrl+Enter", keyEvent(SDLK_RETURN, true, false, KMOD_LCTRL), Key::Return},
        {"Tab", keyEvent(SDLK_TAB, true), Key::Tab},
        {"Shift+Tab", keyEvent(SDLK_TAB, true, false, KMOD_LSHIFT), Key::BackTab},
        {"gamepad B", padButton(SDL_CONTROLLER_BUTTON_B, true), Key::Escape},
        {"gamepad A", padButton(SDL_CONTROLLER_BUTTON_A, true), Key::GamepadA},
        {"gamepad Start", padButton(SDL_CONTROLLER_BUTTON_START, true), Key::GamepadStart},
        {"d-pad up", padButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true), Key::Up},
        {"d-pad down", padButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true), Key::Down},
        {"d-pad left", padButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), Key::Left},
        {"d-pad right", padButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true), Key::Right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InputMapper fresh;
        fresh.handle(c.event);
        const FrameInput in = fresh.frame(kFrame);
        // Exactly one event, also for gamepad A: it counts as a touch as well, but that shows in
        // touchCount and not as a pointer event.
        ASSERT_EQ(in.events.size(), 1u);
        EXPECT_EQ(in.events[0].type, Type::KeyDown);
        EXPECT_EQ(in.events[0].key, c.key);
        EXPECT_TRUE(fresh.frame(kFrame).events.empty()) << "reported in one frame only";
    }
    // Two keys that must stay silent: A has no mapping outside typing, and Escape here is only a
    // repeat.
    EXPECT_TRUE(after({keyEvent(SDLK_a, true), keyEvent(SDLK_ESCAPE, true, true)}).events.empty());
}

TEST_F(InputMapperTest, TypedTextArrivesAsOneEventWithItsBytes) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The text lives in a fixed array inside the event, so the copy is bounded and always
    // terminated. The accented letter takes more than one byte in UTF-8, which shows that the
    // bytes are passed on whole.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", "Zé");
    mapper.handle(e);
    const FrameInput in = mapper.frame(kFrame);
    ASSERT_EQ(in.events.size(), 1u);
    EXPECT_EQ(in.events[0].type, InputEvent::Type::Text);
    EXPECT_EQ(in.events[0].text, "Zé");
    EXPECT_FALSE(in.events[0].isPointer());
}

TEST_F(InputMapperTest, HeldKeyTiltEasesInAndBackOut) {
    const float full = InputMapper::kManualTilt;
    const double ramp = InputMapper::kTiltRampTime;
    mapper.handle(keyEvent(SDLK_RIGHT, true));
    float previous = 0;
    // Runs frames for the ramp time, checking each against the last: the tilt may pause but not
    // fall.
    for (double t = 0; t < ramp - 1e-9; t += kFrame) {
        const float x = mapper.frame(kFrame).acceleration.x;
        EXPECT_GE(x, previous) << "rises steadily";
        // An even ramp moves by full * kFrame / ramp per frame, so this bound needs a ramp of at
        // least ten frames, about 0.17 s. Shortening kTiltRampTime below that breaks the check.
        EXPECT_LE(x - previous, full * 0.1f) << "no jump";
        previous = x;
    }
    EXPECT_FLOAT_EQ(previous, full) << "reached in the ramp time";
    EXPECT_FLOAT_EQ(tiltAfter(1.0), full) << "and held there";

    mapper.handle(keyEvent(SDLK_RIGHT, false));
    // The calls add up: this one uses the first half of the ramp time after the release, and the
    // next tiltAfter() the second half.
    const float halfway = tiltAfter(ramp / 2);
    EXPECT_GT(halfway, 0.0f);
    EXPECT_LT(halfway, full);
    EXPECT_FLOAT_EQ(tiltAfter(ramp / 2), 0.0f) << "back to level in the ramp time";

    mapper.handle(keyEvent(SDLK_LEFT, true));
    EXPECT_FLOAT_EQ(tiltAfter(ramp), -full) << "Left tilts the other way";
    // Left is still held, so the tilt starts from -full and must come back to 0. Twice the ramp
    // time leaves room to settle, and shows that it stops there rather than going on to the right.
    mapper.handle(keyEvent(SDLK_RIGHT, true));
    EXPECT_FLOAT_EQ(tiltAfter(2 * ramp), 0.0f) << "both keys cancel";
}

TEST_F(InputMapperTest, StickTiltIsProportionalBeyondItsDeadZone) {
    const float full = InputMapper::kManualTilt;
    const struct {
        Sint16 value;
        float tilt;
    } cases[] = {
        {0, 0.0f},
        {2000, 0.0f},  // rest jitter inside the dead zone
        {32767, full},
        {-32768, -full},
    };
    // One frame per value is enough, since the stick sets the tilt directly and does not ease in
    // as the keys do.
    for (const auto& c : cases) {
        EXPECT_NEAR(after({padStick(c.value)}).acceleration.x, c.tilt, 1e-3f) << c.value;
    }
    // Travel is measured from the edge of the dead zone: with its edge at 0.15, the value 0.575
    // gives (0.575 - 0.15) / 0.85 = 0.5, half the full tilt.
    const float half = after({padStick(static_cast<Sint16>(32767 * 0.575f))}).acceleration.x;
    EXPECT_NEAR(half, full / 2, 2e-3f) << "halfway between the dead zone and the end";
    const float more = after({padStick(static_cast<Sint16>(32767 * 0.8f))}).acceleration.x;
    EXPECT_GT(more, half);
    EXPECT_FLOAT_EQ(after({padRemoved()}).acceleration.x, 0.0f) << "an unplugged pad is level";
}

// Pushed well over, the stick steps the focus once; it steps again only after coming back to
// the middle.
TEST_F(InputMapperTest, StickStepsTheFocusOncePerPush) {
    // Gathers the key of each event in the frame, so an unexpected extra event fails the
    // comparison too.
    const auto keys = [](const FrameInput& in) {
        std::vector<Key> down;
        for (const auto& e : in.events) {
            down.push_back(e.key);
        }
        return down;
    };
    // 12000 is about 0.37 of full travel and only tilts; 30000, about 0.92, is far enough to step.
    EXPECT_EQ(keys(after({padStick(12000)})), std::vector<Key>{}) << "a lean is not a step";
    EXPECT_EQ(keys(after({padStick(30000)})), std::vector<Key>{Key::Right});
    EXPECT_EQ(keys(after({padStick(32767)})), std::vector<Key>{}) << "held over";
    // Both events fall in one frame, so the return to the middle has to be noticed as it is
    // handled, not when the frame closes.
    EXPECT_EQ(keys(after({padStick(0), padStick(-30000)})), std::vector<Key>{Key::Left});
    EXPECT_EQ(keys(after({padStick(0), padStick(-30000, 3, SDL_CONTROLLER_AXIS_LEFTY)})),
              std::vector<Key>{Key::Up});
    // The stick goes from fully up to fully down with no reading in the middle, and this still
    // counts as a new push.
    EXPECT_EQ(keys(after({padStick(30000, 3, SDL_CONTROLLER_AXIS_LEFTY)})),
              std::vector<Key>{Key::Down});
    EXPECT_FLOAT_EQ(after({padStick(0, 3, SDL_CONTROLLER_AXIS_LEFTY)}).acceleration.x, 0.0f)
        << "the vertical axis does not lean";
}

TEST_F(InputMapperTest, AccelerometerGivesGravitysPullInG) {
    EXPECT_FALSE(mapper.frame(kFrame).accelerometer) << "none until one reports";
    // A pad rolled right: the reaction to gravity points up and to its left.
    const FrameInput in =
        after({padAccelerometer(-0.5f * SDL_STANDARD_GRAVITY, 0.8f * SDL_STANDARD_GRAVITY, 0)});
    EXPECT_TRUE(in.accelerometer);
    // The mapper divides by standard gravity and flips the sign: a reaction of -0.5 g on x is a
    // pull of 0.5 g, and 0.8 g on y becomes -0.8.
    EXPECT_FLOAT_EQ(in.acceleration.x, 0.5f) << "rolling right leans right";
    EXPECT_FLOAT_EQ(in.acceleration.y, -0.8f);
    EXPECT_FLOAT_EQ(in.acceleration.z, 0.0f);

    SDL_Event device{};
    device.type = SDL_SENSORUPDATE;
    device.sensor.data[2] = SDL_STANDARD_GRAVITY;  // a phone lying face up
    // The newest sensor reading replaces the whole vector, so nothing of the pad's (0.5, -0.8, 0)
    // is left.
    EXPECT_EQ(after({device}).acceleration, Vector3(0, 0, -1));

    mapper.handle(keyEvent(SDLK_LEFT, true));
    EXPECT_LT(tiltAfter(InputMapper::kTiltRampTime), -0.4f) << "steering by hand wins";
    mapper.handle(keyEvent(SDLK_LEFT, false));
    // The key's tilt needs the ramp time to ease back to level; these frames are run only to let
    // it, and the result is not needed.
    tiltAfter(InputMapper::kTiltRampTime);
    EXPECT_EQ(mapper.frame(kFrame).acceleration, Vector3(0, 0, -1)) << "then the sensor again";
}

// The kernel's accelerometer comes in as a ready reading; when it goes away only its own reading
// goes with it.
TEST_F(InputMapperTest, KernelAccelerometerTiltsUntilItGoesAway) {
    // Unlike the SDL events, this reading is already a pull in g, so it passes through with its
    // signs unchanged.
    mapper.setIioReading(Vector3(0.25f, -0.5f, -0.8f));
    EXPECT_EQ(mapper.frame(kFrame).acceleration, Vector3(0.25f, -0.5f, -0.8f));
    mapper.setIioReading(std::nullopt);
    EXPECT_EQ(mapper.frame(kFrame).acceleration, Vector3(0, 0, 0));

    after({padAccelerometer(-0.3f * SDL_STANDARD_GRAVITY, 0, 0)});
    // There is no kernel reading to take away now, as the latest one came from the pad, so the
    // call must leave the tilt alone.
    mapper.setIioReading(std::nullopt);
    EXPECT_EQ(mapper.frame(kFrame).acceleration, Vector3(0.3f, 0, 0)) << "the pad's stays";
}

TEST_F(InputMapperTest, UnpluggingThePadThatTiltedFallsBackToKeys) {
    after({padAccelerometer(-0.3f * SDL_STANDARD_GRAVITY, 0, 0)});
    // The reading goes with the pad that gave it; otherwise its last tilt would stay on with no
    // device left to change it.
    const FrameInput in = after({padRemoved()});
    EXPECT_EQ(in.acceleration, Vector3(0, 0, 0));
    EXPECT_FALSE(in.accelerometer);
}

TEST_F(InputMapperTest, AccelerationIsQuantizedToAThousandthOfG) {
    // 0.12345 g is 123.45 thousandths, which becomes 123.
    const FrameInput in = after({padAccelerometer(-0.12345f * SDL_STANDARD_GRAVITY, 0, 0)});
    EXPECT_FLOAT_EQ(in.acceleration.x, 0.123f);
}

TEST_F(InputMapperTest, FocusLossAndMinimizingAreOneTripToTheBackground) {
    // A minimized window usually loses the focus as well, so the two events must not add up to two
    // trips.
    const FrameInput away =
        after({windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_MINIMIZED)});
    EXPECT_TRUE(away.background);
    EXPECT_FALSE(away.foreground);
    EXPECT_FALSE(mapper.frame(kFrame).background) << "reported once";

    // Coming back depends on the focus: restoring the window alone reports nothing.
    EXPECT_FALSE(after({windowEvent(SDL_WINDOWEVENT_RESTORED)}).foreground)
        << "restored but not yet focused";
    const FrameInput back = after({windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
    EXPECT_TRUE(back.foreground);
    EXPECT_FALSE(back.background);
    EXPECT_FALSE(mapper.frame(kFrame).foreground);

    // The flags compare the state at the end of the frame with the one last reported, so a loss
    // and a gain between two frames cancel out.
    const FrameInput blink =
        after({windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
    EXPECT_FALSE(blink.background || blink.foreground) << "away and back within one frame";
}

TEST_F(InputMapperTest, ClosingTheWindowQuitsOnce) {
    const struct {
        const char* what;
        SDL_Event event;
    } cases[] = {
        {"close button", windowEvent(SDL_WINDOWEVENT_CLOSE)},
        {"quit request",
         [] {
             SDL_Event e{};
             e.type = SDL_QUIT;
             return e;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InputMapper fresh;
        fresh.handle(c.event);
        EXPECT_TRUE(fresh.frame(kFrame).quit);
        EXPECT_FALSE(fresh.frame(kFrame).quit);
    }
}

}  // namespace
