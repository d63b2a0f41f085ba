/*
 * Turns frames into script lines as they arrive instead of gathering the session in memory.
 * Construction writes the header through start() and sets the clock, record() adds each frame's
 * length and input, and finish(), called directly or by the destructor, closes the script with its
 * end time. The last frame time, touch count and tilt are remembered so that unchanged values
 * write nothing, and finished_ turns later calls into no-ops.
 */
#include "platform/headless/script_recorder.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/core/numbers.h"

namespace engine {

namespace {

// The shortest text that reads back as the same double.
std::string exact(double value) {
    return numbers::shortest(value);
}

// Lets the seed-only constructors share start(); with no start given, time_ stays at 0.
Script seedOnly(std::optional<unsigned long long> seed) {
    Script header;
    header.seed = seed;
    return header;
}

// A sensor that reports no finite number is read as level, as the script's parser would refuse it.
float finite(float g) {
    return std::isfinite(g) ? g : 0.0f;
}

}  // namespace

ScriptRecorder::ScriptRecorder(const std::filesystem::path& path, ToCanvas toCanvas,
                               std::optional<unsigned long long> seed)
    : file_(path, std::ios::out | std::ios::trunc),
      out_(file_),
      path_(path),
      toCanvas_(std::move(toCanvas)) {
    if (!file_) {
        Log::error("recorder: cannot write " + path.string() + "; this session is not recorded");
        // Set before anything is written, so record() and the destructor's finish() both return at
        // once.
        finished_ = true;
        return;
    }
    start(seedOnly(seed));
}

ScriptRecorder::ScriptRecorder(std::ostream& out, ToCanvas toCanvas,
                               std::optional<unsigned long long> seed)
    : out_(out), toCanvas_(std::move(toCanvas)) {
    start(seedOnly(seed));
}

ScriptRecorder::ScriptRecorder(std::ostream& out, ToCanvas toCanvas, const Script& header)
    : out_(out), toCanvas_(std::move(toCanvas)) {
    start(header);
}

ScriptRecorder::~ScriptRecorder() {
    finish();
}

void ScriptRecorder::start(const Script& header) {
    out_ << "# recorded session: frame times, then what the player did at each time\n";
    if (header.seed) {
        out_ << "seed " << *header.seed << '\n';
    }
    if (const auto& s = header.start) {
        out_ << "start " << s->scene << ' ' << exact(s->unscaledTime) << ' ' << exact(s->gameTime)
             << ' ' << exact(s->physicsAccumulator) << ' ' << exact(s->timeScale) << '\n';
        // Event times and the final `until` count on from here, not from 0.
        time_ = s->unscaledTime;
    }
    if (header.screen) {
        out_ << "screen " << header.screen->first << ' ' << header.screen->second << '\n';
    }
    for (const auto& [name, value] : header.state) {
        out_ << "state " << name << ' ' << value << '\n';
    }
}

void ScriptRecorder::record(const FrameInput& input, double elapsed) {
    if (finished_) {
        return;
    }
    writeFrameTime(elapsed);
    // With time_ at 2.0 and a frame of 0.02, its events are stamped 2.01 and the next frame begins
    // at 2.02. All events of a frame share this time, so their order in the file is what keeps
    // them in sequence.
    const double at = time_ + elapsed / 2;
    time_ += elapsed;

    using T = ScriptEvent::Type;
    auto event = [at](T type) {
        ScriptEvent e;
        e.time = at;
        e.type = type;
        return e;
    };
    for (const InputEvent& in : input.events) {
        switch (in.type) {
            case InputEvent::Type::KeyDown:
                if (in.key != Key::Unknown) {
                    ScriptEvent e = event(T::Key);
                    e.key = in.key;
                    write(e);
                }
                break;
            case InputEvent::Type::Text:
                // A script line keeps no text that is only spaces (Space is written as its key).
                if (in.text.find_first_not_of(' ') != std::string::npos) {
                    ScriptEvent e = event(T::Text);
                    e.text = in.text;
                    write(e);
                }
                break;
            case InputEvent::Type::PointerDown:
            case InputEvent::Type::PointerUp:
            case InputEvent::Type::PointerDrag: {
                const T type = in.type == InputEvent::Type::PointerDown ? T::Press
                               : in.type == InputEvent::Type::PointerUp ? T::Release
                                                                        : T::Drag;
                ScriptEvent e = event(type);
                e.point = toCanvas_(in.position);
                write(e);
                // A drag leaves the held state alone; only a press or release changes it.
                if (type != T::Drag) {
                    pointerHeld_ = type == T::Press;
                }
                break;
            }
        }
    }
    // The player counts a held pointer as a finger of its own.
    const int touches = std::max(0, input.touchCount - (pointerHeld_ ? 1 : 0));
    if (touches != touches_) {
        ScriptEvent e = event(T::Touch);
        e.touches = touches;
        write(e);
        touches_ = touches;
    }
    // Written exactly (nine digits read back as the same float): a replay must feed the game
    // the very values the player gave it.
    const Vector3 tilt(finite(input.acceleration.x), finite(input.acceleration.y),
                       finite(input.acceleration.z));
    // Compared with the last tilt written, starting from zero as the player does. A NaN left in
    // would differ from itself and write a line every frame.
    if (tilt != tilt_) {
        ScriptEvent e = event(T::Tilt);
        e.tilt = tilt;
        write(e);
        tilt_ = tilt;
    }
    if (input.background) {
        write(event(T::Background));
    }
    if (input.foreground) {
        write(event(T::Foreground));
    }
    if (input.quit) {
        write(event(T::Quit));
    }
}

void ScriptRecorder::writeFrameTime(double elapsed) {
    // Only an exactly equal length counts as a repeat. On the first frame lastFrameTime_ is empty
    // and equals no number, so that frame is written.
    if (lastFrameTime_ == elapsed) {
        ++repeatedFrameTimes_;
        return;
    }
    // Repeats held back must come out before a new length, as the player uses one line per frame.
    // Frames of 0.1, 0.1, 0.1, 0.2 write 0.1 once, count two repeats, then write 0.1 twice more
    // and 0.2.
    for (; repeatedFrameTimes_ > 0; --repeatedFrameTimes_) {
        out_ << "dt " << exact(*lastFrameTime_) << '\n';
    }
    out_ << "dt " << exact(elapsed) << '\n';
    lastFrameTime_ = elapsed;
}

void ScriptRecorder::write(const ScriptEvent& event) {
    out_ << formatScriptEvent(event) << '\n';
}

void ScriptRecorder::finish() {
    if (finished_) {
        return;
    }
    // Keeps the destructor from writing a second end time after an explicit call.
    finished_ = true;
    out_ << "until " << exact(time_) << '\n';
    out_.flush();
    // A stream's error state stays set until cleared, so this one check after the flush also
    // catches earlier failed writes.
    if (!out_) {
        Log::error("recorder: writing " +
                   (path_.empty() ? std::string("the session") : path_.string()) +
                   " failed; the recording is incomplete");
    }
}

}  // namespace engine
