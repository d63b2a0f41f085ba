#pragma once
// Writes a live session in the headless script format, so the headless player can replay it:
// the frame times, the touch count and tilt when they change, key downs, pointer presses,
// releases and drags in virtual-canvas units, background/foreground/quit, and the end time.
//
// Each frame's events are written at the middle of the frame, so rounding in the printed time
// can never move them into a neighbouring frame on replay. Frame times are written exactly; a
// run of equal frame times at the end is left to the format's "the last dt repeats".
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>

#include "platform/core/input.h"
#include "platform/headless/script.h"

namespace engine {

class ScriptRecorder {
public:
    // Maps a point in screen pixels to the virtual canvas (the inverse of the layout transform).
    using ToCanvas = std::function<Vector2(Vector2)>;

    // Records into a file; one that cannot be created is logged and nothing is recorded.
    ScriptRecorder(const std::filesystem::path& path, ToCanvas toCanvas,
                   std::optional<unsigned long long> seed = std::nullopt);
    ScriptRecorder(std::ostream& out, ToCanvas toCanvas,
                   std::optional<unsigned long long> seed = std::nullopt);
    // Records a stretch that starts where `header` says (its seed, start, screen and state are
    // written first; event times go on from the start's unscaled time).
    ScriptRecorder(std::ostream& out, ToCanvas toCanvas, const Script& header);
    ~ScriptRecorder();
    ScriptRecorder(const ScriptRecorder&) = delete;
    ScriptRecorder& operator=(const ScriptRecorder&) = delete;

    bool recording() const { return !finished_; }

    // One frame as the engine gets it; `elapsed` is its unscaled length, above 0 and at most
    // one second (the range scripts accept).
    void record(const FrameInput& input, double elapsed);

    // Writes the end time and flushes; frames after it are ignored.
    void finish();

private:
    std::ofstream file_;
    std::ostream& out_;
    std::filesystem::path path_;
    ToCanvas toCanvas_;
    bool finished_ = false;

    double time_ = 0;
    std::optional<double> lastFrameTime_;
    long repeatedFrameTimes_ = 0;  // frames of lastFrameTime_ not written yet
    int touches_ = 0;
    Vector3 tilt_{0, 0, 0};
    bool pointerHeld_ = false;

    void start(const Script& header);
    void writeFrameTime(double elapsed);
    void write(const ScriptEvent& event);
};

}  // namespace engine
