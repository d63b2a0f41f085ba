#include "platform/render/renderer.h"

#include <optional>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/changed_areas.h"
#include "platform/render/gl.h"
#include "platform/render/overlay_pass.h"
#include "platform/render/render_target.h"
#include "platform/render/scene_pass.h"
#include "platform/services/screen_capture.h"

namespace engine {

namespace {

// Passes over the scene a kept frame makes at most.
constexpr std::size_t kMostAreas = 16;

// Adds the areas of the pieces that differ between the shown and the new list: all but the
// longest run alike at the start and at the end, in order, so whatever lies under or over a
// changed piece is drawn again with it.
void addChangedPieces(const std::vector<OverlayPass::Piece>& shown,
                      const std::vector<OverlayPass::Piece>& now, std::vector<PixelArea>& areas) {
    std::size_t first = 0;
    while (first < shown.size() && first < now.size() && shown[first].look == now[first].look) {
        ++first;
    }
    std::size_t last = 0;
    while (last < shown.size() - first && last < now.size() - first &&
           shown[shown.size() - 1 - last].look == now[now.size() - 1 - last].look) {
        ++last;
    }
    for (std::size_t i = first; i < shown.size() - last; ++i) {
        areas.push_back(shown[i].area);
    }
    for (std::size_t i = first; i < now.size() - last; ++i) {
        areas.push_back(now[i].area);
    }
}

}  // namespace

struct Renderer::Impl {
    Engine& engine;
    ScenePass scene;
    OverlayPass overlay;
    bool ok = false;
    const DrawList* drawList = nullptr;
    FontLibrary* fonts = nullptr;
    bool capturing = false;
    bool skipUnchanged = false;
    bool drewLast = false;
    bool redraw = true;
    bool keep = false;
    // The back buffer holds the last drawn frame whole (frames since were not swapped).
    bool kept = false;
    std::vector<PixelArea> drawnAreas;
    std::vector<PixelArea> mergeScratch;
    // What is on screen: the scene's picture key and mesh areas, the retained UI and the GUI's
    // list, and the 2D layers' pieces.
    std::vector<double> shownScene;
    std::vector<PixelArea> shownAreas;
    std::vector<OverlayPass::RetainedQuad> shownRetained;
    std::optional<DrawList> shownGui;
    std::vector<OverlayPass::Piece> shownPieces;

    explicit Impl(Engine& e) : engine(e) {}

    Vector2 screen() const { return Vector2(engine.screenWidth(), engine.screenHeight()); }

    void drawScene(int width, int height) { scene.draw(engine, width, height); }

    void drawOverlay(float scale, std::optional<PixelArea> bounds = std::nullopt) {
        overlay.draw(engine, drawList, fonts, screen(), scale, bounds);
    }

    // Compares contents rather than pointers, as the same list may be filled anew. Having no list
    // matches only having had none: an empty list after no list counts as a change.
    bool guiAsShown() const { return drawList ? shownGui && *drawList == *shownGui : !shownGui; }

    void rememberShown(const std::vector<OverlayPass::RetainedQuad>& retained) {
        shownScene = scene.pictureKey();
        shownAreas = scene.meshAreas();
        shownRetained = retained;
        // Assigned, not rebuilt: the kept copies reuse their storage from frame to frame.
        if (!drawList) {
            shownGui.reset();
        } else if (shownGui) {
            *shownGui = *drawList;
        } else {
            shownGui = *drawList;
        }
    }

