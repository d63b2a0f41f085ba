#pragma once
// The 2D part of a frame over the 3D scene: the retained UI (canvas-group panels and fill bars,
// in scene order), then the GUI's draw list: quads, glyph runs from the glyph atlas and SVG
// pictures, under the list's clip rectangles.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/render/gl.h"

#include "platform/core/math.h"
#include "platform/core/systems.h"
#include "platform/gui/draw_list.h"
#include "platform/render/gl_program.h"
#include "platform/render/glyph_atlas.h"
#include "platform/render/picture_cache.h"

namespace engine {

class Engine;

class OverlayPass {
public:
    OverlayPass() = default;
    ~OverlayPass();
    OverlayPass(const OverlayPass&) = delete;
    OverlayPass& operator=(const OverlayPass&) = delete;

    // Needs a current GL context.
    bool init();
    // Draws into the bound framebuffer. `screen` is the screen in GUI pixels, `scale` the
    // framebuffer's pixels per GUI pixel (more than 1 for enlarged screenshots). Given bounds,
    // only the pixels within them are drawn.
    void draw(const Engine& engine, const DrawList* list, FontLibrary* fonts, Vector2 screen,
              float scale, std::optional<PixelArea> bounds = std::nullopt);

    // A flat rectangle of the retained UI (a canvas group's veil, a fill image's parts).
    struct RetainedQuad {
        Rect rect;
        Vector4 colour;
        bool operator==(const RetainedQuad&) const = default;
    };
    // The retained UI's rectangles on a screen of this size, in drawing order.
    const std::vector<RetainedQuad>& retained(const Engine& engine, Vector2 screen);

    // One thing the 2D layers draw (a retained rectangle, a quad, a text run, a picture): a hash
    // of everything that decides its pixels, its clip included, and the framebuffer's pixels it
    // can cover (GL's, origin bottom left), at a scale of 1.
    struct Piece {
        std::uint64_t look = 0;
        PixelArea area;
    };
    // The pieces of these retained rectangles and that list, in drawing order.
    const std::vector<Piece>& pieces(const std::vector<RetainedQuad>& retained,
                                     const DrawList* list, FontLibrary* fonts, Vector2 screen);

private:
    struct OverlayVertex {
        float x, y, u, v;
        std::uint8_t colour[4];
        float mode;
    };
    enum Mode { kFlat = 0, kGlyph = 1, kPicture = 2 };

    GlProgram program_;
    GLint screenUniform_ = -1;
    GLuint array_ = 0;
    GLuint buffer_ = 0;
    GlyphAtlas atlas_;
    PictureCache pictures_;
    const FontLibrary* atlasFonts_ = nullptr;
    std::vector<OverlayVertex> vertices_;
    std::vector<Rect> clips_;
    std::vector<RetainedQuad> retained_;
    std::vector<Piece> pieces_;
    GLuint picture_ = 0;
    Vector2 screen_{1, 1};
    float scale_ = 1;
    std::optional<PixelArea> bounds_;

    void useFonts(const FontLibrary* fonts);
    void drawList(const DrawList& list, FontLibrary* fonts);
    void drawText(const DrawList& list, const TextCommand& run, FontLibrary& fonts);
    void drawPicture(const DrawList& list, const PictureCommand& command);
    void addQuad(Rect rect, Vector4 uv, Vector4 colour, Mode mode);
    void flush();
    void applyClip();
    bool outsideBounds(const Rect& rect) const;
    // A rectangle in GUI pixels as the framebuffer's pixels it touches.
    PixelArea pixels(const Rect& rect) const;
};

}  // namespace engine
