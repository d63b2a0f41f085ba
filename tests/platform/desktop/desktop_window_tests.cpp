// A real window on Mesa's software renderer through SDL's offscreen driver (no X server).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/core/log.h"
#include "platform/desktop/desktop_backend.h"
#include "platform/headless/script.h"
#include "support/engine_test.h"
#include "support/watchdog.h"

using namespace engine;

namespace {

// The process keeps SDL's GL library (and so Mesa's driver) loaded to its end: the driver leaves
// allocations behind when it is unloaded with the last window, and the leak checker could then
// no longer trace them to it.
class KeepVideoLoaded : public ::testing::Environment {
public:
    void SetUp() override {
        // SDL reads the driver name when video starts, so this comes first and replaces any value
        // from outside. The thread count for Mesa's software renderer is only a default: the last
        // argument 0 keeps a value that is already set.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("LP_NUM_THREADS", "0", 0);
        // SDL counts the users of its video subsystem. This extra one is never given back, so
        // closing a test's window does not shut video down.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
    }
};
// The registration has to happen before the tests run, which initialising a namespace-scope
// constant ensures. GoogleTest owns the object and deletes it.
const auto* const keepVideoLoaded = ::testing::AddGlobalTestEnvironment(new KeepVideoLoaded);

WindowOptions testWindow(int width, int height, bool fullscreen = false) {
    WindowOptions options;
    options.title = "desktop test";
    options.width = width;
    options.height = height;
    options.fullscreen = fullscreen;
    return options;
}

// Begin and end are counted apart, so a frame that was begun but not finished can be told from a
// complete one.
struct CountingRenderer : RenderSystem {
    int begun = 0;
    int ended = 0;
    void beginFrame() override { ++begun; }
    void endFrame() override { ++ended; }
};

// A base of its own, so the watchdog starts before the engine exists and ends after it is gone.
struct Watched {
    testing_support::Watchdog watchdog{std::chrono::seconds(30), "the desktop window test"};
};

// Bases are built in the order written and members after them, and destruction goes the other way:
// the backend closes first, then the engine it was opened on, then the watchdog.
class DesktopWindowTest : private Watched, public EngineTest {
protected:
    std::unique_ptr<DesktopBackend> backend;

    void SetUp() override {
        engine.setScreenSize(640, 360);  // the app lays out for the size it asks for
        backend = DesktopBackend::open(engine, testWindow(640, 360));
        ASSERT_TRUE(backend) << (Log::lines().empty() ? "" : Log::lines().back().text);
    }

