/*
 * Reads the script of a run into a Script, and writes single events back as script text. Each line
 * is cut at '#', split into words and handed to the reader its first word names; an "at" line goes
 * on to a second table by its third word. The readers of a line share a LineParser that keeps the
 * first error, and an error on any line makes parseScript return it in place of the script. Events
 * are sorted by time at the end, which endTime relies on.
 */
#include "platform/headless/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <sstream>
#include <string_view>

#include "platform/core/numbers.h"

namespace engine {

namespace {

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) {
        out.push_back(w);
    }
    return out;
}

std::optional<double> number(const std::string& text) {
    return numbers::parseDouble(text);
}

// The whole word must be a number that fits: "12x", "+5" and values beyond a long long give none.
std::optional<long long> integer(const std::string& text) {
    long long v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return v;
}

// The words of one line and the first thing found wrong with them. After a failure the number
// readers return a value all the same, so a command's reader can run to its end and leave the
// check of `error` to its caller. It refers to the words without owning them.
struct LineParser {
    const std::vector<std::string>& w;
    int lineNumber;
    std::optional<ScriptError> error;

    void fail(std::string message) {
        // Later failures are often just a result of the first, so they are dropped.
        if (!error) {
            error = ScriptError{lineNumber, std::move(message)};
        }
    }
    // A coordinate or an acceleration, finite as the float it becomes.
    float single(size_t i, const char* what) {
        const double v = num(i, what);
        // With no error so far, num has found a word at i, so w[i] can be quoted in the message.
        if (!error && std::abs(v) > std::numeric_limits<float>::max()) {
            fail(std::string(what) + " is beyond a float: " + w[i]);
            return 0;
        }
        return static_cast<float>(v);
    }
    // A time since the start, within what a run can reach.
    double time(size_t i) {
        const double v = num(i, "time");
        if (!error && (v < 0 || v > kMaxScriptTime)) {
            fail("time must be from 0 to " + std::to_string(static_cast<long>(kMaxScriptTime)) +
                 " seconds: " + w[i]);
        }
        return v;
    }
    double num(size_t i, const char* what) {
        if (i >= w.size()) {
            fail(std::string("missing ") + what);
            return 0;
        }
        const auto v = number(w[i]);
        if (!v) {
            fail("not a number: " + w[i]);
            return 0;
        }
        return *v;
    }
    // `count` includes the command words, and only extra words are caught here; a missing one is
    // for the reader to report. The message quotes the first word too many.
    void expectCount(size_t count) {
        if (w.size() > count) {
            fail("unexpected text: " + w[count]);
        }
    }
};

// In an "at" line word 0 is "at", 1 the time and 2 the command, so arguments start at word 3.
void readTouch(LineParser& p, ScriptEvent& e) {
    const auto n = p.w.size() > 3 ? integer(p.w[3]) : std::nullopt;
    if (!n || *n < 0 || *n > 10) {
        p.fail("touch needs a finger count from 0 to 10");
    } else {
        e.touches = static_cast<int>(*n);
    }
    p.expectCount(4);
}

void readTilt(LineParser& p, ScriptEvent& e) {
    e.tilt.x = p.single(3, "x");
    // y and z come together or not at all: "at 1 tilt 0.5" leaves both at their defaults, while
    // "at 1 tilt 0.5 0.2" fails for the missing z.
    if (p.w.size() > 4) {
        e.tilt.y = p.single(4, "y");
        e.tilt.z = p.single(5, "z");
    }
    p.expectCount(6);
}

void readKey(LineParser& p, ScriptEvent& e) {
    if (p.w.size() < 4) {
        p.fail("missing key name");
    } else if ((e.key = keyFromName(p.w[3])) == Key::Unknown) {
        p.fail("unknown key: " + p.w[3]);
    }
    p.expectCount(4);
}

void readText(LineParser& p, ScriptEvent& e) {
    if (p.w.size() < 4) {
        p.fail("missing text");
    }
    // The words are joined by single spaces, so longer gaps in the script are not kept. A '#'
    // cannot occur in the text, as the line was cut there.
    for (size_t i = 3; i < p.w.size(); ++i) {
        e.text += (i > 3 ? " " : "") + p.w[i];
    }
}

