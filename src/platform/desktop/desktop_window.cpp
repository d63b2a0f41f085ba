#include "platform/desktop/desktop_window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <epoxy/gl.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <epoxy/glx.h>
#endif

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/core/log.h"

namespace engine {

namespace {

bool startVideo() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::error(std::string("desktop: no display to open a window on (") + SDL_GetError() + ")");
        return false;
    }
    return true;
}

void askForCoreContext() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

// Adaptive vsync where the driver has it, else plain vsync, else none.
bool askForVsync() {
    return SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
}

bool isSet(const char* variable) {
    const char* value = SDL_getenv(variable);
    return value && *value;
}

// Mesa's llvmpipe and softpipe, and SwiftShader.
bool softwareRasterizer() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!name) {
        return false;
    }
    const std::string renderer(name);
    for (const char* software : {"llvmpipe", "softpipe", "SwiftShader", "swrast"}) {
        if (renderer.find(software) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The X display of a window whose context SDL made through GLX with GLX_MESA_copy_sub_buffer;
// null elsewhere (Wayland, EGL, other systems).
void* copySubBufferDisplay([[maybe_unused]] SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        glXGetCurrentContext() == nullptr) {
        return nullptr;
    }
    Display* display = info.info.x11.display;
    return epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer")
               ? display
               : nullptr;
#else
    return nullptr;
#endif
}

}  // namespace

std::optional<std::string> DesktopWindow::missingDisplay() {
    if (isSet("SDL_VIDEODRIVER")) {
        return std::nullopt;
    }
    // The window systems the environment names, then a console's KMS/DRM display; beyond them
    // SDL would only draw where nobody sees. Probing just these keeps the other drivers'
    // complaints about their absent servers off the terminal.
    std::string named;
    for (const auto& [variable, driver] :
         {std::pair{"DISPLAY", "x11"}, {"WAYLAND_DISPLAY", "wayland"}}) {
        if (!isSet(variable)) {
            continue;
        }
        if (SDL_VideoInit(driver) == 0) {
            SDL_VideoQuit();
            return std::nullopt;
        }
        named += std::string(named.empty() ? "" : ", ") + variable + "=" + SDL_getenv(variable);
    }
    if (SDL_VideoInit("KMSDRM") == 0) {
        SDL_VideoQuit();
        return std::nullopt;
    }
    return named.empty() ? "neither DISPLAY nor WAYLAND_DISPLAY is set"
                         : "the display cannot be reached: " + named;
}

std::unique_ptr<DesktopWindow> DesktopWindow::open(const WindowOptions& options) {
    // Mesa's software rasterizer spends the least CPU per frame on the drawing thread itself:
    // its helper threads cost more in handing work over than they save at these sizes (and many
    // of them have hung it). Read when the context is made; a value the user set stands.
    setenv("LP_NUM_THREADS", "0", 0);
    // SDL reads these when video starts; a name the user gave stays.
    if (!options.appId.empty()) {
        setenv("SDL_VIDEO_X11_WMCLASS", options.appId.c_str(), 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.appId.c_str(), 0);
    }
    if (!startVideo()) {
        return nullptr;
    }
    std::unique_ptr<DesktopWindow> w(new DesktopWindow());
    askForCoreContext();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    // Multisampling smooths thin edges (the vulture's wings) on a GPU. On a software rasterizer
    // shading every sample tripled the frame (26 frames a second at 1280x720 instead of 60) and
    // its multisampled buffers were 29.5 MB at start, so the window opens hidden without it,
    // and only a GPU's is opened again with 4 samples a pixel (or as it was, where the driver
    // has none). A separate probe window's context cost a software rasterizer 4.3 MB for good.
    const auto create = [&](Uint32 extraFlags, int samples) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        w->window_ =
            SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.width, options.height, flags | extraFlags);
        w->context_ = w->window_ ? SDL_GL_CreateContext(w->window_) : nullptr;
    };
    create(SDL_WINDOW_HIDDEN, 0);
    if (w->context_ && softwareRasterizer()) {
        Log::info(std::string("desktop: ") +
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER)) +
                  " draws on the CPU; no multisampling");
        SDL_ShowWindow(w->window_);
    } else if (w->context_) {
        w->close();
        create(0, 4);
        if (!w->context_) {
            Log::info(std::string("desktop: no window with 4 samples a pixel (") + SDL_GetError() +
                      ")");
            w->close();
            create(0, 0);
        }
    }
    if (!w->window_) {
        Log::error(std::string("desktop: cannot open a window (") + SDL_GetError() + ")");
        return nullptr;
    }
    if (!w->context_) {
        Log::error(std::string("desktop: no OpenGL 3.3 core context (") + SDL_GetError() + ")");
        return nullptr;
    }
    if (epoxy_gl_version() < 33) {
        Log::error("desktop: the driver offers OpenGL " + std::to_string(epoxy_gl_version()) +
                   " (as major x 10 + minor); 3.3 core is needed");
        return nullptr;
    }
    if (softwareRasterizer()) {
        w->display_ = copySubBufferDisplay(w->window_);
        w->showsAreas_ = w->display_ != nullptr;
        if (w->showsAreas_) {
            Log::info("desktop: quiet screens draw and show only what changed");
        }
    }
    w->vsync_ = askForVsync();
    if (!w->vsync_) {
        Log::info("desktop: no vsync here; the frame limiter paces the frames");
    }
    const PixelSize pixels = w->drawableSize();
    Log::info("desktop: window " + std::to_string(pixels.width) + "x" +
              std::to_string(pixels.height) + ", " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", OpenGL " +
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return w;
}

