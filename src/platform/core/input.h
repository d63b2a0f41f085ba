#pragma once
// What the player did in one frame, as a backend hands it to the engine, and the game's view of
// it through the static Input facade.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace engine {

// The keys the game knows. The gamepad's A and Start press the focused control as Return does;
// its B and Back are Escape, its d-pad the arrows; BackTab is Shift+Tab.
enum class Key {
    Unknown,
    Escape,
    Return,
    Space,
    Up,
    Down,
    Left,
    Right,
    P,
    F11,
    Tab,
    BackTab,
    GamepadA,
    GamepadStart,
    Backspace,
};

// "Escape", "Return", ... as scripts name keys; Key::Unknown for anything else.
Key keyFromName(std::string_view name);
std::string_view keyName(Key key);
// The key also types a character (P, Space), which a text field takes as text.
bool typesText(Key key);

// One event that the immediate-mode GUI handles in a pass of its own.
struct InputEvent {
    // Text: characters typed, as the platform composed them (UTF-8), apart from the keys.
    enum class Type { PointerDown, PointerUp, PointerDrag, KeyDown, Text };
    Type type = Type::PointerDown;
    Vector2 position{0, 0};  // screen pixels, origin top left
    Key key = Key::Unknown;
    std::string text{};

    bool isPointer() const {
        return type == Type::PointerDown || type == Type::PointerUp || type == Type::PointerDrag;
    }
};

struct FrameInput {
    int touchCount = 0;
    Vector3 acceleration{0, 0, 0};  // in g, along the device's axes
    std::vector<InputEvent> events;
    bool background = false;  // the app went to the background this frame
    bool foreground = false;  // ... or came back
    bool quit = false;
    // What the machine has to play with; a desktop with neither is played with mouse and keys.
    bool touchScreen = true;
    bool accelerometer = true;
};

class Input {
public:
    static int touchCount();
    static Vector3 acceleration();
    static bool keyDown(Key key);
    // The primary pointer (a touch counts as one) was released this frame.
    static bool pointerReleased();
    static std::optional<Vector2> lastPointerPosition();
    static const std::vector<InputEvent>& events();
    static bool hasTouchScreen();
    static bool hasAccelerometer();
};

}  // namespace engine