// A point of the screen; a click may name a layout rectangle instead.
void readPointer(LineParser& p, ScriptEvent& e) {
    // "at 2 click play" names a target. "at 2 click 10" has a number there, so it is read as a
    // point and fails for the missing y.
    if (e.type == ScriptEvent::Type::Click && p.w.size() == 4 && !number(p.w[3])) {
        e.target = p.w[3];
        return;
    }
    e.point = {p.single(3, "x"), p.single(4, "y")};
    p.expectCount(5);
}

void readNothingMore(LineParser& p, ScriptEvent&) {
    p.expectCount(3);
}

// A command of an "at" line: the event type it gives and the reader of its arguments.
struct AtCommand {
    std::string_view name;
    ScriptEvent::Type type;
    void (*read)(LineParser&, ScriptEvent&);
};

constexpr AtCommand kAtCommands[] = {
    {"touch", ScriptEvent::Type::Touch, readTouch},
    {"tilt", ScriptEvent::Type::Tilt, readTilt},
    {"key", ScriptEvent::Type::Key, readKey},
    {"text", ScriptEvent::Type::Text, readText},
    {"click", ScriptEvent::Type::Click, readPointer},
    {"press", ScriptEvent::Type::Press, readPointer},
    {"release", ScriptEvent::Type::Release, readPointer},
    {"drag", ScriptEvent::Type::Drag, readPointer},
    {"background", ScriptEvent::Type::Background, readNothingMore},
    {"foreground", ScriptEvent::Type::Foreground, readNothingMore},
    {"quit", ScriptEvent::Type::Quit, readNothingMore},
};

std::optional<ScriptEvent> parseAt(LineParser& p) {
    ScriptEvent e;
    e.line = p.lineNumber;
    // Read before the words are counted, so a lone "at" is reported as a missing time and not as a
    // missing command.
    e.time = p.time(1);
    if (p.w.size() < 3) {
        p.fail("missing command after the time");
        return std::nullopt;
    }
    const std::string& cmd = p.w[2];
    const auto command = std::find_if(std::begin(kAtCommands), std::end(kAtCommands),
                                      [&cmd](const AtCommand& c) { return c.name == cmd; });
    if (command == std::end(kAtCommands)) {
        p.fail("unknown command: " + cmd);
    } else {
        // Set before the reader runs, because readPointer serves four commands and tells a click
        // by the type.
        e.type = command->type;
        command->read(p, e);
    }
    if (p.error) {
        return std::nullopt;
    }
    return e;
}

// Each dt line adds one more frame time to the list. A bad value is added too, but parseScript
// then returns the error and drops the script.
void readFrameTime(LineParser& p, Script& script) {
    const double dt = p.num(1, "frame time");
    if (!p.error && (dt < kMinFrameTime || dt > kMaxFrameTime)) {
        p.fail("frame time must be from 0.000001 to 1 second: " + p.w[1]);
    }
    p.expectCount(2);
    script.frameTimes.push_back(dt);
}

void readSeed(LineParser& p, Script& script) {
    const auto n = p.w.size() > 1 ? integer(p.w[1]) : std::nullopt;
    if (!n || *n < 0) {
        p.fail("seed needs a non-negative integer");
    } else {
        script.seed = static_cast<unsigned long long>(*n);
    }
    p.expectCount(2);
}

void readStart(LineParser& p, Script& script) {
    if (p.w.size() < 2) {
        p.fail("start needs a scene name");
    } else {
        // Values in braces are evaluated from left to right, so the first missing or bad number is
        // the one reported. All four numbers are required.
        const ScriptStart start{p.w[1], p.num(2, "unscaled time"), p.num(3, "game time"),
                                p.num(4, "physics time"), p.num(5, "time scale")};
        if (!p.error && (start.unscaledTime < 0 || start.gameTime < 0 ||
                         start.physicsAccumulator < 0 || start.timeScale < 0)) {
            p.fail("start times must not be negative");
        }
        script.start = start;
    }
    p.expectCount(6);
}

void readScreen(LineParser& p, Script& script) {
    // A size that is missing or not a number reads as 0, out of range like any other.
    const long long width = p.w.size() > 1 ? integer(p.w[1]).value_or(0) : 0;
    const long long height = p.w.size() > 2 ? integer(p.w[2]).value_or(0) : 0;
    if (width < 16 || height < 16 || width > 16384 || height > 16384) {
        p.fail("screen needs a width and height from 16 to 16384 pixels");
    } else {
        script.screen = {static_cast<int>(width), static_cast<int>(height)};
    }
    p.expectCount(3);
}

