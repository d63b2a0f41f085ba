/*
 * Records made-up frames with a ScriptRecorder, parses the text it writes and plays it back with a
 * ScriptPlayer, to show that a session survives the round trip. record() and parse() cover the way
 * out and in, and replay() runs the player frame by frame. Positions are turned into canvas units
 * on recording and back into pixels on replay, so toCanvas and toScreen must remain inverses.
 * Frame times and tilts are expected back exactly, positions only closely.
 */
#include "platform/headless/script_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "platform/core/log.h"
#include "platform/headless/script_player.h"
#include "support/engine_test.h"

using namespace engine;

namespace {

using Type = InputEvent::Type;

// Serves both as input to a recording and as the result of a replay, so the two lists can be
// compared index by index.
struct Frame {
    FrameInput input;
    double elapsed = 1.0 / 60.0;
};

// The window shows the canvas at twice its size, shifted by (40, 0).
Vector2 toCanvas(Vector2 pixels) {
    return (pixels - Vector2(40, 0)) / 2.0f;
}
Vector2 toScreen(Vector2 canvas) {
    return canvas * 2.0f + Vector2(40, 0);
}

std::string record(const std::vector<Frame>& frames,
                   std::optional<unsigned long long> seed = std::nullopt) {
    std::ostringstream out;
    ScriptRecorder recorder(out, toCanvas, seed);
    for (const Frame& f : frames) {
        recorder.record(f.input, f.elapsed);
    }
    // The text is read only after finish(), which ends the recording.
    recorder.finish();
    return out.str();
}

Script parse(const std::string& text) {
    auto result = parseScript(text);
    if (const auto* error = std::get_if<ScriptError>(&result)) {
        // ADD_FAILURE fails the test but lets it go on, which this function needs because it
        // returns a value; the caller gets an empty script.
        ADD_FAILURE() << error->describe() << "\n" << text;
        return {};
    }
    return std::get<Script>(result);
}

// Plays a script the way the headless backend does.
std::vector<Frame> replay(const Script& script) {
    ScriptPlayer player(script, toScreen, [](const std::string&) { return std::nullopt; });
    std::vector<Frame> frames;
    double now = 0;
    while (true) {
        // The player is asked for the length of the coming frame first, because its input has to
        // be fetched up to the time that frame ends.
        const double dt = player.nextFrameTime();
        const double end = now + dt;
        // now is a sum of rounded frame times and can land slightly past the script's end; without
        // the margin the last frame could be lost.
        if (end > script.endTime() + 1e-9) {
            break;
        }
        frames.push_back({player.inputUntil(end), dt});
        now = end;
        // The quitting frame is already in the list, so it counts as played, and nothing after it
        // does.
        if (frames.back().input.quit) {
            break;
        }
    }
    return frames;
}

FrameInput touching(int count, Vector3 tilt = {0, 0, 0}) {
    FrameInput in;
    in.touchCount = count;
    in.acceleration = tilt;
    return in;
}

// Takes the frame by value and returns the copy, so calls can be nested; the innermost event comes
// first in the frame.
FrameInput with(FrameInput in, InputEvent event) {
    in.events.push_back(event);
    return in;
}

InputEvent pointer(Type type, float x, float y) {
    return {type, {x, y}};
}

InputEvent key(Key k) {
    return {Type::KeyDown, {0, 0}, k};
}

class ScriptRecorderTest : public ::testing::Test, private testing_support::CleanProcess {};

TEST_F(ScriptRecorderTest, ReplayedSessionReproducesEveryFrame) {
    FrameInput away;
    away.background = true;
    FrameInput back = touching(0, {0.25f, 0, -0.9f});
    back.foreground = true;
    FrameInput closing = with(touching(0), key(Key::Escape));
    // Quit has to be in the last frame, since replay() stops there and a later frame would make
    // the lengths differ.
    closing.quit = true;

    // The frame lengths are uneven and the tilts have many digits on purpose, so rounding in the
    // text would show. The touch count also changes without pointer events, as it does when
    // fingers other than the first come and go.
    const std::vector<Frame> live = {
        {touching(0), 0.0161},
        {with(touching(1), pointer(Type::PointerDown, 140, 100)), 0.0172},
        {with(touching(1, {0.0123456f, 0, 0}), pointer(Type::PointerDrag, 160.5f, 120.25f)),
         1.0 / 60},
        {touching(3, {0.0456789f, -0.1f, -0.99f}), 0.0333},  // two fingers join the mouse
        {with(touching(2), pointer(Type::PointerUp, 160.5f, 120.25f)), 0.0169},
        {with(with(touching(1), pointer(Type::PointerDown, 50, 60)),
              pointer(Type::PointerUp, 50, 60)),
         0.0168},  // a click within one frame, one finger still down
        {with(touching(0), key(Key::P)), 0.2},
        {away, 0.5},
        {back, 0.0166},
        {with(with(touching(1), key(Key::Space)), key(Key::Return)), 0.0166},
        {closing, 0.0166},
    };
    const std::string text = record(live, 42);
    const Script script = parse(text);
    EXPECT_EQ(script.seed, 42u);

    const std::vector<Frame> played = replay(script);
    ASSERT_EQ(played.size(), live.size()) << text;
    for (size_t i = 0; i < live.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i) + "\n" + text);
        const FrameInput& want = live[i].input;
        const FrameInput& got = played[i].input;
        // Compared without tolerance, so the script must hold enough digits to give back the same
        // double.
        EXPECT_EQ(played[i].elapsed, live[i].elapsed) << "frame times are exact";
        EXPECT_EQ(got.touchCount, want.touchCount);
        EXPECT_EQ(got.acceleration.x, want.acceleration.x) << "tilts are exact";
        EXPECT_EQ(got.acceleration.y, want.acceleration.y) << "tilts are exact";
        EXPECT_EQ(got.acceleration.z, want.acceleration.z) << "tilts are exact";
        EXPECT_EQ(got.background, want.background);
        EXPECT_EQ(got.foreground, want.foreground);
        EXPECT_EQ(got.quit, want.quit);
        ASSERT_EQ(got.events.size(), want.events.size());
        for (size_t j = 0; j < want.events.size(); ++j) {
            EXPECT_EQ(got.events[j].type, want.events[j].type);
            EXPECT_EQ(got.events[j].key, want.events[j].key);
            // Positions pass through two conversions and the text, so they are held to a
            // thousandth of a pixel.
            EXPECT_NEAR(got.events[j].position.x, want.events[j].position.x, 1e-3f);
            EXPECT_NEAR(got.events[j].position.y, want.events[j].position.y, 1e-3f);
        }
    }
}

