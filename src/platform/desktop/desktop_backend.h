#pragma once
// The desktop backend's frame loop around the engine: each frame polls SDL's events, maps them
// to the frame's input, times the frame with SDL's performance counter, runs the engine frame,
// swaps, and sleeps to the engine's target frame rate. Around that it follows the window's
// size (into the engine's screen size, with a callback so the app can lay out anew), toggles
// fullscreen on F11 or Alt+Enter, lets the screen sleep or not as the engine asks, and opens
// gamepads and accelerometers as they come.
//
// Lifetimes: the backend lives inside the engine's lifetime. The GL context is current once
// open() returns, so that is when to construct a renderer; hand it over with setRenderer() and
// destroy it before the backend, after setRenderer(nullptr).
#include <SDL2/SDL_events.h>

#include <functional>
#include <memory>
#include <optional>

#include "platform/core/engine.h"
#include "platform/desktop/desktop_window.h"
#include "platform/desktop/frame_limiter.h"
#include "platform/headless/script_recorder.h"

namespace engine {

class DesktopBackend {
public:
    // Input from elsewhere (a script): the input of the frame that ends at this unscaled time.
    using InputSource = std::function<FrameInput(double frameEnd)>;

    // Opens the window and the input devices and sizes the engine's screen to the drawable;
    // null, with the reason in the log, when no window can be had.
    // The window starts fullscreen when the options say so or when it was left fullscreen: each
    // switch is kept in the stored settings under kFullscreenSetting.
    static std::unique_ptr<DesktopBackend> open(Engine& engine, const WindowOptions& options);
    static constexpr const char* kFullscreenSetting = "window.fullscreen";
    ~DesktopBackend();
    DesktopBackend(const DesktopBackend&) = delete;
    DesktopBackend& operator=(const DesktopBackend&) = delete;

    DesktopWindow& window() { return *window_; }

    // Installs the renderer into the engine (null takes it out).
    void setRenderer(RenderSystem* renderer);
    // Every frame's input and time also go to this recorder (null stops that).
    void setRecorder(ScriptRecorder* recorder) { recorder_ = recorder; }
    // Called with the drawable's size in pixels whenever it differs from the size the app last
    // laid out for (at first the engine's screen size before open(), so a window that opened at
    // another size, fullscreen say, is reported on the first frame).
    void setResizeHandler(std::function<void(int, int)> onResize) {
        onResize_ = std::move(onResize);
    }
    // Called after every engine frame, before the swap.
    void setFrameHandler(std::function<void()> afterFrame) { afterFrame_ = std::move(afterFrame); }
    // The frames' input comes from here instead of the player (the window's close button still
    // quits); an empty function gives the player back.
    void setInputSource(InputSource source) { inputSource_ = std::move(source); }

    // One whole frame; false once the engine has been asked to quit.
    bool runFrame();
    // Frames until the engine is asked to quit.
    void run();

private:
    // The input mapping and the open gamepads and sensors (SDL's types stay out of this header).
    struct Devices;

    explicit DesktopBackend(Engine& engine);

    Engine& engine_;
    std::unique_ptr<DesktopWindow> window_;
    std::unique_ptr<Devices> devices_;
    FrameLimiter limiter_;
    RenderSystem* renderer_ = nullptr;
    ScriptRecorder* recorder_ = nullptr;
    std::function<void(int, int)> onResize_;
    std::function<void()> afterFrame_;
    InputSource inputSource_;

    PixelSize laidOutSize_;
    std::optional<bool> screenSaverOff_;
    std::optional<unsigned long long> lastCounter_;

    double elapsedSinceLastFrame();
    void pollEvents();
    void followWindowSize();
    void followScreenSaver();
    void followTyping();
    FrameInput frameInput(double elapsed);
    // Waits out the rest of the frame's slot; a swap with vsync may have waited already.
    void limitFrameRate(bool swapped);
    // The event that ended the wait for the next frame, handled first in the next frame.
    std::optional<SDL_Event> wakingEvent_;
};

}  // namespace engine
