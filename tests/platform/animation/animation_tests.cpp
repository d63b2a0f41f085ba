/*
 * Builds small clips from text, plays them on a root with two nested joints, and compares weights,
 * clip times and local poses with numbers worked out by hand. The parser turns each text into a
 * clip, the root's Animation keeps it under a name, and play, blend or crossFade start it. Time
 * then moves by direct calls to advance, or by engine frames in one test, while sample poses the
 * joints from weights set by hand. GoogleTest builds a new fixture for each test, so clips,
 * weights and poses never carry over.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/animation/animation.h"
#include "platform/animation/clip_file.h"
#include "platform/core/log.h"
#include "support/engine_test.h"

using namespace engine;

namespace {

// Slack for sums of float steps: eighteen steps of 1/60 s need not land on 0.3 exactly.
constexpr float kEps = 1e-3f;

// For text that must parse, since the clip is moved out right after the check. The failure message
// reads r.error only when the expectation fails, which is when there is an error to read.
std::shared_ptr<const AnimationClip> clipOf(std::string_view text) {
    ClipParseResult r = parseClip(text, "test");
    EXPECT_FALSE(r.error) << r.error->line << ": " << r.error->message;
    return std::make_shared<const AnimationClip>(std::move(*r.clip));
}

// A clip that holds joint "a" at x and (when given) rolls it by a degrees about z.
std::shared_ptr<const AnimationClip> holding(float x, float degrees = 0) {
    // One key of each kind gives the same pose at every time, so a test can read the weights from
    // the pose alone. The rotation key is written even for 0 degrees, so the clip always drives
    // the joint's rotation too.
    return clipOf("length 1\njoint a\n0 pos " + std::to_string(x) + " 0 0\n0 rot 0 0 " +
                  std::to_string(degrees) + "\n");
}

// Roll of a rotation about z in degrees, signed.
float rollOf(Quaternion q) {
    // Turns the upper half of the circle into negative angles, so a roll of 340 compares as -20.
    const float z = eulerFromQuaternion(q).z;
    return z > 180 ? z - 360 : z;
}

// A root with a joint "a" and below it "b", and a clip player on the root.
class AnimationTest : public EngineTest {
protected:
    // Members are built in this order: each parent must exist before the child that names it, and
    // the whole hierarchy stands before the tests add clips.
    Object& root = engine.createObject("root");
    Object& a = engine.createObject("a", &root);
    Object& b = engine.createObject("b", &a);
    Animation& animation = root.addComponent<Animation>();

    // Set before any clip poses b, so a height of 1 is its rest pose; the tests of shared weight
    // count on it, and a's rest pose stays at zero.
    AnimationTest() { b.setLocalPosition({0, 1, 0}); }
};

TEST_F(AnimationTest, CrossFadeFadesTheTargetInAndItsLayerOutOverTheFadeTime) {
    animation.addClip("left", holding(-1));
    animation.addClip("right", holding(1));
    // The lean turns b alone, so a's x below comes only from left and right.
    animation.addClip("lean", clipOf("length 1\nblend additive\njoint b\n0 rot 0 0 10\n"));
    animation.play("left");
    animation.blend("lean", 1, 0);
    animation.crossFade("right", 0.5f);
    EXPECT_TRUE(animation.isPlaying("left"));
    EXPECT_TRUE(animation.isPlaying("right"));

    // Half of the 0.5 s fade: both weights are 0.5, and x is 0.5 * -1 + 0.5 * 1 = 0.
    animation.advance(0.25f);
    EXPECT_NEAR(animation["right"].weight(), 0.5f, kEps);
    EXPECT_NEAR(animation["left"].weight(), 0.5f, kEps);
    EXPECT_NEAR(a.localPosition().x, 0, kEps);

    animation.advance(0.25f);
    EXPECT_FLOAT_EQ(animation["right"].weight(), 1);
    EXPECT_FLOAT_EQ(animation["left"].weight(), 0);
    // The end of the fade also stops the outgoing clip; it does not go on playing at weight 0, as
    // a clip blended down to 0 does.
    EXPECT_FALSE(animation.isPlaying("left"));
    EXPECT_TRUE(animation.isPlaying("right"));
    EXPECT_NEAR(a.localPosition().x, 1, kEps);
    // Another layer is not part of the cross-fade.
    EXPECT_TRUE(animation.isPlaying("lean"));
    EXPECT_FLOAT_EQ(animation["lean"].weight(), 1);
}

TEST_F(AnimationTest, CrossFadeAskedEveryFrameStillEndsOnTime) {
    animation.addClip("left", holding(-1));
    animation.addClip("right", holding(1));
    animation.play("left");
    for (int i = 0; i < 18; ++i) {  // 0.3 s at 60 frames a second
        animation.crossFade("right");
        animation.advance(1.0f / 60);
    }
    EXPECT_NEAR(animation["right"].weight(), 1, kEps);
    EXPECT_FALSE(animation.isPlaying("left"));
}

TEST_F(AnimationTest, CrossFadeStartsAStoppedClipFromItsCurrentTime) {
    animation.addClip("walk", clipOf("length 1\njoint a\n0 pos 0 0 0\n0.5 pos 1 0 0\n"));
    animation.addClip("stand", holding(0));
    animation.play("stand");
    // The time is set while the clip is stopped, and crossFade must keep it: a rewind to the start
    // would give 0.1 instead of 0.6 after the next advance.
    animation["walk"].setNormalizedTime(0.5f);
    animation.crossFade("walk");
    EXPECT_FLOAT_EQ(animation["walk"].normalizedTime(), 0.5f);
    animation.advance(0.1f);
    EXPECT_NEAR(animation["walk"].normalizedTime(), 0.6f, kEps);
    // Faded out, the clip keeps the time at which it stopped.
    animation.crossFade("stand", 0.1f);
    // The walk still moves through its last 0.1 s of fading, from 0.6 to 0.7, and only then stops.
    // The further 0.5 s must leave it there.
    animation.advance(0.1f);
    EXPECT_FALSE(animation.isPlaying("walk"));
    EXPECT_NEAR(animation["walk"].normalizedTime(), 0.7f, kEps);
    animation.advance(0.5f);
    EXPECT_NEAR(animation["walk"].normalizedTime(), 0.7f, kEps);
}

TEST_F(AnimationTest, BlendReachesItsTargetOverItsFadeAndLeavesTheOthers) {
    animation.addClip("base", holding(0));
    // The target weight of 5 goes beyond 1 because this clip declares a full weight of 5. Weights
    // here are not shares that add up to 1, so the base keeps its own weight of 1.
    animation.addClip("lean", clipOf("length 1\nblend additive\nfullweight 5\n"
                                     "joint a\n0 rot 0 0 50\n"));
    animation.play("base");
    EXPECT_FALSE(animation.isPlaying("lean"));
    animation.blend("lean", 5);
    EXPECT_TRUE(animation.isPlaying("lean"));
    // Without a time given, the fade takes 0.3 s, so half of it brings the weight from 0 to 2.5.
    animation.advance(0.15f);
    EXPECT_NEAR(animation["lean"].weight(), 2.5f, kEps);
    animation.advance(0.15f);
    EXPECT_FLOAT_EQ(animation["lean"].weight(), 5);
    EXPECT_FLOAT_EQ(animation["base"].weight(), 1);
    EXPECT_TRUE(animation.isPlaying("base"));

    // The same target asked for every frame keeps the pace of the first request.
    for (int i = 0; i < 3; ++i) {
        // The weight goes 5, 4, 3, 2. A fade restarted at each request would cover a third of the
        // remaining way each time and give 4, 3.33 and 2.89.
        animation.blend("lean", 2, 0.3f);
        animation.advance(0.1f);
    }
    EXPECT_NEAR(animation["lean"].weight(), 2, kEps);
    // Blending down to 0 leaves the clip playing.
    animation.blend("lean", 0, 0.3f);
    animation.advance(0.3f);
    EXPECT_FLOAT_EQ(animation["lean"].weight(), 0);
    EXPECT_TRUE(animation.isPlaying("lean"));
}

// An additive clip adds weight / fullweight of its pose to the base, with that share held between
// 0 and 1. At weight 1 the roll is 10 + 40 / 5 = 18 and y is 0.5 / 5 = 0.1; weight 10 gives no
// more than weight 5, and a negative weight adds nothing.
TEST_F(AnimationTest, AdditiveLeanScalesWithWeightUpToItsFullWeight) {
    animation.addClip("base", holding(0, 10));
    animation.addClip("lean", clipOf("length 1\nblend additive\nfullweight 5\n"
                                     "joint a\n0 rot 0 0 40\n0 pos 0 0.5 0\n"));
    animation.play("base");
    struct Case {
        float weight;
        float roll;
        float y;
    };
    const Case cases[] = {
        {0, 10, 0}, {1, 18, 0.1f}, {2.5f, 30, 0.25f}, {5, 50, 0.5f}, {10, 50, 0.5f}, {-1, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        animation["lean"].setEnabled(true);
        // Setting the weight directly leaves out any fade, and sample then poses the joints
        // without time passing.
        animation["lean"].setWeight(c.weight);
        animation.sample();
        // A turn this short is nlerped, within a ninth of a degree of the even slerp.
        EXPECT_NEAR(rollOf(a.localRotation()), c.roll, 0.12f);
        EXPECT_NEAR(a.localPosition().y, c.y, kEps);
    }
}

// Each joint takes the average of the override clips by weight, and a clip without keys for a
// joint counts with that joint's rest pose. In the third case x is 0.5 * -1 + 0.25 * 3 + 0.25 * 0
// = 0.25, and b's height is 0.75 * 1 + 0.25 * 2 = 1.25.
TEST_F(AnimationTest, OverrideClipsBlendByTheirShareOfTheTotalWeight) {
    animation.addClip("left", holding(-1, -20));
    animation.addClip("right", holding(3, 40));
    animation.addClip("other", clipOf("length 1\njoint b\n0 pos 0 2 0\n"));
    animation.play("left");
    // These two are enabled by hand because play would stop the other clips of their layer, and
    // all three must weigh in together.
    animation["right"].setEnabled(true);
    animation["other"].setEnabled(true);
    struct Case {
        float left, right, other;
        float x, roll, by;
    };
    const Case cases[] = {
        {1, 0, 0, -1, -20, 1},
        {0.25f, 0.25f, 0, 1, 10, 1},            // normalized: half each
        {0.5f, 0.25f, 0.25f, 0.25f, 0, 1.25f},  // "other" counts with a's rest pose
        {0.3f, 0, 0, -1, -20, 1},               // alone, whatever its weight: in full
        {0, 0, 0.4f, 0, 0, 2},                  // alone, and a keeps its rest pose
        {0, 0, 0, 0, 0, 1},                     // nothing weighs: the rest pose
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " " << c.right << " " << c.other);
        animation["left"].setWeight(c.left);
        animation["right"].setWeight(c.right);
        animation["other"].setWeight(c.other);
        animation.sample();
        EXPECT_NEAR(a.localPosition().x, c.x, kEps);
        EXPECT_NEAR(rollOf(a.localRotation()), c.roll, 0.2f);
        EXPECT_NEAR(b.localPosition().y, c.by, kEps);
    }
}

// A looping clip keeps the fraction of the time it is given, so 3.5 becomes 0.5 and -0.25 becomes
// 0.75, and exactly 1 is the start of the next cycle. A clip played once holds the time between 0
// and 1 instead.
TEST_F(AnimationTest, ALoopingClipWrapsItsTimeEveryCycle) {
    animation.addClip("loop", clipOf("length 2\njoint a\n0 pos 0 0 0\n"));
    animation.addClip("once", clipOf("length 2\nwrap once\njoint a\n0 pos 0 0 0\n"));
    struct Case {
        float set;
        float loop;
        float once;
    };
    const Case cases[] = {
        {0.1f, 0.1f, 0.1f}, {0.9f, 0.9f, 0.9f}, {1.0f, 0.0f, 1.0f},
        {1.25f, 0.25f, 1},  {-0.25f, 0.75f, 0}, {3.5f, 0.5f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        animation["loop"].setNormalizedTime(c.set);
        animation["once"].setNormalizedTime(c.set);
        EXPECT_NEAR(animation["loop"].normalizedTime(), c.loop, kEps);
        // Clip time is in seconds and the normalized time in cycles; the length of 2 relates them.
        EXPECT_NEAR(animation["loop"].time(), 2 * c.loop, kEps);
        EXPECT_NEAR(animation["once"].normalizedTime(), c.once, kEps);
    }

    animation.play("loop");
    animation["loop"].setNormalizedTime(0.9f);
    animation.advance(0.4f);  // 0.2 of a cycle
    EXPECT_NEAR(animation["loop"].normalizedTime(), 0.1f, kEps);
    // Backwards the time wraps as well: 0.1 - 0.2 is -0.1, which becomes 0.9.
    animation["loop"].setSpeed(-1);
    animation.advance(0.4f);
    EXPECT_NEAR(animation["loop"].normalizedTime(), 0.9f, kEps);
}

TEST_F(AnimationTest, AClipPlayedOnceHoldsItsLastPoseAndKeepsPlaying) {
    animation.addClip("fall", clipOf("length 1\nwrap once\njoint a\n0 pos 0 0 0\n1 pos 4 0 0\n"));
    animation.play("fall");
    animation.advance(0.5f);
    EXPECT_NEAR(a.localPosition().x, 2, kEps);
    // Far past the end, the time stays at 1 and the pose at the last key. Reaching the end does
    // not stop the clip, so the joint does not fall back to its rest pose.
    animation.advance(3);
    EXPECT_FLOAT_EQ(animation["fall"].normalizedTime(), 1);
    EXPECT_NEAR(a.localPosition().x, 4, kEps);
    EXPECT_TRUE(animation.isPlaying("fall"));
}

TEST_F(AnimationTest, SpeedScalesTimeAndZeroFreezesTheClip) {
    animation.addClip("walk", clipOf("length 1\njoint a\n0 pos 0 0 0\n0.5 pos 1 0 0\n"));
    animation.play("walk");
    // Half speed turns 0.5 s into 0.25 s of the clip.
    animation["walk"].setSpeed(0.5f);
    animation.advance(0.5f);
    EXPECT_NEAR(animation["walk"].time(), 0.25f, kEps);
    animation["walk"].setSpeed(0);
    const Vector3 before = a.localPosition();
    animation.advance(0.5f);
    EXPECT_NEAR(animation["walk"].time(), 0.25f, kEps);
    EXPECT_EQ(a.localPosition(), before);
}

// No test code calls advance here: the engine's frames drive the clips. The default fade of 0.3 s
// is a third done after six frames, and the twelve frames after the pause supply the other 0.2 s.
TEST_F(AnimationTest, TheFrameTickFollowsScaledTimeAndATimeScaleOfZeroHoldsEverything) {
    animation.addClip("walk", clipOf("length 1\njoint a\n0 pos 0 0 0\n0.5 pos 1 0 0\n"));
    animation.addClip("stand", holding(0));
    animation.play("stand");
    animation.crossFade("walk");
    frames(6);  // 0.1 s
    EXPECT_NEAR(animation["walk"].time(), 0.1f, kEps);
    EXPECT_NEAR(animation["walk"].weight(), 1.0f / 3, kEps);

    engine.setTimeScale(0);
    const Vector3 before = a.localPosition();
    frames(30);
    EXPECT_NEAR(animation["walk"].time(), 0.1f, kEps);
    EXPECT_NEAR(animation["walk"].weight(), 1.0f / 3, kEps);
    EXPECT_TRUE(animation.isPlaying("stand"));
    EXPECT_EQ(a.localPosition(), before);

    engine.setTimeScale(1);
    frames(12);
    EXPECT_NEAR(animation["walk"].weight(), 1, kEps);
    EXPECT_FALSE(animation.isPlaying("stand"));
}

TEST_F(AnimationTest, PlayStopsTheOtherClipsOfItsLayerOnly) {
    animation.addClip("walk", holding(1));
    animation.addClip("stand", holding(2));
    animation.addClip("lean", clipOf("length 1\nblend additive\njoint b\n0 rot 0 0 10\n"));
    // The text names no layer: being additive puts the clip on layer 1, which is why playing stand
    // leaves it alone.
    EXPECT_EQ(animation["lean"].layer(), 1);
    animation.play("walk");
    animation.play("lean");
    animation.play("stand");
    EXPECT_FALSE(animation.isPlaying("walk"));
    EXPECT_TRUE(animation.isPlaying("stand"));
    EXPECT_TRUE(animation.isPlaying("lean"));
    animation.sample();
    // Had walk still counted beside stand, the average would be 1.5.
    EXPECT_NEAR(a.localPosition().x, 2, kEps);
    animation.stop("stand");
    EXPECT_FALSE(animation.isPlaying("stand"));
    animation.sample();
    EXPECT_NEAR(a.localPosition().x, 0, kEps);  // back to the rest pose
}

TEST_F(AnimationTest, AMissingClipOrJointIsLoggedAndHarmless) {
    animation.addClip("walk",
                      clipOf("length 1\njoint a\n0 pos 1 0 0\njoint nowhere\n0 pos 1 0 0\n"));
    animation.play("walk");
    // The unknown joint costs only its own keys; those of joint a in the same clip still pose it.
    animation.advance(0.1f);
    EXPECT_TRUE(
        Log::contains("animation on 'root': no joint 'nowhere' below it; its keys are ignored"));
    EXPECT_NEAR(a.localPosition().x, 1, kEps);

    EXPECT_FALSE(animation.hasClip("caindo"));
    EXPECT_FALSE(animation.isPlaying("caindo"));
    animation.crossFade("caindo");
    animation.blend("caindo", 3);
    animation.play("caindo");
    // Indexing with an unknown name must still give something that takes these calls, and what is
    // set on it is not kept: the normalized time reads 0 afterwards.
    animation["caindo"].setSpeed(2);
    animation["caindo"].setNormalizedTime(0.5f);
    EXPECT_FLOAT_EQ(animation["caindo"].normalizedTime(), 0);
    EXPECT_FALSE(animation.isPlaying("caindo"));
    EXPECT_TRUE(animation.isPlaying("walk"));
    EXPECT_TRUE(Log::contains("animation on 'root': no clip named 'caindo'"));
    int reports = 0;
    for (const LogLine& line : Log::lines()) {
        reports += line.text.find("no clip named 'caindo'") != std::string::npos;
    }
    // Several calls above use the missing name, but it is reported once, so code asking at each
    // frame cannot flood the log.
    EXPECT_EQ(reports, 1);
}

}  // namespace