TEST_F(ScriptRecorderTest, PointerPositionsAreWrittenInCanvasUnits) {
    const std::string text = record({{with(touching(1), pointer(Type::PointerDown, 240, 100))},
                                     {with(touching(0), pointer(Type::PointerUp, 240, 100))}});
    const Script script = parse(text);
    ASSERT_EQ(script.events.size(), 2u) << text;
    EXPECT_EQ(script.events[0].type, ScriptEvent::Type::Press);
    // The pixel (240, 100) is ((240 - 40) / 2, 100 / 2) = (100, 50) on the canvas.
    EXPECT_EQ(script.events[0].point, Vector2(100, 50));
    EXPECT_EQ(script.events[1].type, ScriptEvent::Type::Release);
}

TEST_F(ScriptRecorderTest, FrameTimesAreWrittenOnlyWhereTheyVary) {
    // Counts the lines that start with "dt " and leaves the rest of the script out of it.
    const auto dtLines = [](const std::string& text) {
        std::istringstream in(text);
        int count = 0;
        for (std::string line; std::getline(in, line);) {
            count += line.rfind("dt ", 0) == 0 ? 1 : 0;
        }
        return count;
    };
    const std::vector<Frame> steady(100, Frame{touching(0), 1.0 / 60});
    const std::string steadyText = record(steady);
    EXPECT_EQ(dtLines(steadyText), 1) << steadyText;
    // With a single dt line the number of frames rests on the script's end time, so the replay
    // checks that as well.
    EXPECT_EQ(replay(parse(steadyText)).size(), steady.size());

    std::vector<Frame> varied;
    for (const double dt : {0.02, 0.02, 0.02, 0.01, 0.02, 0.02, 0.02, 0.02}) {
        varied.push_back({touching(0), dt});
    }
    const std::string variedText = record(varied);
    // Eight frames, of which the last three repeat the fifth: the first five get a line each,
    // including the repeats before the change to 0.01, and the last value carries on.
    EXPECT_EQ(dtLines(variedText), 5) << "the trailing repeats are implied\n" << variedText;
    const std::vector<Frame> played = replay(parse(variedText));
    ASSERT_EQ(played.size(), varied.size());
    for (size_t i = 0; i < varied.size(); ++i) {
        EXPECT_EQ(played[i].elapsed, varied[i].elapsed) << i;
    }
}

// Each axis that is not finite counts as 0. The first frame becomes (0, 0, 0) and gives no Tilt
// event, as nothing has changed; in the third only x is replaced, which gives (0, 0, -1).
TEST_F(ScriptRecorderTest, ASensorGivingNoFiniteNumberStillMakesAReplayableScript) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::string text = record({{touching(0, {inf, std::nanf(""), -inf})},
                                     {touching(0, {0.25f, 0, -1})},
                                     {touching(0, {std::nanf(""), 0, -1})}});
    const Script script = parse(text);
    std::vector<Vector3> tilts;
    for (const ScriptEvent& e : script.events) {
        if (e.type == ScriptEvent::Type::Tilt) {
            tilts.push_back(e.tilt);
        }
    }
    EXPECT_EQ(tilts, (std::vector<Vector3>{{0.25f, 0, -1}, {0, 0, -1}}))
        << "the first frame reads as level, which is where a recording starts\n"
        << text;
}

TEST_F(ScriptRecorderTest, NothingIsWrittenAfterTheEnd) {
    std::ostringstream out;
    ScriptRecorder recorder(out, toCanvas);
    recorder.record(touching(1), 0.5);
    recorder.finish();
    EXPECT_FALSE(recorder.recording());
    const std::string ended = out.str();
    // Both calls after the end must leave the text as it is; a second ending or a late frame would
    // alter what the script replays.
    recorder.record(touching(2), 0.5);
    recorder.finish();
    EXPECT_EQ(out.str(), ended);
    // The end time covers the one frame of 0.5 s and not the one offered afterwards.
    EXPECT_EQ(parse(ended).until, 0.5);
}

TEST_F(ScriptRecorderTest, FileThatCannotBeCreatedIsLoggedAndNotRecorded) {
    // The folder does not exist, so the file cannot be opened. The constructor reports this
    // through recording() and the log instead of throwing.
    ScriptRecorder recorder(std::filesystem::path("/nonexistent-dir/session.txt"), toCanvas);
    EXPECT_FALSE(recorder.recording());
    EXPECT_TRUE(Log::contains(
        "recorder: cannot write /nonexistent-dir/session.txt; this session is not recorded"));
    // The caller need not check recording() first: on a recorder without a file this call must
    // simply do nothing.
    recorder.record(touching(1), 0.1);
}

}  // namespace
