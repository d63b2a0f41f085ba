#pragma once
// The desktop's window: SDL2, resizable, optionally desktop-fullscreen, with an OpenGL 3.3 core
// context made current through libepoxy. Vsync is asked for; a driver that refuses it (Xvfb,
// some software renderers) leaves the pacing to the frame limiter.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;

namespace engine {

struct WindowOptions {
    std::string title;
    int width = 1280;  // window units
    int height = 720;
    bool fullscreen = false;
    // The id of the application's desktop entry ("com.example.game"): the window's X11 class
    // and Wayland app id, by which the desktop shows the entry's name and icon for it.
    std::string appId;
};

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

class DesktopWindow {
public:
    // Opens the window with a current GL context; null, with the reason in the log, when there
    // is no display or no GL 3.3 core.
    static std::unique_ptr<DesktopWindow> open(const WindowOptions& options);
    // Why no window would be seen: the user asked for no video driver (SDL_VIDEODRIVER), the
    // display that DISPLAY or WAYLAND_DISPLAY names cannot be reached (or neither is set), and
    // there is no console display either, so SDL would draw off screen where nobody sees it.
    // Nothing when a window can be shown, or when a driver was asked for (offscreen on purpose).
    static std::optional<std::string> missingDisplay();
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // The drawable, in pixels (what the renderer draws into; larger than the window on HiDPI).
    PixelSize drawableSize() const;
    // The window, in the units of mouse positions.
    PixelSize windowSize() const;
    std::uint32_t id() const;

    bool fullscreen() const;
    // Desktop fullscreen (the display's own mode, no mode switch); false back to a window.
    void setFullscreen(bool on);
    void resize(int width, int height);

    void swap();
    // Called before each frame is drawn. A software rasterizer behind GLX sizes its back buffer
    // anew only at a swap, so when the drawable's size changed (a resize, fullscreen) this swaps
    // once to let it. While the X window itself is not the size SDL gives (fullscreen with no
    // window manager to carry it out), parts would fall outside the back buffer (an X error that
    // ends the program): showsAreas() is then false and whole frames are swapped.
    void takeSize();
    // Whether showArea() works here: an X11 window on a software rasterizer whose GLX copies a
    // part of the back buffer to the window (the back buffer keeps its picture; no vsync). A GPU
    // swaps whole frames, which cost it little.
    bool showsAreas() const { return showsAreas_; }
    // Shows that part of the back buffer in the window, in GL's pixels from the bottom left.
    void showArea(int x, int y, int width, int height);
    bool vsync() const { return vsync_; }
    // False while minimized or hidden: nothing drawn would be seen.
    bool shown() const;
    // The display's refresh rate in Hz, 0 when unknown.
    int refreshRate() const;
    // The display the window is on (most of it).
    int displayIndex() const;
    // The context's GL version times ten (33 for 3.3).
    int glVersion() const;

private:
    DesktopWindow() = default;
    void close();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool vsync_ = false;
    bool showsAreas_ = false;
    void* display_ = nullptr;  // set where GLX can copy parts of the back buffer
    PixelSize takenSize_;      // the drawable's size when takeSize() last looked
};

}  // namespace engine
