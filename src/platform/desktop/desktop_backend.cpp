#include "platform/desktop/desktop_backend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/desktop/iio_accelerometer.h"
#include "platform/desktop/input_mapper.h"
#include "platform/headless/script.h"

namespace engine {

namespace {

double counterSeconds(Uint64 counter) {
    return double(counter) / double(SDL_GetPerformanceFrequency());
}

bool hasKey(const FrameInput& input, Key key) {
    return std::any_of(input.events.begin(), input.events.end(), [key](const InputEvent& e) {
        return e.type == InputEvent::Type::KeyDown && e.key == key;
    });
}

}  // namespace

struct DesktopBackend::Devices {
    InputMapper mapper;
    bool started = false;
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    std::vector<SDL_Sensor*> sensors;
    std::optional<IioAccelerometer> iio;
    bool panelPortrait = false;

    Devices() {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0) {
            Log::info(std::string("desktop: no gamepads or motion sensors (") + SDL_GetError() +
                      ")");
            return;
        }
        started = true;
        for (int i = 0; i < SDL_NumSensors(); ++i) {
            if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) {
                continue;
            }
            if (SDL_Sensor* sensor = SDL_SensorOpen(i)) {
                sensors.push_back(sensor);
                Log::info(std::string("desktop: accelerometer ") + SDL_SensorGetName(sensor));
            }
        }
        if (sensors.empty()) {
            findIio();
        }
    }

    void findIio() {
        const auto sysfs = IioAccelerometer::sysfsRoot();
        iio = IioAccelerometer::find(sysfs);
        if (iio) {
            panelPortrait = builtInPanelIsPortrait(sysfs);
            Log::info("desktop: accelerometer " + iio->name() + " (industrial I/O)");
        }
    }

    // Gravity's pull along the screen's axes, with the panel turned as SDL says the display is.
    void readIio(int display) {
        if (!iio) {
            return;
        }
        const std::optional<Vector3> pull = iio->read(quarterTurns(display));
        if (!pull) {
            Log::error("desktop: the accelerometer " + iio->name() + " cannot be read any more");
            iio.reset();
        }
        mapper.setIioReading(pull);
    }

    // Clockwise quarter turns of the panel from its natural orientation; SDL names the shape
    // the display has now, so the panel's natural shape tells which turn that is.
    int quarterTurns(int display) const {
        switch (SDL_GetDisplayOrientation(display)) {
            case SDL_ORIENTATION_LANDSCAPE:
                return panelPortrait ? 1 : 0;
            case SDL_ORIENTATION_PORTRAIT:
                return panelPortrait ? 0 : 1;
            case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
                return panelPortrait ? 3 : 2;
            case SDL_ORIENTATION_PORTRAIT_FLIPPED:
                return panelPortrait ? 2 : 3;
            default:
                return 0;
        }
    }

    ~Devices() {
        for (const auto& [id, pad] : pads) {
            SDL_GameControllerClose(pad);
        }
        for (SDL_Sensor* sensor : sensors) {
            SDL_SensorClose(sensor);
        }
        if (started) {
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
        }
    }

    // SDL announces every pad, those present at start included, with a device-added event.
    void handle(const SDL_Event& e) {
        if (e.type == SDL_CONTROLLERDEVICEADDED) {
            openPad(e.cdevice.which);
        }
        mapper.handle(e);
        if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
            closePad(e.cdevice.which);
        }
    }

    void openPad(int deviceIndex) {
        SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
        if (!pad) {
            Log::info(std::string("desktop: cannot open a gamepad (") + SDL_GetError() + ")");
            return;
        }
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (pads.contains(id)) {
            SDL_GameControllerClose(pad);
            return;
        }
        pads[id] = pad;
        const bool tilts = SDL_GameControllerHasSensor(pad, SDL_SENSOR_ACCEL) &&
                           SDL_GameControllerSetSensorEnabled(pad, SDL_SENSOR_ACCEL, SDL_TRUE) == 0;
        const char* name = SDL_GameControllerName(pad);
        Log::info(std::string("desktop: gamepad ") + (name ? name : "without a name") +
                  (tilts ? ", tilting it tilts the game" : ""));
    }

    void closePad(SDL_JoystickID id) {
        const auto it = pads.find(id);
        if (it != pads.end()) {
            SDL_GameControllerClose(it->second);
            pads.erase(it);
        }
    }
};

