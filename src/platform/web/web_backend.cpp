#include "platform/web/web_backend.h"

#include <SDL.h>
#include <emscripten.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>

#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/web/browser.h"

namespace engine {

namespace {

// A frame that comes this much sooner than the target frame rate's period still runs: animation
// frames arrive with some jitter around the display's refresh.
constexpr double kFrameSlack = 0.002;
// As on the desktop: a stall (a hidden tab) counts as one second, which the engine caps anyway.
constexpr double kLongestFrame = 1.0;

// SQLite counts the rows changed since the connection opened, so two differing readings mean
// something was written in between. Without a database the count is 0.
int changesOfSavedData() {
    sqlite3* db = settings().database();
    return db ? sqlite3_total_changes(db) : 0;
}

}  // namespace

WebBackend::WebBackend(Engine& engine) : engine_(engine) {}

WebBackend::~WebBackend() {
    for (SDL_GameController* pad : pads_) {
        SDL_GameControllerClose(pad);
    }
    if (context_) {
        SDL_GL_DeleteContext(context_);
    }
    if (window_) {
        SDL_DestroyWindow(window_);
    }
}

std::unique_ptr<WebBackend> WebBackend::open(Engine& engine) {
    std::unique_ptr<WebBackend> backend(new WebBackend(engine));
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        Log::error(std::string("web: SDL does not start (") + SDL_GetError() + ")");
        return nullptr;
    }
    // GLES 3.0 is WebGL 2.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // These are CSS pixels. With high DPI allowed the drawable can be larger, say 1200 pixels for
    // a width of 400 at ratio 3, so followCanvasSize() reads both sizes.
    const double cssWidth = EM_ASM_DOUBLE({ return window.innerWidth; });
    const double cssHeight = EM_ASM_DOUBLE({ return window.innerHeight; });
    backend->window_ =
        SDL_CreateWindow("zembra", 0, 0, static_cast<int>(cssWidth), static_cast<int>(cssHeight),
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    // Returning null destroys the half-built backend, whose destructor passes over whatever was
    // not created.
    if (!backend->window_) {
        Log::error(std::string("web: no canvas (") + SDL_GetError() + ")");
        return nullptr;
    }
    backend->context_ = SDL_GL_CreateContext(backend->window_);
    if (!backend->context_) {
        Log::error(std::string("web: the browser offers no WebGL 2 (") + SDL_GetError() + ")");
        return nullptr;
    }
    browser::start();
    browser::onVisibility(&WebBackend::visibilityChanged, backend.get());
    // Sets the baseline, so only rows changed from here on cause a save.
    backend->savedChanges_ = changesOfSavedData();
    backend->followCanvasSize();
    return backend;
}

// The engine gets the timing wrapper, not the renderer itself. The wrapper calls its renderer
// unchecked, so a null one detaches the wrapper too.
void WebBackend::setRenderer(RenderSystem* renderer) {
    timed_.renderer = renderer;
    engine_.setRenderer(renderer ? &timed_ : nullptr);
}

void WebBackend::TimedRenderer::beginFrame() {
    const double start = emscripten_get_now();
    renderer->beginFrame();
    seconds += (emscripten_get_now() - start) / 1000.0;
}

void WebBackend::TimedRenderer::endFrame() {
    const double start = emscripten_get_now();
    renderer->endFrame();
    seconds += (emscripten_get_now() - start) / 1000.0;
}

void WebBackend::run() {
    // A rate of 0 means the browser's own animation frames; the final 1 leaves main() by unwinding
    // its stack, so `this` must not live there.
    emscripten_set_main_loop_arg(&WebBackend::animationFrame, this, 0, 1);
    std::abort();  // the main loop unwinds main(); control never comes back here
}

// Leaves lastFrame_ alone, so the next ordinary frame also counts the time spent here, up to the
// one-second cap.
double WebBackend::framesBackToBack(int count) {
    engine_.setRenderer(nullptr);
    const double start = emscripten_get_now();
    for (int i = 0; i < count; ++i) {
        constexpr double kFrame = 1.0 / 60;
        engine_.runFrame(mapper_.frame(kFrame), kFrame);
    }
    const double took = emscripten_get_now() - start;
    engine_.setRenderer(timed_.renderer ? &timed_ : nullptr);
    return took;
}

void WebBackend::animationFrame(void* backend) {
    auto* self = static_cast<WebBackend*>(backend);
    const double now = emscripten_get_now() / 1000.0;
    const int fps = self->engine_.targetFrameRate();
    // For 30 frames a second the limit is 33.3 - 2 = 31.3 ms: on a 60 Hz display the callback
    // after 16.7 ms is skipped and the one near 33.3 ms runs. Skipping leaves lastFrame_ as it
    // was, so the next frame covers the whole gap.
    if (self->lastFrame_ && fps > 0 && now - *self->lastFrame_ < 1.0 / fps - kFrameSlack) {
        return;
    }
    self->frame(now);
}

// Animation frames stop while the page is hidden: the frame that takes the app to the background
// (the run pauses, the settings are flushed and saved) runs from the browser's event itself.
void WebBackend::visibilityChanged(bool hidden, void* backend) {
    auto* self = static_cast<WebBackend*>(backend);
    if (hidden) {
        self->frame(emscripten_get_now() / 1000.0);
    }
}

void WebBackend::frame(double now) {
    const int fps = engine_.targetFrameRate();
    const double elapsed = lastFrame_ ? std::clamp(now - *lastFrame_, 1e-6, kLongestFrame)
                                      : 1.0 / (fps > 0 ? fps : 60);
    lastFrame_ = now;
    pollEvents();
    followCanvasSize();
    if (screenOn_ != engine_.screenNeverSleeps()) {
        screenOn_ = engine_.screenNeverSleeps();
        browser::keepScreenOn(*screenOn_);
    }
    mapper_.setIioReading(browser::gravityPull());
    const FrameInput input = mapper_.frame(elapsed);
    engine_.runFrame(input, elapsed);
    browser::enterFullscreenIfAsked();
    saveWhenChanged(input.background);
    browser::countFrameWork(emscripten_get_now() / 1000.0 - now, timed_.seconds);
    timed_.seconds = 0;
    // The frame handler (the test hooks' trace line) is no work of the game's: it comes after the
    // frame's work is counted.
    if (afterFrame_) {
        afterFrame_();
    }
}

// One pump and then the queue as it stands: SDL_PollEvent would also stamp a marker event with
// the clock (a call into JavaScript) each frame.
void WebBackend::pollEvents() {
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        if (e.type == SDL_CONTROLLERDEVICEADDED) {
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                pads_.push_back(pad);
                const char* name = SDL_GameControllerName(pad);
                Log::info(std::string("web: gamepad ") + (name ? name : "without a name"));
            }
        }
        mapper_.handle(e);
        if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
            const auto gone = std::find_if(pads_.begin(), pads_.end(), [&](SDL_GameController* p) {
                return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == e.cdevice.which;
            });
            if (gone != pads_.end()) {
                SDL_GameControllerClose(*gone);
                pads_.erase(gone);
            }
        }
    }
}

void WebBackend::followCanvasSize() {
    int windowWidth = 0;
    int windowHeight = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(window_, &pixelWidth, &pixelHeight);
    mapper_.setSizes(windowWidth, windowHeight, pixelWidth, pixelHeight);
    if (pixelWidth != engine_.screenWidth() || pixelHeight != engine_.screenHeight()) {
        engine_.setScreenSize(pixelWidth, pixelHeight);
    }
    // The laid-out size is kept apart from the engine's because the handler can be set after the
    // engine was sized: starting from 0, it still gets its first call.
    if (onResize_ && (pixelWidth != laidOutWidth_ || pixelHeight != laidOutHeight_)) {
        laidOutWidth_ = pixelWidth;
        laidOutHeight_ = pixelHeight;
        onResize_(pixelWidth, pixelHeight);
    }
}

// A tab can be closed at any moment: whatever reached the database is written through at once.
void WebBackend::saveWhenChanged(bool wentToBackground) {
    // Comes before the count is read, so rows the flush writes are saved in this same pass.
    if (wentToBackground) {
        settings().flush();
    }
    const int changes = changesOfSavedData();
    if (changes != savedChanges_) {
        savedChanges_ = changes;
        browser::saveFiles();
    }
}

}  // namespace engine
