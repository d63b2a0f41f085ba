// CPU time and heap allocations per simulated frame of the headless game during a run. The
// allocations are counted at malloc, so those of the C libraries (Bullet, ICU, FreeType) count.
//
//   ./build/bench/game_bench
//
// The character walks all the time while an automatic player tilts against his lean, so the run
// lasts; when he falls anyway the scene is reloaded into a new run outside the measurement.
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <chrono>
#include <ctime>
#include <ostream>
#include <streambuf>
#include <thread>

#include "app/trace.h"
#include "game/GameManager.h"
#include "platform/audio/audio_device.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/core/statics.h"
#include "platform/gui/gui.h"
#include "platform/physics/physics_world.h"
#include "platform/services/url_opener.h"
#include "scenes/Cenas.h"
#include "support/allocation_counter.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Frames in which the track catches up with a walker carried 10 km. Every carried run waits as
// long, so runs carried different distances are measured from the same moment of their run: the
// wind grows with the run's time, and a run measured later would show its stronger wind as a cost
// of the distance.
constexpr int kCatchUpFrames = 60 + static_cast<int>(10000 / GameManager::kComprimentoDaPeca);

class HeadlessGame {
public:
    // Unseen, as a headless run is, the GUI decides everything and draws nothing.
    explicit HeadlessGame(float distance = 0, bool seen = true) {
        engine::Log::setQuiet(true);
        engine::UrlOpener::setRecordOnly(true);
        engine::Statics::resetAll();
        // As a headless run: nobody hears it.
        engine::AudioDevice::useNoDevice();
        engine::settings().openInMemory();
        engine_.setPhysics(std::make_unique<engine::PhysicsWorld>());
        gui_.setDrawing(seen);
        engine_.setGui(&gui_);
        RegistrarCenas();
        NewRun(distance);
    }

    // A fresh game scene that starts its run at once, played until the run is under way; with a
    // distance, the walker is carried that far along the line and the track catches up with him.
    void NewRun(float distance = 0) {
        GameManager::replay = true;
        engine_.loadScene(CENA_JOGO);
        for (int i = 0; i < 240; ++i) {
            Frame();
        }
        if (distance <= 0) {
            return;
        }
        engine::Object& walker = GameManager::GetInstance()->playerStatus->object();
        walker.translate({0, 0, distance});
        for (int i = 0; i < kCatchUpFrames; ++i) {
            Frame();
        }
    }

    bool Fallen() const {
        const GameManager* gm = GameManager::GetInstance();
        return gm && gm->fimDeJogo;
    }

    void Frame() {
        engine::FrameInput in;
        in.touchCount = 1;
        if (const GameManager* gm = GameManager::GetInstance(); gm && gm->playerStatus) {
            in.acceleration.x = -gm->playerStatus->equilibrio / 60.0f;
        }
        engine_.runFrame(in, kFrame);
    }

    const engine::Engine& Engine() const { return engine_; }

private:
    engine::Engine engine_;
    engine::Gui gui_;
};

// Argument: how far along the line the walker is carried at the start of each run, in metres;
// 10,000 against 10 shows what a long run costs on top (the world shifts back under him).
void RunFrame(benchmark::State& state) {
    const auto distance = static_cast<float>(state.range(0));
    HeadlessGame game(distance);
    long frames = 0;
    long allocations = 0;
    long steadyFrames = 0;
    long steadyAllocations = 0;
    long runs = 1;
    for (auto _ : state) {
        if (game.Fallen()) {
            state.PauseTiming();
            game.NewRun(distance);
            ++runs;
            state.ResumeTiming();
        }
        const long before = testing_support::allocations();
        // Under `valgrind --tool=callgrind --collect-atstart=no` only the measured frames count.
        CALLGRIND_TOGGLE_COLLECT;
        game.Frame();
        CALLGRIND_TOGGLE_COLLECT;
        const long made = testing_support::allocations() - before;
        allocations += made;
        ++frames;
        // The frame in which a run ends builds the score screen; every other one is steady.
        if (!game.Fallen()) {
            steadyAllocations += made;
            ++steadyFrames;
        }
    }
    const auto perFrame = [](long count, long of) {
        return benchmark::Counter(static_cast<double>(count) / static_cast<double>(of));
    };
    state.counters["allocs_per_frame"] = perFrame(allocations, frames);
    state.counters["allocs_per_steady_frame"] = perFrame(steadyAllocations, steadyFrames);
    state.counters["runs"] = benchmark::Counter(static_cast<double>(runs));
}
BENCHMARK(RunFrame)
    ->ArgName("m")
    ->Arg(0)
    ->Arg(10)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

