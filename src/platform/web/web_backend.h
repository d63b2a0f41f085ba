#pragma once
// The browser backend's frame loop around the engine: a canvas filling the page with a WebGL 2
// context (SDL over emscripten), one engine frame per animation frame of the browser (fewer when
// the game asks for a lower frame rate), SDL's touches, mouse, keys and gamepads mapped as on the
// desktop, the device's motion as the accelerometer, and the page's visibility as the app's
// background. After a frame that changed the saved data the files are written to IndexedDB.
//
// Lifetimes: the browser's main loop never returns to main(), so the backend and everything it
// drives live on the heap for the page's life.
#include <functional>
#include <memory>
#include <optional>

#include "platform/core/engine.h"
#include "platform/desktop/input_mapper.h"

struct SDL_Window;
struct _SDL_GameController;

namespace engine {

class WebBackend {
public:
    // Opens the canvas's window and its WebGL 2 context and sizes the engine's screen to it;
    // null, with the reason in the log, when the browser has no WebGL 2.
    static std::unique_ptr<WebBackend> open(Engine& engine);
    ~WebBackend();
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    void setRenderer(RenderSystem* renderer);
    // Called with the drawable's size in pixels whenever it differs from the last laid out.
    void setResizeHandler(std::function<void(int, int)> onResize) {
        onResize_ = std::move(onResize);
    }
    // Called after every engine frame.
    void setFrameHandler(std::function<void()> afterFrame) { afterFrame_ = std::move(afterFrame); }

    // Hands the frames to the browser's animation frames; does not return.
    [[noreturn]] void run();

    // For the measurements: the game's next `count` frames at once, 1/60 s each with the input as
    // it stands and nothing drawn, as the native benchmark runs its headless frames back to back;
    // returns the milliseconds they took.
    double framesBackToBack(int count);

private:
    // Passes the frame's drawing on to the renderer and keeps the time it took, which the
    // measurements tell apart from the game's own work.
    class TimedRenderer : public RenderSystem {
    public:
        RenderSystem* renderer = nullptr;
        double seconds = 0;
        void beginFrame() override;
        void endFrame() override;
    };

    explicit WebBackend(Engine& engine);

    Engine& engine_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    InputMapper mapper_;
    std::vector<_SDL_GameController*> pads_;
    std::function<void(int, int)> onResize_;
    std::function<void()> afterFrame_;
    int laidOutWidth_ = 0;
    int laidOutHeight_ = 0;
    std::optional<double> lastFrame_;
    std::optional<bool> screenOn_;
    int savedChanges_ = 0;
    TimedRenderer timed_;

    static void animationFrame(void* backend);
    static void visibilityChanged(bool hidden, void* backend);
    void frame(double now);
    void pollEvents();
    void followCanvasSize();
    void saveWhenChanged(bool wentToBackground);
};

}  // namespace engine
