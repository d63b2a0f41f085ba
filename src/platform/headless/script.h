#pragma once
// Scripts for headless runs: one command a line, '#' starts a comment, times in seconds of
// unscaled time since the start.
//
//   dt S                 frame time (several dt lines: one frame each, the last one repeats)
//   seed N               random seed
//   until T              stop at T
//   at T touch N         N fingers on the screen from T on
//   at T tilt X [Y Z]    acceleration in g from T on
//   at T key NAME        a key goes down (Escape, Return, Tab, GamepadA, P, Backspace, ...)
//   at T text WORDS      the words are typed (one space between them)
//   at T click X Y       press and release at a point of the virtual canvas
//   at T click NAME      ... at the centre of a named layout rectangle
//   at T press|release|drag X Y
//   at T background | foreground | quit
//
// A stretch recorded from a scene load (one run of the game) names where it starts:
//   start SCENE U G A S  the scene loaded first, at unscaled time U, game time G, physics
//                        time not yet stepped A and time scale S
//   screen W H           the screen size in pixels
//   state NAME VALUE     a value of the game's own state at the start, kept for the game
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/input.h"
#include "platform/core/math.h"

namespace engine {

struct ScriptEvent {
    enum class Type {
        Touch,
        Tilt,
        Key,
        Text,
        Click,
        Press,
        Release,
        Drag,
        Background,
        Foreground,
        Quit
    };
    double time = 0;
    Type type = Type::Touch;
    int touches = 0;
    Vector3 tilt{0, 0, 0};
    Key key = Key::Unknown;
    Vector2 point{0, 0};
    std::string target;  // a named rectangle for click NAME
    std::string text;    // what text types
    int line = 0;
};

struct ScriptStart {
    std::string scene;
    double unscaledTime = 0;
    double gameTime = 0;
    double physicsAccumulator = 0;
    double timeScale = 1;
};

// Limits every script number keeps, so that a run can reach each time it names and every value
// it feeds stays finite: a time lies within ~115 days, where a microsecond still moves the clock
// (a desktop frame can be as short as 50 microseconds, and recordings must replay).
constexpr double kMinFrameTime = 1e-6;
constexpr double kMaxFrameTime = 1.0;
constexpr double kMaxScriptTime = 1e7;

struct Script {
    std::optional<ScriptStart> start;
    std::optional<std::pair<int, int>> screen;
    std::map<std::string, std::string> state;
    std::vector<double> frameTimes;  // empty: 1/60 s
    std::optional<unsigned long long> seed;
    std::optional<double> until;
    std::vector<ScriptEvent> events;  // in time order, file order within one time

    // When the run ends without an explicit `until`: a second after the last event.
    double endTime() const;
};

struct ScriptError {
    int line = 0;
    std::string message;
    std::string describe() const;  // "line N: message"
};

// Parses a whole script; the first bad line is an error.
std::variant<Script, ScriptError> parseScript(const std::string& text);

// Writes one script line for an event (the recorder's format).
std::string formatScriptEvent(const ScriptEvent& event);

}  // namespace engine
