/*
 * Turns the time each frame finished into a wait that keeps frame starts on an even schedule.
 */
#include "platform/desktop/frame_limiter.h"

namespace engine {

double FrameLimiter::waitAfterFrame(double now, int framesPerSecond) {
    if (framesPerSecond <= 0) {
        started_ = false;
        return 0;
    }
    const double period = 1.0 / framesPerSecond;
    // At 50 frames a second with the last start at 1.00, finishing at 1.005 waits 0.015; finishing
    // at 1.03 restarts the schedule.
    if (!started_ || nextStart_ + period < now) {
        started_ = true;
        nextStart_ = now;
        return 0;
    }
    nextStart_ += period;
    return nextStart_ > now ? nextStart_ - now : 0;
}

}  // namespace engine