// A run frame as a game at 60 frames per second meets it: after the rest of a frame's period,
// which leaves the processor's caches and clock cold (the browser's frames come this way, with
// its drawing in between). Wall time of the frame alone.
void RunFrameAt60Hz(benchmark::State& state) {
    HeadlessGame game;
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (game.Fallen()) {
            game.NewRun();
            next = std::chrono::steady_clock::now();
        }
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
        const auto start = std::chrono::steady_clock::now();
        game.Frame();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(RunFrameAt60Hz)->UseManualTime()->Iterations(600)->Unit(benchmark::kMicrosecond);

// The same 20,000 frames (five and a half minutes) of a run near the start and 10 km out, for a
// like-for-like comparison (RunFrame's iteration counts differ between its arguments): CPU time
// here, instructions under `valgrind --tool=callgrind --collect-atstart=no`. Drawn (seen:1) or
// unseen as a headless run (seen:0, the hour of play's frames).
void LongRun(benchmark::State& state) {
    const auto distance = static_cast<float>(state.range(0));
    const bool seen = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        HeadlessGame game(distance, seen);
        state.ResumeTiming();
        for (int frame = 0; frame < 20000; ++frame) {
            if (game.Fallen()) {
                state.PauseTiming();
                game.NewRun(distance);
                state.ResumeTiming();
            }
            CALLGRIND_TOGGLE_COLLECT;
            game.Frame();
            CALLGRIND_TOGGLE_COLLECT;
        }
    }
}
BENCHMARK(LongRun)
    ->ArgNames({"m", "seen"})
    ->Args({10, 1})
    ->Args({10000, 1})
    ->Args({10, 0})
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

// Takes what a stream is given and keeps only its size.
class CountingBuffer : public std::streambuf {
public:
    size_t bytes = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize count) override {
        bytes += static_cast<size_t>(count);
        return count;
    }
    int_type overflow(int_type c) override {
        ++bytes;
        return traits_type::not_eof(c);
    }
};

// An hour of play, 216,000 frames at 60 per second, with the trace line of every frame written
// or not (trace:1 or 0, written as a headless run writes it, to a stream that keeps nothing),
// unseen as a headless run or drawn as in a window (seen:1, the drawing's CPU side only); a fall
// starts the next run, as a player's replays would. Whole-process CPU time, so nothing the game
// does on other threads escapes.
void HourOfPlay(benchmark::State& state) {
    const bool traced = state.range(0) != 0;
    const bool seen = state.range(1) != 0;
    CountingBuffer traceBytes;
    std::ostream traceOut(&traceBytes);
    double gameThread = 0;
    long runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        HeadlessGame game(0, seen);
        TraceWriter trace(traceOut);
        state.ResumeTiming();
        const double start = threadSeconds();
        for (int frame = 0; frame < 216000; ++frame) {
            if (game.Fallen()) {
                game.NewRun();
                ++runs;
            }
            game.Frame();
            if (traced) {
                trace.Write(game.Engine());
            }
        }
        trace.Flush();
        gameThread += threadSeconds() - start;
        ++runs;
    }
    state.counters["trace_MB"] = benchmark::Counter(static_cast<double>(traceBytes.bytes) / 1e6);
    // The game's own thread, against the whole process's time the benchmark reports.
    state.counters["game_thread_s"] = benchmark::Counter(gameThread);
    state.counters["runs"] = benchmark::Counter(static_cast<double>(runs));
}
BENCHMARK(HourOfPlay)
    ->ArgNames({"trace", "seen"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Iterations(1)
    ->Repetitions(3)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