void readState(LineParser& p, Script& script) {
    if (p.w.size() < 3) {
        p.fail("state needs a name and a value");
    } else {
        // A later line with the same name replaces the value. The value is a single word; a second
        // one is refused below.
        script.state[p.w[1]] = p.w[2];
    }
    p.expectCount(3);
}

void readUntil(LineParser& p, Script& script) {
    script.until = p.time(1);
    p.expectCount(2);
}

void readEvent(LineParser& p, Script& script) {
    // parseAt gives no event only after it has set p.error, so there is nothing to report here.
    if (auto e = parseAt(p)) {
        script.events.push_back(std::move(*e));
    }
}

struct ScriptCommand {
    std::string_view name;
    void (*read)(LineParser&, Script&);
};

// Looked up by the first word of a line; parseScript itself knows no command, so a new one needs a
// reader and a row here.
constexpr ScriptCommand kScriptCommands[] = {
    {"dt", readFrameTime}, {"seed", readSeed},   {"start", readStart}, {"screen", readScreen},
    {"state", readState},  {"until", readUntil}, {"at", readEvent},
};

}  // namespace

// Without an `until`, a run lasts one second past its last event: 4.5 for an event at 3.5, and 1
// with no events. Taking the last one needs the events in order of time, as parseScript leaves
// them.
double Script::endTime() const {
    if (until) {
        return *until;
    }
    return events.empty() ? 1.0 : events.back().time + 1.0;
}

std::string ScriptError::describe() const {
    return "line " + std::to_string(line) + ": " + message;
}

std::variant<Script, ScriptError> parseScript(const std::string& text) {
    Script script;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        // Blank and comment lines are counted too, so the number in an error matches the file.
        ++lineNumber;
        const std::string line = raw.substr(0, raw.find('#'));
        const std::vector<std::string> w = words(line);
        if (w.empty()) {
            continue;
        }
        LineParser p{w, lineNumber, std::nullopt};
        const auto command = std::find_if(std::begin(kScriptCommands), std::end(kScriptCommands),
                                          [&w](const ScriptCommand& c) { return c.name == w[0]; });
        if (command == std::end(kScriptCommands)) {
            p.fail("unknown command: " + w[0]);
        } else {
            command->read(p, script);
        }
        if (p.error) {
            return *p.error;
        }
    }
    // The sort is stable, so events of the same time keep their order in the script, such as a
    // press followed by its release.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    return script;
}

std::string formatScriptEvent(const ScriptEvent& e) {
    std::ostringstream out;
    // Nine significant digits bring a float back exactly. The time is a double and may be rounded:
    // 12.3456789012 is written as 12.3456789.
    out.precision(9);
    out << "at " << e.time << ' ';
    switch (e.type) {
        case ScriptEvent::Type::Touch:
            out << "touch " << e.touches;
            break;
        case ScriptEvent::Type::Tilt:
            out << "tilt " << e.tilt.x << ' ' << e.tilt.y << ' ' << e.tilt.z;
            break;
        case ScriptEvent::Type::Key:
            out << "key " << keyName(e.key);
            break;
        case ScriptEvent::Type::Text:
            out << "text " << e.text;
            break;
        case ScriptEvent::Type::Click:
        case ScriptEvent::Type::Press:
        case ScriptEvent::Type::Release:
        case ScriptEvent::Type::Drag: {
            // Indexed by distance from Click, so the names must stand in the order of the enum,
            // where these four types must follow one another.
            const char* names[] = {"click", "press", "release", "drag"};
            out << names[static_cast<int>(e.type) - static_cast<int>(ScriptEvent::Type::Click)];
            if (!e.target.empty()) {
                out << ' ' << e.target;
            } else {
                out << ' ' << e.point.x << ' ' << e.point.y;
            }
            break;
        }
        case ScriptEvent::Type::Background:
            out << "background";
            break;
        case ScriptEvent::Type::Foreground:
            out << "foreground";
            break;
        case ScriptEvent::Type::Quit:
            out << "quit";
            break;
    }
    return out.str();
}

}  // namespace engine
