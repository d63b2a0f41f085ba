/*
 * Checks the text script that drives a headless run: parseScript turns its lines into a Script or
 * a ScriptError, and ScriptPlayer hands the events out frame by frame. The player tests ask
 * inputUntil for rising times; a call returns the one-shot events that have come due since the
 * last one, along with lasting state such as touches and tilt. The player is given two functions,
 * one that maps a script position and one that finds the point of a named target.
 */
#include <gtest/gtest.h>

#include "platform/headless/script.h"
#include "platform/headless/script_player.h"

using namespace engine;

namespace {

// On a parse error the test is marked as failed but runs on with an empty Script, so check the
// number of events before indexing them.
Script parseOk(const std::string& text) {
    auto result = parseScript(text);
    if (auto* error = std::get_if<ScriptError>(&result)) {
        ADD_FAILURE() << error->describe();
        return {};
    }
    return std::get<Script>(result);
}

TEST(ScriptTest, ParsesEveryCommand) {
    const Script s = parseOk(R"(# a whole session
dt 0.02
seed 7
until 30
at 1 touch 1      # walk
at 1.5 tilt -0.3
at 2 tilt 0.1 0 -1
at 3 key Escape
at 4 click 640 360
at 4 click btJogar
at 5 press 1 2
at 5.5 drag 3 4
at 6 release 3 4
at 7 background
at 8 foreground
at 9 quit
)");
    // A list, since a script may have several dt lines.
    EXPECT_EQ(s.frameTimes, std::vector<double>{0.02});
    EXPECT_EQ(s.seed, 7u);
    EXPECT_EQ(s.until, 30.0);
    ASSERT_EQ(s.events.size(), 12u);
    EXPECT_EQ(s.events[0].touches, 1);
    EXPECT_FLOAT_EQ(s.events[1].tilt.x, -0.3f);
    // A tilt takes one number for x alone, or three for x, y and z.
    EXPECT_FLOAT_EQ(s.events[2].tilt.z, -1.0f);
    EXPECT_EQ(s.events[3].key, Key::Escape);
    // A click with a single word keeps it as a name; the player looks up its position later.
    EXPECT_EQ(s.events[5].target, "btJogar");
    EXPECT_EQ(s.events[11].type, ScriptEvent::Type::Quit);
}

TEST(ScriptTest, BadLinesNameTheirLineNumber) {
    // Lines are counted from 1, blank ones included. 1e300 is a valid double but too large for the
    // float a tilt or position is kept in, and the long seed does not fit 64 bits.
    const struct {
        const char* text;
        int line;
    } cases[] = {
        {"dt 0.02\nat 1 jump\n", 2},
        {"\n\nfly 3\n", 3},
        {"at x touch 1\n", 1},
        {"at 1 touch\n", 1},
        {"at 1 key Banana\n", 1},
        {"at 1 text\n", 1},
        {"dt 0\n", 1},
        {"at 1 click 3\n", 1},
        {"at 1 quit now\n", 1},
        {"at -1 quit\n", 1},
        {"seed -4\n", 1},
        // Numbers beyond what they feed, and times a run never reaches.
        {"at 1 tilt 1e300\n", 1},
        {"at 1 tilt 0 0 -1e39\n", 1},
        {"at 1 tilt inf\n", 1},
        {"at 1 tilt nan\n", 1},
        {"at 1 click 1e40 5\n", 1},
        {"dt 0.02\ndt 1e-300\n", 2},
        {"dt 0.0000009\n", 1},
        {"until 1e308\n", 1},
        {"at 10000001 quit\n", 1},
        {"seed 99999999999999999999\n", 1},
    };
    for (const auto& c : cases) {
        auto result = parseScript(c.text);
        // Stops here if the text was accepted, since std::get would throw on the other type.
        ASSERT_TRUE(std::holds_alternative<ScriptError>(result)) << c.text;
        EXPECT_EQ(std::get<ScriptError>(result).line, c.line) << c.text;
        EXPECT_EQ(std::get<ScriptError>(result).describe().rfind("line ", 0), 0u);
    }
}

TEST(ScriptTest, NumbersAtTheirLimitsAreAccepted) {
    // Exactly on the limits whose far side is refused above: 0.0000009 and 10000001 fail, 0.000001
    // and 10000000 pass. The tilt lies just under the largest float, about 3.4028e38.
    const Script s = parseOk("dt 0.000001\ndt 1\nuntil 10000000\nat 10000000 tilt 3.4e38 0 -1\n");
    EXPECT_EQ(s.frameTimes, (std::vector<double>{1e-6, 1.0}));
    EXPECT_EQ(s.until, 1e7);
    EXPECT_FLOAT_EQ(s.events.at(0).tilt.x, 3.4e38f);
}

TEST(ScriptTest, TextTypesItsWordsOneSpaceApartAndIsWrittenBackTheSame) {
    const Script s = parseOk("at 2 text  Zé   da Silva\n");
    ASSERT_EQ(s.events.size(), 1u);
    EXPECT_EQ(s.events[0].type, ScriptEvent::Type::Text);
    EXPECT_EQ(s.events[0].text, "Zé da Silva");
    EXPECT_EQ(formatScriptEvent(s.events[0]), "at 2 text Zé da Silva");
    ScriptPlayer player(
        s, [](Vector2 p) { return p; }, [](const std::string&) { return std::nullopt; });
    const FrameInput in = player.inputUntil(2.5);
    ASSERT_EQ(in.events.size(), 1u);
    EXPECT_EQ(in.events[0].type, InputEvent::Type::Text);
    EXPECT_EQ(in.events[0].text, "Zé da Silva");
}

TEST(ScriptTest, EventsAreSortedByTimeKeepingFileOrderForEqualTimes) {
    const Script s = parseOk("at 2 key P\nat 1 touch 1\nat 2 key Return\n");
    EXPECT_EQ(s.events[0].type, ScriptEvent::Type::Touch);
    EXPECT_EQ(s.events[1].key, Key::P);
    EXPECT_EQ(s.events[2].key, Key::Return);
    // With no until line the end comes one second after the last event: 2 + 1.
    EXPECT_DOUBLE_EQ(s.endTime(), 3.0);
}

TEST(ScriptPlayerTest, LastingStateAndOneShotEventsReachTheirFrames) {
    ScriptPlayer player(
        parseOk("dt 0.5\nat 0.5 touch 2\nat 1 tilt 0.2\nat 1 key P\nat 1.5 press 10 10\n"),
        [](Vector2 p) { return p * 2.0f; }, [](const std::string&) { return std::nullopt; });
    EXPECT_DOUBLE_EQ(player.nextFrameTime(), 0.5);
    // The end of the span counts: the event at 0.5 is already in this frame.
    FrameInput f1 = player.inputUntil(0.5);
    EXPECT_EQ(f1.touchCount, 2);
    FrameInput f2 = player.inputUntil(1.0);
    EXPECT_FLOAT_EQ(f2.acceleration.x, 0.2f);
    ASSERT_EQ(f2.events.size(), 1u);
    EXPECT_EQ(f2.events[0].key, Key::P);
    FrameInput f3 = player.inputUntil(1.5);
    EXPECT_EQ(f3.touchCount, 3);  // a held pointer is a finger too
    ASSERT_EQ(f3.events.size(), 1u);
    // The position went through the mapping function, which doubles it: 10 becomes 20.
    EXPECT_EQ(f3.events[0].position, Vector2(20, 20));
    // Nothing new is due, so the press is not sent again, while the tilt from second 1 still
    // holds.
    FrameInput f4 = player.inputUntil(2.0);
    EXPECT_TRUE(f4.events.empty());
    EXPECT_FLOAT_EQ(f4.acceleration.x, 0.2f);
}

TEST(ScriptPlayerTest, SeveralFrameTimesAreOneFrameEachAndTheLastRepeats) {
    ScriptPlayer player(
        parseOk("dt 0.01\ndt 0.03\n"), [](Vector2 p) { return p; },
        [](const std::string&) { return std::nullopt; });
    EXPECT_DOUBLE_EQ(player.nextFrameTime(), 0.01);
    EXPECT_DOUBLE_EQ(player.nextFrameTime(), 0.03);
    EXPECT_DOUBLE_EQ(player.nextFrameTime(), 0.03);
}

TEST(ScriptPlayerTest, ClickOnANamedRectangleUsesItsCentre) {
    ScriptPlayer player(
        parseOk("at 0 click btJogar\n"), [](Vector2 p) { return p; },
        [](const std::string& name) -> std::optional<Vector2> {
            if (name == "btJogar") {
                return Vector2(385, 779);
            }
            return std::nullopt;
        });
    const FrameInput in = player.inputUntil(1.0 / 60);
    // One click line becomes a press and a release in the same frame.
    ASSERT_EQ(in.events.size(), 2u);
    EXPECT_EQ(in.events[0].type, InputEvent::Type::PointerDown);
    EXPECT_EQ(in.events[1].type, InputEvent::Type::PointerUp);
    EXPECT_EQ(in.events[1].position, Vector2(385, 779));
}

}  // namespace