bool DesktopWindow::shown() const {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
}

DesktopWindow::~DesktopWindow() {
    close();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void DesktopWindow::close() {
    if (context_) {
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
}

PixelSize DesktopWindow::drawableSize() const {
    PixelSize s;
    SDL_GL_GetDrawableSize(window_, &s.width, &s.height);
    return s;
}

PixelSize DesktopWindow::windowSize() const {
    PixelSize s;
    SDL_GetWindowSize(window_, &s.width, &s.height);
    return s;
}

std::uint32_t DesktopWindow::id() const {
    return SDL_GetWindowID(window_);
}

bool DesktopWindow::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void DesktopWindow::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::error(std::string("desktop: cannot switch fullscreen (") + SDL_GetError() + ")");
    }
}

void DesktopWindow::resize(int width, int height) {
    SDL_SetWindowSize(window_, width, height);
}

void DesktopWindow::swap() {
    SDL_GL_SwapWindow(window_);
}

void DesktopWindow::takeSize() {
#if defined(SDL_VIDEO_DRIVER_X11)
    const PixelSize size = drawableSize();
    if (!display_ || size == takenSize_) {
        return;
    }
    takenSize_ = size;
    swap();
    Display* display = static_cast<Display*>(display_);
    unsigned width = 0;
    unsigned height = 0;
    glXQueryDrawable(display, glXGetCurrentDrawable(), GLX_WIDTH, &width);
    glXQueryDrawable(display, glXGetCurrentDrawable(), GLX_HEIGHT, &height);
    showsAreas_ = static_cast<int>(width) == size.width && static_cast<int>(height) == size.height;
    if (!showsAreas_) {
        Log::info("desktop: the X window is " + std::to_string(width) + "x" +
                  std::to_string(height) + ", not " + std::to_string(size.width) + "x" +
                  std::to_string(size.height) + "; whole frames are shown");
    }
#endif
}

void DesktopWindow::showArea([[maybe_unused]] int x, [[maybe_unused]] int y,
                             [[maybe_unused]] int width, [[maybe_unused]] int height) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (showsAreas_) {
        glXCopySubBufferMESA(static_cast<Display*>(display_), glXGetCurrentDrawable(), x, y, width,
                             height);
    }
#endif
}

int DesktopWindow::refreshRate() const {
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window_, &mode) != 0) {
        return 0;
    }
    return mode.refresh_rate;
}

int DesktopWindow::displayIndex() const {
    return SDL_GetWindowDisplayIndex(window_);
}

int DesktopWindow::glVersion() const {
    return epoxy_gl_version();
}

}  // namespace engine