    // The whole frame into an offscreen target of superSize times the screen.
    std::optional<Image> renderOffscreen(int asked) {
        GLint maxRenderbuffer = 0;
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
        const int superSize = ScreenCapture::fittingSuperSize(
            asked, engine.screenWidth(), engine.screenHeight(), maxRenderbuffer);
        if (superSize < asked) {
            Log::info("render: the picture is made at " + std::to_string(superSize) + "x, not " +
                      std::to_string(asked) + "x, to stay within the driver's and memory's limits");
        }
        const int width = engine.screenWidth() * superSize;
        const int height = engine.screenHeight() * superSize;
        const RenderTarget target(width, height);
        if (!target.ok()) {
            Log::error("render: cannot make an offscreen picture of " + std::to_string(width) +
                       "x" + std::to_string(height));
            return std::nullopt;
        }
        target.bind();
        drawScene(width, height);
        // The overlay is still laid out in screen pixels and only enlarged: at 2x, an 800 x 600
        // screen fills 1600 x 1200 with the same arrangement.
        drawOverlay(static_cast<float>(superSize));
        Image image = RenderTarget::read(width, height);
        // Only after the read, which takes from the bound framebuffer. The viewport is put back as
        // well, since bind() set it to the enlarged size.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, engine.screenWidth(), engine.screenHeight());
        return image;
    }
};

Renderer::Renderer(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
    // If the scene fails, the overlay is not initialised at all; `ok` then stops the frame and
    // capture methods before they use either.
    impl_->ok = impl_->scene.init() && impl_->overlay.init();
    if (!impl_->ok) {
        Log::error("render: the renderer could not start; frames stay empty");
    }
}

Renderer::~Renderer() {
    // The installed backend holds this object's pointer, so it must go first. A renderer that
    // installed none leaves the current backend alone.
    if (impl_->capturing) {
        ScreenCapture::reset();
    }
}

bool Renderer::ok() const {
    return impl_->ok;
}

void Renderer::setGui(const DrawList* drawList, FontLibrary* fonts) {
    impl_->drawList = drawList;
    impl_->fonts = fonts;
}

bool Renderer::capture(const std::filesystem::path& path, int superSize) {
    if (!impl_->ok) {
        Log::error("render: no renderer to capture " + path.string());
        return false;
    }
    bool written = false;
    if (const std::optional<Image> image = impl_->renderOffscreen(superSize)) {
        written = writePng(*image, path);
    }
    // The image's scope ends with the if above, so its pixels are already freed at this point.
    ScreenCapture::releaseFreedMemory();
    return written;
}

void Renderer::installScreenCapture() {
    impl_->capturing = true;
    ScreenCapture::setBackend([this](const std::filesystem::path& path, int superSize) {
        return capture(path, superSize);
    });
}

Image Renderer::renderImage(int superSize) {
    if (!impl_->ok) {
        return {};
    }
    return impl_->renderOffscreen(superSize).value_or(Image{});
}

Image Renderer::readScreen() const {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return RenderTarget::read(impl_->engine.screenWidth(), impl_->engine.screenHeight());
}

void Renderer::setSkipUnchangedFrames(bool skip) {
    impl_->skipUnchanged = skip;
    // Frames drawn without skipping do not update the shown copies, so after a switch they may
    // describe an older picture and cannot be compared with.
    impl_->redraw = true;
}

void Renderer::redrawNextFrame() {
    impl_->redraw = true;
}

void Renderer::keepPicture(bool keep) {
    impl_->keep = keep;
}

std::span<const PixelArea> Renderer::drawnAreas() const {
    return impl_->drawnAreas;
}

bool Renderer::drewLastFrame() const {
    return impl_->drewLast;
}

// The scene is found as it stands before the GUI passes, as always; when unchanged frames are
// skipped it is drawn at the end, once the GUI's list shows whether anything changed at all.
void Renderer::beginFrame() {
    Impl& r = *impl_;
    r.drewLast = false;
    r.drawnAreas.clear();
    const int width = r.engine.screenWidth();
    const int height = r.engine.screenHeight();
    if (!r.ok || width <= 0 || height <= 0) {
        return;
    }
    r.scene.prepare(r.engine, width, height);
    if (!r.skipUnchanged) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        r.scene.render();
    }
}

void Renderer::endFrame() {
    Impl& r = *impl_;
    const int width = r.engine.screenWidth();
    const int height = r.engine.screenHeight();
    if (!r.ok || width <= 0 || height <= 0) {
        return;
    }
    if (!r.skipUnchanged) {
        r.drawOverlay(1);
        r.drewLast = true;
        return;
    }
    r.scene.describe(width, height, r.keep);
    const auto& retained = r.overlay.retained(r.engine, r.screen());
    const bool overlaySame = retained == r.shownRetained && r.guiAsShown();
    if (!r.redraw && overlaySame && r.scene.pictureKey() == r.shownScene) {
        return;
    }
    const PixelArea whole{0, 0, width, height};
    // A kept picture is drawn again only where the scene or the 2D layers changed; a turn of the
    // camera, a change of the light or the screen, or a frame that will be swapped draws
    // everything. The 2D layers' pieces are found again only when they changed: while the
    // screen and the layers stay, the shown ones still hold.
    bool inParts = false;
    if (r.keep) {
        inParts =
            r.kept && !r.redraw && r.scene.changedAreas(r.shownScene, r.shownAreas, r.drawnAreas);
        if (!inParts || !overlaySame) {
            const auto& pieces = r.overlay.pieces(retained, r.drawList, r.fonts, r.screen());
            if (inParts) {
                addChangedPieces(r.shownPieces, pieces, r.drawnAreas);
            }
            r.shownPieces = pieces;
        }
        if (inParts) {
            mergeAreas(r.drawnAreas, whole, kMostAreas, r.mergeScratch);
        }
    }
    r.rememberShown(retained);
    r.redraw = false;
    r.kept = r.keep;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    if (!inParts) {
        r.scene.render();
        r.drawOverlay(1);
        r.drewLast = true;
        if (r.keep) {
            r.drawnAreas.assign(1, whole);
        }
        return;
    }
    if (r.drawnAreas.empty()) {
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    for (const PixelArea& area : r.drawnAreas) {
        glScissor(area.x, area.y, area.width, area.height);
        r.scene.render(area);
        r.drawOverlay(1, area);
        glEnable(GL_SCISSOR_TEST);
    }
    glDisable(GL_SCISSOR_TEST);
    r.drewLast = true;
}

std::size_t Renderer::meshesDrawn() const {
    return impl_->scene.meshesDrawn();
}

}  // namespace engine
