/*
 * Runs a FrameLimiter on invented clock values, so no test sleeps. Each call passes the time a
 * frame's work ended and the wanted rate; the wait that comes back is judged against the schedule
 * left by earlier calls on the same limiter.
 */
#include "platform/desktop/frame_limiter.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(FrameLimiterTest, KeepsFrameStartsOnASteadySchedule) {
    FrameLimiter limiter;
    const double period = 1.0 / 60;
    EXPECT_DOUBLE_EQ(limiter.waitAfterFrame(10.0, 60), 0) << "the first frame has no schedule yet";
    // Frames of varying cost, each followed by the wait the limiter asks for.
    double now = 10.0;
    for (const double work : {0.004, 0.010, 0.001, 0.016}) {
        now += work;
        const double wait = limiter.waitAfterFrame(now, 60);
        EXPECT_GE(wait, 0);
        now += wait;
    }
    EXPECT_NEAR(now, 10.0 + 4 * period, 1e-12) << "no drift from the frames' own lengths";
}

TEST(FrameLimiterTest, FrameThatRanOverIsFollowedAtOnceAndTheScheduleRestarts) {
    FrameLimiter limiter;
    limiter.waitAfterFrame(0.0, 30);
    EXPECT_DOUBLE_EQ(limiter.waitAfterFrame(0.5, 30), 0) << "a stall";
    // The late frame moves the schedule to its own end at 0.5, so the next start is due at 0.5333
    // and a frame ending at 0.51 waits about 0.0233.
    EXPECT_NEAR(limiter.waitAfterFrame(0.51, 30), 0.5 + 1.0 / 30 - 0.51, 1e-12)
        << "no burst of short frames to catch up";
}

TEST(FrameLimiterTest, RateChangesTakeEffectAndZeroMeansUnlimited) {
    FrameLimiter limiter;
    limiter.waitAfterFrame(0.0, 60);
    EXPECT_NEAR(limiter.waitAfterFrame(0.001, 30), 1.0 / 30 - 0.001, 1e-12);
    EXPECT_DOUBLE_EQ(limiter.waitAfterFrame(0.05, 0), 0);
    EXPECT_DOUBLE_EQ(limiter.waitAfterFrame(0.051, 0), 0);
}

}  // namespace