DesktopBackend::DesktopBackend(Engine& engine) : engine_(engine) {}

std::unique_ptr<DesktopBackend> DesktopBackend::open(Engine& engine, const WindowOptions& options) {
    std::unique_ptr<DesktopBackend> backend(new DesktopBackend(engine));
    WindowOptions chosen = options;
    chosen.fullscreen = options.fullscreen || settings().getInt(kFullscreenSetting) != 0;
    backend->window_ = DesktopWindow::open(chosen);
    if (!backend->window_) {
        return nullptr;
    }
    backend->devices_ = std::make_unique<Devices>();
    backend->laidOutSize_ = {engine.screenWidth(), engine.screenHeight()};
    backend->followWindowSize();
    return backend;
}

DesktopBackend::~DesktopBackend() {
    if (renderer_) {
        engine_.setRenderer(nullptr);
    }
}

void DesktopBackend::setRenderer(RenderSystem* renderer) {
    renderer_ = renderer;
    engine_.setRenderer(renderer);
}

bool DesktopBackend::runFrame() {
    pollEvents();
    followWindowSize();
    followScreenSaver();
    const double elapsed = elapsedSinceLastFrame();
    const FrameInput input = frameInput(elapsed);
    if (recorder_) {
        recorder_->record(input, elapsed);
    }
    // A minimized or hidden window goes on with the game but draws nothing.
    const bool shown = window_->shown();
    engine_.setRenderer(shown ? renderer_ : nullptr);
    // Most of a picture stays from frame to frame, a run's too (the camera moves but does not
    // turn, so the sky stands): where the window can show parts of its picture, it keeps the
    // picture and frames draw and show only what changed.
    if (renderer_) {
        renderer_->keepPicture(window_->showsAreas());
    }
    engine_.runFrame(input, elapsed);
    followTyping();
    if (afterFrame_) {
        afterFrame_();
    }
    // A frame that showed nothing new drew nothing: the picture on screen stands.
    const bool presented = shown && (!renderer_ || renderer_->drewLastFrame());
    const std::span<const PixelArea> areas =
        renderer_ ? renderer_->drawnAreas() : std::span<const PixelArea>{};
    // The back buffer holds the whole picture, so between the drawn areas it holds what is
    // shown: one copy round them all costs less than one per area (each is a request the X
    // server answers before the next).
    if (presented && !areas.empty()) {
        PixelArea all;
        for (const PixelArea& area : areas) {
            all = all.united(area);
        }
        window_->showArea(all.x, all.y, all.width, all.height);
    } else if (presented) {
        window_->swap();
    }
    limitFrameRate(presented && areas.empty());
    return !engine_.quitRequested();
}

void DesktopBackend::run() {
    while (runFrame()) {
    }
}

void DesktopBackend::pollEvents() {
    SDL_Event e;
    bool woken = wakingEvent_.has_value();
    if (woken) {
        e = *wakingEvent_;
        wakingEvent_.reset();
    }
    while (woken || SDL_PollEvent(&e)) {
        woken = false;
        if (renderer_ && e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
             e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
             e.window.event == SDL_WINDOWEVENT_SHOWN ||
             e.window.event == SDL_WINDOWEVENT_RESTORED)) {
            renderer_->redrawNextFrame();
        }
        devices_->handle(e);
    }
}

void DesktopBackend::followWindowSize() {
    window_->takeSize();
    const PixelSize pixels = window_->drawableSize();
    const PixelSize units = window_->windowSize();
    devices_->mapper.setSizes(units.width, units.height, pixels.width, pixels.height);
    if (pixels.width != engine_.screenWidth() || pixels.height != engine_.screenHeight()) {
        engine_.setScreenSize(pixels.width, pixels.height);
    }
    if (onResize_ && pixels != laidOutSize_) {
        laidOutSize_ = pixels;
        onResize_(pixels.width, pixels.height);
    }
}