    // Addresses the event to this test's window. It only waits in SDL's queue until the next
    // runFrame() handles it. SDL_PushEvent returns 1 when the event was queued and 0 when a filter
    // dropped it.
    void push(SDL_Event e) {
        e.window.windowID = backend->window().id();
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void pushKey(SDL_Keycode key, Uint16 modifiers = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = modifiers;
        e.key.windowID = backend->window().id();
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void pushClose() {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        push(e);
    }
};

TEST_F(DesktopWindowTest, RunsFramesOnACoreContextFollowsResizeAndCloses) {
    EXPECT_GE(backend->window().glVersion(), 33);
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_EQ(engine.screenWidth(), 640);
    EXPECT_EQ(engine.screenHeight(), 360);

    CountingRenderer renderer;
    backend->setRenderer(&renderer);
    std::vector<PixelSize> resizes;
    backend->setResizeHandler([&](int w, int h) { resizes.push_back({w, h}); });
    std::ostringstream recorded;
    ScriptRecorder recorder(recorded, [](Vector2 p) { return p; });
    backend->setRecorder(&recorder);

    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(backend->runFrame());
    }
    EXPECT_EQ(engine.frameCount(), 3);
    EXPECT_EQ(renderer.ended, 3);
    EXPECT_GT(engine.unscaledTime(), 0);
    // The window opened at the size the engine already had, so there is no change to report.
    EXPECT_TRUE(resizes.empty());

    // The new size reaches the engine and the handler through the next frame.
    backend->window().resize(800, 600);
    EXPECT_TRUE(backend->runFrame());
    EXPECT_EQ(engine.screenWidth(), 800);
    EXPECT_EQ(engine.screenHeight(), 600);
    EXPECT_EQ(resizes, (std::vector<PixelSize>{{800, 600}}));

    pushClose();
    EXPECT_FALSE(backend->runFrame()) << "the close button ends the loop";
    EXPECT_TRUE(engine.quitRequested());

    // The recording has to be finished before it is parsed, since the script's end time is
    // compared with the engine's clock.
    recorder.finish();
    const auto script = parseScript(recorded.str());
    ASSERT_TRUE(std::holds_alternative<Script>(script)) << recorded.str();
    const Script& s = std::get<Script>(script);
    ASSERT_FALSE(s.events.empty());
    EXPECT_EQ(s.events.back().type, ScriptEvent::Type::Quit);
    EXPECT_DOUBLE_EQ(*s.until, engine.unscaledTime()) << "the session's real length";

    backend.reset();
    // Runs the engine directly, without a backend. Three frames, one after the resize and the one
    // that handled the close make five, so the closing frame was still drawn and this one must add
    // nothing.
    engine.runFrame({}, kFrame);
    EXPECT_EQ(renderer.ended, 5) << "a closed backend leaves no renderer behind";
}

// The game goes on behind a hidden window, but nothing is drawn for it until it shows again.
TEST_F(DesktopWindowTest, AHiddenWindowDrawsNothing) {
    CountingRenderer renderer;
    backend->setRenderer(&renderer);
    EXPECT_TRUE(backend->runFrame());
    SDL_HideWindow(SDL_GetWindowFromID(backend->window().id()));
    EXPECT_TRUE(backend->runFrame());
    EXPECT_TRUE(backend->runFrame());
    // All three frames advance the engine, but only the first, before the window was hidden,
    // reached the renderer.
    EXPECT_EQ(engine.frameCount(), 3);
    EXPECT_EQ(renderer.begun, 1);
    SDL_ShowWindow(SDL_GetWindowFromID(backend->window().id()));
    EXPECT_TRUE(backend->runFrame());
    EXPECT_EQ(renderer.begun, 2);
    EXPECT_EQ(renderer.ended, 2);
}

// F11 and Alt+Enter switch; the window opens the next time the way it was left.
TEST_F(DesktopWindowTest, FullscreenKeysToggleAndTheChoiceIsKeptForTheNextStart) {
    // No modifier stands for the F11 pass and left Alt for the Enter pass. Each pass ends in a
    // window, so the second starts from the same state as the first.
    for (const Uint16 modifiers : {Uint16(0), Uint16(KMOD_LALT)}) {
        const SDL_Keycode key = modifiers ? SDLK_RETURN : SDLK_F11;
        SCOPED_TRACE(modifiers ? "Alt+Enter" : "F11");
        pushKey(key, modifiers);
        backend->runFrame();
        EXPECT_TRUE(backend->window().fullscreen());
        // The key has already switched the window; the sizes are compared after one more frame,
        // when the engine has taken over the new one.
        backend->runFrame();
        const PixelSize full = backend->window().drawableSize();
        EXPECT_NE(full, (PixelSize{640, 360}));
        EXPECT_EQ(engine.screenWidth(), full.width);
        EXPECT_EQ(engine.screenHeight(), full.height);

        // Closes the old window before the new one opens. Assignment alone would open the second
        // while the first still exists, because the right side is evaluated first.
        backend.reset();
        // The options ask for a window, so opening fullscreen can only come from the choice that
        // was kept.
        backend = DesktopBackend::open(engine, testWindow(640, 360));
        ASSERT_TRUE(backend);
        EXPECT_TRUE(backend->window().fullscreen()) << "left fullscreen, opens fullscreen";

        pushKey(key, modifiers);
        backend->runFrame();
        EXPECT_FALSE(backend->window().fullscreen());
        backend.reset();
        backend = DesktopBackend::open(engine, testWindow(640, 360));
        ASSERT_TRUE(backend);
        EXPECT_FALSE(backend->window().fullscreen()) << "left in a window, opens in a window";
    }
}

TEST_F(DesktopWindowTest, WindowOpenedAtAnotherSizeIsReportedOnTheFirstFrame) {
    backend.reset();
    engine.setScreenSize(1280, 720);  // what the app laid out for
    // Fullscreen takes the size of the display, not the requested 1280 by 720, which gives the
    // difference this test needs.
    backend = DesktopBackend::open(engine, testWindow(1280, 720, true));
    ASSERT_TRUE(backend);
    const PixelSize full = backend->window().drawableSize();
    ASSERT_NE(full, (PixelSize{1280, 720}));
    EXPECT_EQ(engine.screenWidth(), full.width) << "the engine has the real size at once";

    std::vector<PixelSize> resizes;
    // The handler is set after the window opened, yet it must still hear of the real size. The
    // second frame shows that the report is not repeated.
    backend->setResizeHandler([&](int w, int h) { resizes.push_back({w, h}); });
    backend->runFrame();
    backend->runFrame();
    EXPECT_EQ(resizes, std::vector<PixelSize>{full}) << "the layout hears of it once";
}

TEST_F(DesktopWindowTest, ScreenSaverFollowsTheEngine) {
    engine.setScreenNeverSleeps(true);
    // The engine only holds the wish; the backend passes it on to SDL during a frame.
    backend->runFrame();
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    engine.setScreenNeverSleeps(false);
    backend->runFrame();
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

TEST_F(DesktopWindowTest, ScriptedInputReplacesThePlayerButTheCloseButtonStillQuits) {
    std::vector<double> frameEnds;
    backend->setInputSource([&](double frameEnd) {
        frameEnds.push_back(frameEnd);
        FrameInput in;
        // Two touches cannot come from the Escape key pushed below, so they show that the frame
        // used the scripted input.
        in.touchCount = 2;
        return in;
    });
    pushKey(SDLK_ESCAPE);
    EXPECT_TRUE(backend->runFrame());
    EXPECT_EQ(engine.input().touchCount, 2);
    EXPECT_TRUE(engine.input().events.empty()) << "the player's keys are not the script's";
    // The source is given the time at which the frame ends, which is the engine's clock once the
    // frame has run.
    EXPECT_DOUBLE_EQ(frameEnds.back(), engine.unscaledTime());

    // The input source is still set here, so the close request has to reach the engine by another
    // way than the scripted input.
    pushClose();
    EXPECT_FALSE(backend->runFrame());
}

}  // namespace
