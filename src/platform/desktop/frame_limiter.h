#pragma once
// Paces frames to a target rate: frame starts are kept on a fixed schedule (no drift from
// rounding the waits), and a frame that ran over its slot is followed at once and starts the
// schedule anew, rather than a burst of short frames racing to catch up.
namespace engine {

class FrameLimiter {
public:
    // Seconds to wait before the next frame, asked when a frame is done at `now` (seconds on a
    // steady clock); a rate of 0 or less means no limit.
    double waitAfterFrame(double now, int framesPerSecond);

private:
    double nextStart_ = 0;
    bool started_ = false;
};

}  // namespace engine
