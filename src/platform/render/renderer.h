#pragma once
// The renderer: each frame the 3D scene from the active camera, then the retained UI and the
// GUI's draw list on top; the backend shows the frame. Screenshots draw the same picture
// offscreen at a multiple of the screen's resolution and save it as a PNG.
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/core/systems.h"
#include "platform/render/image.h"

namespace engine {

class DrawList;
class Engine;
class FontLibrary;

class Renderer : public RenderSystem {
public:
    // Needs a current OpenGL 3.3 core context, which must outlive the renderer.
    explicit Renderer(Engine& engine);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // False when the shaders could not be built (logged); frames then draw nothing.
    bool ok() const;

    // The GUI's list for the frame and the fonts its glyphs come from; either may be null.
    void setGui(const DrawList* drawList, FontLibrary* fonts);

    // Draws the scene and the GUI's last list offscreen at superSize times the screen's width
    // and height and saves it as a PNG; false (and a log line) when that fails.
    bool capture(const std::filesystem::path& path, int superSize);
    // Makes capture() the engine's screen capture, until this renderer goes.
    void installScreenCapture();
    // Draws the current scene and the GUI's last list offscreen and returns the picture.
    Image renderImage(int superSize = 1);
    // The window's framebuffer as the last frame left it.
    Image readScreen() const;

    // In a window: a frame whose picture is the one already on screen (to a pixel) is not drawn
    // again, and drewLastFrame() tells the backend that there is nothing to present. Off by
    // default, for targets that lose their picture when a frame draws nothing.
    void setSkipUnchangedFrames(bool skip);
    // The next frame is drawn whatever it shows (the window was exposed or resized).
    void redrawNextFrame() override;

    // With unchanged frames skipped: while the picture is kept, a frame draws only where its
    // picture changed (meshes that moved, came or went, things of the 2D layers that changed),
    // the rest stays as the last frame left it.
    void keepPicture(bool keep) override;
    std::span<const PixelArea> drawnAreas() const override;

    void beginFrame() override;
    void endFrame() override;
    bool drewLastFrame() const override;

    // Meshes drawn by the last scene pass (after culling).
    std::size_t meshesDrawn() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
