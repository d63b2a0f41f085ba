/*
 * Answers the game's questions about input from the current engine's copy of the frame input, and
 * translates between keys and their names. Nothing is stored between calls, so the answers change
 * when runFrame takes in the next frame's input.
 */
#include "platform/core/input.h"

#include <array>
#include <utility>

#include "platform/core/engine.h"

namespace engine {

namespace {

// Both lookups search this table. The size must match the entries: a spare one would pair
// Key::Unknown with an empty name.
constexpr std::array<std::pair<Key, std::string_view>, 14> kKeyNames{{
    {Key::Escape, "Escape"},
    {Key::Return, "Return"},
    {Key::Space, "Space"},
    {Key::Up, "Up"},
    {Key::Down, "Down"},
    {Key::Left, "Left"},
    {Key::Right, "Right"},
    {Key::P, "P"},
    {Key::F11, "F11"},
    {Key::Backspace, "Backspace"},
    {Key::Tab, "Tab"},
    {Key::BackTab, "BackTab"},
    {Key::GamepadA, "GamepadA"},
    {Key::GamepadStart, "GamepadStart"},
}};

const FrameInput& frame() {
    // Needs a live engine. While typing is on, this copy lacks the KeyDown events of keys that
    // type text, so keyDown(Key::P) is false.
    return Engine::current().input();
}

}  // namespace

Key keyFromName(std::string_view name) {
    for (const auto& [key, keyNameText] : kKeyNames) {
        if (keyNameText == name) {
            return key;
        }
    }
    return Key::Unknown;
}

std::string_view keyName(Key key) {
    for (const auto& [k, name] : kKeyNames) {
        if (k == key) {
            return name;
        }
    }
    return "Unknown";
}

bool typesText(Key key) {
    return key == Key::P || key == Key::Space;
}

int Input::touchCount() {
    return frame().touchCount;
}

Vector3 Input::acceleration() {
    return frame().acceleration;
}

bool Input::hasTouchScreen() {
    return frame().touchScreen;
}

bool Input::hasAccelerometer() {
    return frame().accelerometer;
}

bool Input::keyDown(Key key) {
    for (const InputEvent& e : frame().events) {
        if (e.type == InputEvent::Type::KeyDown && e.key == key) {
            return true;
        }
    }
    return false;
}

bool Input::pointerReleased() {
    for (const InputEvent& e : frame().events) {
        if (e.type == InputEvent::Type::PointerUp) {
            return true;
        }
    }
    return false;
}

std::optional<Vector2> Input::lastPointerPosition() {
    // Stays empty in a frame without pointer events; otherwise the latest event wins.
    std::optional<Vector2> last;
    for (const InputEvent& e : frame().events) {
        if (e.isPointer()) {
            last = e.position;
        }
    }
    return last;
}

const std::vector<InputEvent>& Input::events() {
    return frame().events;
}

}  // namespace engine
