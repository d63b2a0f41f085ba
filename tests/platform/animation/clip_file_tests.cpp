/*
 * Checks the text format of animation clips, from parsing through loading from disk to sampling
 * between keys. Text becomes either a clip or an error with a line number, and the sampling tests
 * take a track from a parsed clip and ask that clip for values at given times. Sampled rotations
 * are compared with a slerp worked out by the test itself, within a bound that depends on how long
 * the arc is. The tracks are references into their clip, so each test keeps the clip in a local
 * variable while it uses them.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/animation/clip_file.h"
#include "platform/core/log.h"
#include "support/engine_test.h"
#include "support/vector_expect.h"

using namespace engine;

namespace {

// For positions this is a distance; in expectSameRotation it is a slack on a cosine, which is much
// coarser as an angle.
constexpr float kEps = 1e-4f;

using testing_support::expectNear;

void expectSameRotation(Quaternion a, Quaternion b) {
    EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.0f, kEps);
}

// The text must be valid, as the clip is moved out of the result straight after the check.
// Returning it by value lets the caller own it.
AnimationClip parsed(std::string_view text) {
    ClipParseResult r = parseClip(text, "test");
    EXPECT_FALSE(r.error) << r.error->line << ": " << r.error->message;
    return std::move(*r.clip);
}

// A new fixture is built for each test, so CleanProcess is constructed and destroyed around each
// one.
class ClipFileTest : public ::testing::Test, private testing_support::CleanProcess {};

TEST_F(ClipFileTest, ReadsSettingsJointsAndKeys) {
    // Comments, blank lines and comments after a value are skipped. The pos and quat keys of the
    // second joint share the time 0.5, which is allowed because the two kinds form separate lists.
    const AnimationClip clip = parsed(R"(# a lean
length 2   # seconds
wrap once
blend additive
fullweight 5

joint tronco
0    rot 0 0 0
1.5  rot 0 0 30
joint braco.E
0.5  pos 0 1 0
0.5  quat 2 0 0 0
)");
    // The name comes from the second argument given to the parser, not from the text.
    EXPECT_EQ(clip.name(), "test");
    EXPECT_FLOAT_EQ(clip.length(), 2);
    EXPECT_EQ(clip.wrap(), AnimationClip::Wrap::Once);
    EXPECT_EQ(clip.blend(), AnimationClip::Blend::Additive);
    EXPECT_FLOAT_EQ(clip.fullWeight(), 5);
    ASSERT_EQ(clip.tracks().size(), 2u);
    const JointTrack& tronco = clip.tracks()[0];
    EXPECT_EQ(tronco.joint, "tronco");
    ASSERT_EQ(tronco.rotations.size(), 2u);
    EXPECT_TRUE(tronco.positions.empty());
    EXPECT_FLOAT_EQ(tronco.rotations[1].time, 1.5f);
    expectSameRotation(tronco.rotations[1].value, quaternionFromEuler({0, 0, 30}));
    const JointTrack& braco = clip.tracks()[1];
    ASSERT_EQ(braco.positions.size(), 1u);
    expectNear(braco.positions[0].value, {0, 1, 0});
    // The quaternion is written with w first: 2 0 0 0 has length 2 and becomes the identity once
    // normalized.
    expectSameRotation(braco.rotations[0].value, identityRotation());  // normalized
}

TEST_F(ClipFileTest, DefaultsToALoopingOverrideClip) {
    const AnimationClip clip = parsed("length 1\njoint a\n0 pos 0 0 0\n");
    EXPECT_EQ(clip.wrap(), AnimationClip::Wrap::Loop);
    EXPECT_EQ(clip.blend(), AnimationClip::Blend::Override);
    EXPECT_FLOAT_EQ(clip.fullWeight(), 1);
}

TEST_F(ClipFileTest, ErrorsNameTheirLine) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"joint a\n", 1, "'length' must come before"},
        {"", 0, "missing 'length'"},
        {"# only a comment\nwrap loop\n", 0, "missing 'length'"},
        {"length 0\n", 1, "above 0"},
        {"length -1\n", 1, "above 0"},
        {"length 1,5\n", 1, "above 0"},
        {"length 1\nwrap twice\n", 2, "wrap must be"},
        {"length 1\nblend mixed\n", 2, "blend must be"},
        {"length 1\n\nlenght 2\n", 3, "unknown keyword 'lenght'"},
        {"length 1\n0 rot 0 0 0\n", 2, "before the first 'joint'"},
        {"length 1\njoint a\n0 rott 0 0 0\n", 3, "unknown key kind 'rott'"},
        {"length 1\njoint a\n0 rot 0 0\n", 3, "takes 3 numbers"},
        {"length 1\njoint a\n0 quat 1 0 0\n", 3, "takes 4 numbers"},
        {"length 1\njoint a\n0 pos 0 x 0\n", 3, "'x' is not a number"},
        {"length 1\njoint a\n0 pos 0 nan 0\n", 3, "not a number"},
        {"length 1\njoint a\n0\n", 3, "has no value"},
        {"length 1\njoint a\n1.5 pos 0 0 0\n", 3, "outside the clip's length"},
        {"length 1\njoint a\n-0.1 pos 0 0 0\n", 3, "outside the clip's length"},
        {"length 1\njoint a\n0.5 pos 0 0 0\n0.5 pos 1 0 0\n", 4, "must increase"},
        {"length 1\njoint a\n0.5 pos 0 0 0\n0.2 pos 1 0 0\n", 4, "must increase"},
        {"length 1\njoint a\n0 quat 0 0 0 0\n", 3, "zero quaternion"},
        {"length 1\njoint a\n0 pos 0 0 0\njoint a\n", 4, "already has its keys"},
        {"length 1\njoint a b\n", 2, "one name"},
        {"length 1\njoint a\nwrap once\n", 3, "before the first joint"},
        {"length 1\nfullweight 5\n", 2, "additive clips only"},
        {"length 1\nblend additive\nfullweight 0\n", 3, "above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ClipParseResult r = parseClip(c.text, "bad");
        EXPECT_FALSE(r.clip);
        // Must hold before the error is read below, so it ends the test instead of going on.
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->line, c.line);
        // Only part of the message is compared, so the words around it can change freely.
        EXPECT_NE(r.error->message.find(c.message), std::string::npos) << r.error->message;
    }
}

// The rotation at 0 comes after a position at 0.5: times must increase only among keys of the same
// kind.
TEST_F(ClipFileTest, KeysOfRotationAndPositionAreOrderedSeparately) {
    const AnimationClip clip = parsed("length 1\njoint a\n0.5 pos 0 0 0\n0 rot 0 0 0\n");
    EXPECT_EQ(clip.tracks()[0].rotations.size(), 1u);
    EXPECT_EQ(clip.tracks()[0].positions.size(), 1u);
}

TEST_F(ClipFileTest, LoadingLogsTheFileAndLineAndSkipsTheClip) {
    const auto dir = std::filesystem::temp_directory_path() / "zembra_clip_file_test";
    std::filesystem::create_directories(dir);
    const auto bad = dir / "quebrado.clip";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before loadClip reads it.
    std::ofstream(bad) << "length 1\njoint a\n0 rot 1 2\n";
    const auto good = dir / "bom.clip";
    std::ofstream(good) << "length 1\njoint a\n0 rot 1 2 3\n";

    EXPECT_EQ(loadClip(bad), nullptr);
    EXPECT_TRUE(Log::contains("animation clip " + bad.string() +
                              ":3: 'rot' takes 3 numbers; clip skipped"));
    EXPECT_EQ(loadClip(dir / "ausente.clip"), nullptr);
    EXPECT_TRUE(Log::contains("animation clip " + (dir / "ausente.clip").string() +
                              ": cannot be read; clip skipped"));

    const auto clip = loadClip(good);
    ASSERT_NE(clip, nullptr);
    // A loaded clip is named after its file, without the extension.
    EXPECT_EQ(clip->name(), "bom");
    std::filesystem::remove_all(dir);
}

TEST_F(ClipFileTest, PositionsInterpolateLinearlyAndRotationsBySlerp) {
    // Played once, the clip holds its end values outside its keys; a looping clip would
    // interpolate from the last key to the first there.
    const AnimationClip clip = parsed(R"(length 2
wrap once
joint a
0.5 pos 0 0 0
1.5 pos 2 4 0
0.5 rot 0 0 0
1.5 rot 0 90 0
)");
    const JointTrack& t = clip.tracks()[0];
    expectNear(*clip.positionAt(t, 1.0f), {1, 2, 0});
    expectNear(*clip.positionAt(t, 0.0f), {0, 0, 0});  // held before the first key
    expectNear(*clip.positionAt(t, 2.0f), {2, 4, 0});  // and after the last
    // A quarter of the way from 0.5 to 1.5, so a quarter of 90 degrees.
    expectSameRotation(*clip.rotationAt(t, 0.75f), quaternionFromEuler({0, 22.5f, 0}));
    expectSameRotation(*clip.rotationAt(t, 1.0f), quaternionFromEuler({0, 45, 0}));
}

// The turn in radians from one rotation to another, worked out in double so that small
// differences are not lost to float rounding: |a - b| is the chord of half the turn.
double turnBetween(Quaternion a, Quaternion b) {
    // Takes whichever sign of b lies nearer, so that the result is the shorter turn, at most 180
    // degrees; without it, two equal rotations of opposite sign would seem a full turn apart.
    if (glm::dot(a, b) < 0) {
        b = -b;
    }
    const double dw = double(a.w) - b.w, dx = double(a.x) - b.x, dy = double(a.y) - b.y,
                 dz = double(a.z) - b.z;
    // The chord is 2 * sin(turn / 4), which this solves for the turn. A turn of 90 degrees has a
    // chord of 0.765, and 4 * asin(0.383) gives 90 degrees back. An arc cosine of the dot product
    // would lose small turns, as it is very steep near 1.
    return 4 * std::asin(std::min(1.0, std::sqrt(dw * dw + dx * dx + dy * dy + dz * dz) / 2));
}

// How far a sampled rotation may stray from a slerp along an arc of `turn` radians: short arcs
// are nlerped, long ones are slerped (float rounding only).
double allowedStray(double turn) {
    constexpr double kRounding = 1e-5;
    // The error of an nlerp grows with the cube of the arc: at 45 degrees, 0.785 radians, the
    // bound is about 0.002 radians or 0.12 degrees, and half that arc has an eighth of it.
    return turn <= glm::radians(45.0) ? 0.0042 * turn * turn * turn + kRounding : kRounding;
}

TEST_F(ClipFileTest, AnArcStaysWithinItsBoundOfASlerpAndLongArcsAreSlerped) {
    const Quaternion start = quaternionFromEuler({20, -35, 60});
    const Vector3 axis = glm::normalize(Vector3(0.3f, 1, -0.4f));
    // The values 44.9 and 45.1 lie on either side of the switch from nlerp to slerp; 45 itself is
    // left out, where float rounding could decide.
    for (const float degrees : {0.001f, 1.0f, 10.0f, 30.0f, 44.9f, 45.1f, 60.0f, 120.0f, 179.0f}) {
        SCOPED_TRACE(degrees);
        const Quaternion end = start * glm::angleAxis(glm::radians(degrees), axis);
        const RotationArc arc = RotationArc::between(start, end);
        EXPECT_EQ(arc.isShort, degrees <= 45);
        // A step of 1/64 is exact in binary, so t reaches exactly 1 and the far end is sampled
        // too.
        for (float t = 0; t <= 1; t += 1.0f / 64) {
            SCOPED_TRACE(t);
            EXPECT_LE(turnBetween(arc.along(t), glm::slerp(start, end, t)),
                      allowedStray(glm::radians(double(degrees))));
        }
        // Both ways of interpolating must end on the end key itself, so the tighter bound holds
        // here for short arcs as well.
        EXPECT_LE(turnBetween(arc.along(1), end), 1e-5);
    }
}

TEST_F(ClipFileTest, SampledRotationsFollowASlerpBetweenTheirKeys) {
    const struct {
        const char* keys;
        float length;
    } casos[] = {
        {"0 rot 0 0 0\n1 rot 0 90 0\n", 2},              // and the loop's bridge back
        {"0 rot 10 20 30\n1 rot 170 -160 150\n", 1.5f},  // more than half a turn apart
        {"0 rot 5 0 0\n1 rot 5.0001 0 0\n", 2},          // all but the same
        {"0 rot 0 0 0\n1 rot 0 40 0\n", 1},              // short: nlerped
        {"0 rot 0 0 0\n0.5 rot -40 0 75\n1 rot 0 -120 0\n", 1.25f},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.keys);
        const AnimationClip clip =
            parsed("length " + std::to_string(c.length) + "\njoint a\n" + c.keys);
        const JointTrack& t = clip.tracks()[0];
        const auto& k = t.rotations;
        // The time stays below the length. In the case whose last key lies at the length itself,
        // the bridge would span 0 + 1 - 1 = 0 seconds, and this keeps it from being sampled and
        // dividing by zero.
        for (float time = 0; time < c.length; time += 0.0625f) {
            SCOPED_TRACE(time);
            // Searches backwards for the last key at or before the time. Each case has a key at 0,
            // so there is always one.
            size_t from = k.size() - 1;
            while (from > 0 && k[from].time > time) {
                --from;
            }
            const bool bridge = from + 1 == k.size();
            const Keyframe<Quaternion>& a = k[from];
            const Keyframe<Quaternion>& b = bridge ? k.front() : k[from + 1];
            // After the last key the next one is the first key of the following cycle. With keys
            // at 0 and 1 and a length of 2, the time 1.5 lies (1.5 - 1) / (0 + 2 - 1) = half way
            // back.
            const float span = bridge ? b.time + c.length - a.time : b.time - a.time;
            const Quaternion expected = glm::slerp(a.value, b.value, (time - a.time) / span);
            EXPECT_LE(turnBetween(*clip.rotationAt(t, time), expected),
                      allowedStray(turnBetween(a.value, b.value)));
        }
    }
    // Part of the way from no turn, as an additive clip at part of its weight: a single key, and
    // keys sampled between, for a short lean and a long one.
    for (const char* keys :
         {"0 rot 0 0 -12\n", "0 rot 0 0 -160\n", "0 rot 0 0 -12\n1 rot 0 0 -30\n",
          "0 rot 0 0 -100\n1 rot 0 0 -160\n"}) {
        SCOPED_TRACE(keys);
        const AnimationClip lean = parsed(std::string("length 2\njoint a\n") + keys);
        const JointTrack& t = lean.tracks()[0];
        // The full rotation is taken from the clip itself, so only the step from no turn to part
        // of it is judged below. Keys of -12 and -30 give -21 half way between them, and a share
        // of 0.1 of that is -2.1 degrees.
        const Quaternion full = *lean.rotationAt(t, 0.5f);
        for (const float share : {0.0f, 0.1f, 0.37f, 1.0f}) {
            SCOPED_TRACE(share);
            EXPECT_LE(turnBetween(*lean.partOfRotationAt(t, 0.5f, share),
                                  glm::slerp(identityRotation(), full, share)),
                      allowedStray(turnBetween(identityRotation(), full)));
        }
    }
}

TEST_F(ClipFileTest, ALoopRunsFromItsLastKeyBackToItsFirst) {
    const AnimationClip clip = parsed("length 1\njoint a\n0.25 pos 0 0 0\n0.75 pos 1 0 0\n");
    const JointTrack& t = clip.tracks()[0];
    expectNear(*clip.positionAt(t, 0.5f), {0.5f, 0, 0});
    // From 0.75 (x 1) to 1.25 (x 0): half way at the cycle's end.
    expectNear(*clip.positionAt(t, 0.875f), {0.75f, 0, 0});
    // A time before the first key belongs to the bridge of the cycle before: 0 counts as 1, half
    // way from 0.75 to 1.25, and 0.125 counts as 1.125, three quarters of the way, where x is
    // 0.25.
    expectNear(*clip.positionAt(t, 0.0f), {0.5f, 0, 0});
    expectNear(*clip.positionAt(t, 0.125f), {0.25f, 0, 0});
    // A joint without keys of a kind gives no value at all, which a caller can tell from a key
    // that holds no turn.
    EXPECT_FALSE(clip.rotationAt(t, 0.5f));
}

}  // namespace