void DesktopBackend::followScreenSaver() {
    const bool off = engine_.screenNeverSleeps();
    if (screenSaverOff_ == off) {
        return;
    }
    if (off) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
    screenSaverOff_ = off;
}

double DesktopBackend::elapsedSinceLastFrame() {
    const Uint64 now = SDL_GetPerformanceCounter();
    const int fps = engine_.targetFrameRate();
    const double elapsed =
        lastCounter_ ? counterSeconds(now - *lastCounter_) : 1.0 / (fps > 0 ? fps : 60);
    lastCounter_ = now;
    // Within what a script takes, so that a recording replays: a longer stall (a debugger, a
    // dragged window) counts as one second, as the engine would cap it anyway.
    return std::clamp(elapsed, kMinFrameTime, kMaxFrameTime);
}

FrameInput DesktopBackend::frameInput(double elapsed) {
    devices_->readIio(window_->displayIndex());
    FrameInput live = devices_->mapper.frame(elapsed);
    live.touchScreen = SDL_GetNumTouchDevices() > 0;
    bool toggleFullscreen = hasKey(live, Key::F11);
    if (inputSource_) {
        FrameInput scripted = inputSource_(engine_.unscaledTime() + elapsed);
        scripted.quit = scripted.quit || live.quit;
        // A script plays on this machine: the hints show its controls.
        scripted.touchScreen = live.touchScreen;
        scripted.accelerometer = live.accelerometer;
        toggleFullscreen = toggleFullscreen || hasKey(scripted, Key::F11);
        live = std::move(scripted);
    }
    if (toggleFullscreen) {
        const bool on = !window_->fullscreen();
        window_->setFullscreen(on);
        settings().setInt(kFullscreenSetting, on ? 1 : 0);
    }
    return live;
}

// Text input is on only while a field takes it (for the next frame's events), so the desktop's
// input method composes only then.
void DesktopBackend::followTyping() {
    const bool typing = engine_.typing();
    devices_->mapper.setTyping(typing);
    if (typing == (SDL_IsTextInputActive() == SDL_TRUE)) {
        return;
    }
    if (typing) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

namespace {

bool onlyPointerMotionQueued() {
    SDL_PumpEvents();
    std::array<SDL_Event, 32> queued{};
    const int n = SDL_PeepEvents(queued.data(), static_cast<int>(queued.size()), SDL_PEEKEVENT,
                                 SDL_FIRSTEVENT, SDL_LASTEVENT);
    return std::all_of(queued.begin(), queued.begin() + std::max(n, 0),
                       [](const SDL_Event& e) { return e.type == SDL_MOUSEMOTION; });
}

}  // namespace

void DesktopBackend::limitFrameRate(bool swapped) {
    const int fps = engine_.frameRateNow();
    // Vsync at a refresh rate no higher than the target already paces the frames it presents.
    const int refresh = window_->refreshRate();
    const bool vsyncPaces = swapped && window_->vsync() && refresh > 0 && refresh <= fps + 1;
    const double wait =
        limiter_.waitAfterFrame(counterSeconds(SDL_GetPerformanceCounter()), vsyncPaces ? 0 : fps);
    if (wait <= 0) {
        return;
    }
    // Waiting for an event rather than sleeping: a press or a key is taken the moment it comes,
    // however slow the frames. Pointer motion waits for the frame's slot, or a fast mouse would
    // set the frame rate.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait);
    const int milliseconds = static_cast<int>(std::ceil(wait * 1000));
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, milliseconds) == 1) {
        // Taken off the queue (waiting without taking would leave SDL's end-of-poll mark before
        // later events): the next frame handles it first.
        wakingEvent_ = e;
        if (e.type == SDL_MOUSEMOTION && onlyPointerMotionQueued()) {
            std::this_thread::sleep_until(deadline);
        }
    }
}

}  // namespace engine
