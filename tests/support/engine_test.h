#pragma once
// A test starts from a clean process: class-wide fields at their start values, an empty
// in-memory settings store, a quiet captured log, a fixed random seed, and a fresh engine.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/settings.h"
#include "platform/core/statics.h"

namespace testing_support {

struct CleanProcess {
    CleanProcess() {
        engine::Statics::resetAll();
        engine::Log::setQuiet(true);
        engine::Log::clear();
        engine::settings().openInMemory();
        engine::Random::seed(1);
    }
};

}  // namespace testing_support

// The clean process and its engine with the frame helpers. A test that plays several runs
// makes one of these per run.
class EngineHarness : private testing_support::CleanProcess {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    engine::Engine engine;

    void frame(const engine::FrameInput& input = {}, double dt = kFrame) {
        engine.runFrame(input, dt);
    }
    void frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i) {
            engine.runFrame({}, dt);
        }
    }
    // Runs frames until this much unscaled time has passed.
    void runFor(double seconds, double dt = kFrame) {
        const double end = engine.unscaledTime() + seconds - 1e-9;
        while (engine.unscaledTime() < end) {
            engine.runFrame({}, dt);
        }
    }
    static engine::FrameInput key(engine::Key k) {
        engine::FrameInput in;
        in.events.push_back({engine::InputEvent::Type::KeyDown, {0, 0}, k});
        return in;
    }
};

class EngineTest : public ::testing::Test, public EngineHarness {};
