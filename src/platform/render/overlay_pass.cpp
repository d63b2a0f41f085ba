/*
 * Draws the flat layer over the picture: first the fades and fill bars found among the engine's
 * components, then the commands of a draw list. Quads collect in vertices_ and go out together in
 * flush(). A batch shares one scissor area, one atlas content and one picture texture, so the code
 * flushes before changing any of these. init() must succeed before draw(), which resets the clips,
 * the batch and the current picture on each call.
 */
#include "platform/render/overlay_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <variant>

#include "platform/core/engine.h"
#include "platform/core/retained_ui.h"
#include "platform/render/shaders.h"
#include "platform/render/vertex_layout.h"

namespace engine {

namespace {

const Vector4 kWholeTexture{0, 0, 1, 1};

// The nine parts of a stretched picture along one axis: where each band starts on the screen
// and in the texture.
struct Bands {
    float screen[4];
    float texture[4];
};

Bands bands(float start, float length, float nearEdge, float farEdge, float sourceNear,
            float sourceFar, float sourceLength) {
    // Edges wider than the rectangle shrink together so the middle never turns inside out.
    const float edges = nearEdge + farEdge;
    // Edges of 20 and 20 in a length of 30 shrink by 0.75 to 15 each, leaving a middle of zero
    // width.
    const float shrink = edges > length && edges > 0 ? length / edges : 1;
    Bands b{};
    b.screen[0] = start;
    b.screen[1] = start + nearEdge * shrink;
    b.screen[2] = start + length - farEdge * shrink;
    b.screen[3] = start + length;
    b.texture[0] = 0;
    // The texture bands ignore the shrinking, so a narrowed edge still shows its whole part of the
    // picture. The source length must not be zero; drawPicture() checks that.
    b.texture[1] = sourceNear / sourceLength;
    b.texture[2] = 1 - sourceFar / sourceLength;
    b.texture[3] = 1;
    return b;
}

}  // namespace

OverlayPass::~OverlayPass() {
    glDeleteVertexArrays(1, &array_);
    glDeleteBuffers(1, &buffer_);
}

bool OverlayPass::init() {
    if (!program_.build("overlay", shaders::kOverlayVertex, shaders::kOverlayFragment) ||
        !atlas_.init()) {
        return false;
    }
    // glUniform1i sets values on the program in use, so this comes first. Units 0 and 1 are the
    // ones flush() binds the atlas and the picture to.
    program_.use();
    glUniform1i(program_.uniform("uGlyphs"), 0);
    glUniform1i(program_.uniform("uPicture"), 1);
    screenUniform_ = program_.uniform("uScreen");
    glGenVertexArrays(1, &array_);
    glBindVertexArray(array_);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // The vertex array remembers this layout together with the buffer's name. flush() replaces the
    // buffer's contents but not its name, so the attributes are set up once.
    constexpr auto stride = static_cast<GLsizei>(sizeof(OverlayVertex));
    vertexAttribute(0, 2, GL_FLOAT, stride, offsetof(OverlayVertex, x));
    vertexAttribute(1, 2, GL_FLOAT, stride, offsetof(OverlayVertex, u));
    vertexAttribute(2, 4, GL_UNSIGNED_BYTE, stride, offsetof(OverlayVertex, colour));
    vertexAttribute(3, 1, GL_FLOAT, stride, offsetof(OverlayVertex, mode));
    glBindVertexArray(0);
    return true;
}

void OverlayPass::draw(const Engine& engine, const DrawList* list, FontLibrary* fonts,
                       Vector2 screen, float scale, std::optional<PixelArea> bounds) {
    screen_ = glm::max(screen, Vector2(1, 1));
    scale_ = scale;
    bounds_ = bounds;
    clips_.clear();
    vertices_.clear();
    picture_ = 0;
    glDisable(GL_DEPTH_TEST);
    // Relies on the size, scale and bounds stored above. With the clip stack empty, the scissor
    // covers the bounds or is switched off.
    applyClip();
    glEnable(GL_BLEND);
    // The source colour is added without being multiplied by its alpha, so this blending expects
    // premultiplied colours.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.use();
    glUniform2f(screenUniform_, screen_.x, screen_.y);
    glBindVertexArray(array_);

    // Depth testing is off, so order decides what is on top: these quads lie under everything in
    // the draw list.
    for (const RetainedQuad& quad : retained(engine, screen_)) {
        addQuad(quad.rect, kWholeTexture, quad.colour, kFlat);
    }
    if (list) {
        drawList(*list, fonts);
    }
    flush();

    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

const std::vector<OverlayPass::RetainedQuad>& OverlayPass::retained(const Engine& engine,
                                                                    Vector2 screen) {
    retained_.clear();
    const Rect whole{0, 0, screen.x, screen.y};
    for (const auto& object : engine.objects()) {
        for (const auto& component : object->components()) {
            if (!component->isActiveAndEnabled()) {
                continue;
            }
            if (const auto* group = dynamic_cast<const CanvasGroup*>(component.get())) {
                Vector4 colour = group->colour;
                colour.a *= group->alpha();
                retained_.push_back({whole, colour});
            } else if (const auto* fill = dynamic_cast<const FillImage*>(component.get())) {
                // The area is stored as fractions of the screen: x = 0.25 on a screen 800 wide
                // starts at 200.
                const Rect area{fill->area.x * screen.x, fill->area.y * screen.y,
                                fill->area.width * screen.x, fill->area.height * screen.y};
                // The background goes in before the filled part, which covers it from the left up
                // to the fill amount.
                retained_.push_back({area, fill->background});
                Rect filled = area;
                filled.width *= fill->fillAmount();
                retained_.push_back({filled, fill->colour});
            }
        }
    }
    return retained_;
}

void OverlayPass::drawList(const DrawList& list, FontLibrary* fonts) {
    // Atlas keys hold the face but not the library, so glyphs from one library must not answer for
    // another. Nothing has to be flushed first, since the quads queued so far are flat and use no
    // glyphs.
    if (fonts != atlasFonts_) {
        atlas_.clear();
        atlasFonts_ = fonts;
    }
    for (const DrawCommand& command : list.commands()) {
        if (const auto* quad = std::get_if<QuadCommand>(&command)) {
            addQuad(quad->rect, kWholeTexture, quad->colour, kFlat);
        } else if (const auto* text = std::get_if<TextCommand>(&command)) {
            if (fonts) {
                drawText(list, *text, *fonts);
            }
        } else if (const auto* picture = std::get_if<PictureCommand>(&command)) {
            drawPicture(list, *picture);
        } else if (const auto* push = std::get_if<PushClipCommand>(&command)) {
            // The scissor applies when a batch is drawn, so quads queued under the old clip must
            // go out before it changes.
            flush();
            clips_.push_back(push->rect);
            applyClip();
        } else if (std::holds_alternative<PopClipCommand>(command)) {
            flush();
            // A pop without a matching push changes nothing.
            if (!clips_.empty()) {
                clips_.pop_back();
            }
            applyClip();
        }
    }
}

void OverlayPass::drawText(const DrawList& list, const TextCommand& run, FontLibrary& fonts) {
    if (run.colour.a <= 0) {
        return;
    }
    // Enlarged pictures rasterize the glyphs larger rather than stretching small bitmaps.
    const int pixelSize =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(run.pixelSize) * scale_)));
    const float outline = run.style == GlyphStyle::Outline ? run.outline * scale_ : 0;
    // Brings bitmap pixels back to layout units. Size 16 at scale 1.25 is rasterized at 20, and 16
    // / 20 = 0.8 turns a bitmap 20 high into 16 units.
    const float toScreen = static_cast<float>(run.pixelSize) / static_cast<float>(pixelSize);
    for (const PlacedGlyph& placed : list.glyphs(run)) {
        std::optional<AtlasGlyph> glyph =
            atlas_.find(fonts, run.face, placed.index, pixelSize, outline);
        if (!glyph) {
            // The atlas is full: draw what refers to it, then start it over.
            flush();
            atlas_.clear();
            // One retry is enough: find() gives a glyph too large for the texture zero size, and
            // anything smaller fits an empty atlas.
            glyph = atlas_.find(fonts, run.face, placed.index, pixelSize, outline);
        }
        if (!glyph || glyph->width == 0) {
            continue;
        }
        // The top bearing is subtracted because y grows downwards. scaleX widens both the left
        // bearing and the bitmap but leaves the height alone.
        const Rect rect{placed.position.x + static_cast<float>(glyph->left) * toScreen * run.scaleX,
                        placed.position.y - static_cast<float>(glyph->top) * toScreen,
                        static_cast<float>(glyph->width) * toScreen * run.scaleX,
                        static_cast<float>(glyph->height) * toScreen};
        addQuad(rect, {glyph->u0, glyph->v0, glyph->u1, glyph->v1}, run.colour, kGlyph);
    }
}

void OverlayPass::drawPicture(const DrawList& list, const PictureCommand& command) {
    Rect r = command.rect;
    if (command.colour.a <= 0 || r.width <= 0 || r.height <= 0) {
        return;
    }
    const std::string& name = list.pictureName(command.picture);
    const std::optional<Vector2> size = pictures_.size(name);
    if (!size || size->x <= 0 || size->y <= 0) {
        return;
    }
    if (command.keepAspect) {
        // The smaller ratio makes the whole picture fit, and the rest is split evenly: 200 x 100
        // in a 100 x 100 rectangle becomes 100 x 50, moved 25 down.
        const float scale = std::min(r.width / size->x, r.height / size->y);
        const Vector2 fitted = *size * scale;
        r = {r.x + (r.width - fitted.x) / 2, r.y + (r.height - fitted.y) / 2, fitted.x, fitted.y};
    }
    // A plain picture is rasterized at the size it covers; a 9-slice one at the scale that
    // makes its edges as wide as asked, so the edges stay crisp and only the middle stretches.
    const Border& s = command.source;
    const Border& d = command.border;
    float pixelsPerUnit = 0;
    if (!s.empty()) {
        // Sides without a source edge count as 0, which also avoids dividing by zero. The largest
        // ratio wins, so no edge has to be enlarged from fewer pixels: edges of 10 drawn at 20 and
        // 15 give 2.
        const float ratios[] = {s.left > 0 ? d.left / s.left : 0, s.top > 0 ? d.top / s.top : 0,
                                s.right > 0 ? d.right / s.right : 0,
                                s.bottom > 0 ? d.bottom / s.bottom : 0};
        pixelsPerUnit = *std::max_element(std::begin(ratios), std::end(ratios));
    }
    const Vector2 pixels =
        pixelsPerUnit > 0 ? *size * pixelsPerUnit * scale_ : Vector2(r.width, r.height) * scale_;
    const GLuint texture = pictures_.texture(name, static_cast<int>(std::lround(pixels.x)),
                                             static_cast<int>(std::lround(pixels.y)));
    if (texture == 0) {
        return;
    }
    // flush() binds picture_, so the waiting quads must be drawn before it changes. Repeated use
    // of one texture stays in the same batch.
    if (texture != picture_) {
        flush();
        picture_ = texture;
    }
    // No ratio above zero means there are no edges to keep, so the picture is stretched as a
    // whole.
    if (pixelsPerUnit <= 0) {
        addQuad(r, kWholeTexture, command.colour, kPicture);
        return;
    }
    const Bands x = bands(r.x, r.width, d.left, d.right, s.left, s.right, size->x);
    const Bands y = bands(r.y, r.height, d.top, d.bottom, s.top, s.bottom, size->y);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const Rect part{x.screen[column], y.screen[row],
                            x.screen[column + 1] - x.screen[column],
                            y.screen[row + 1] - y.screen[row]};
            // Sides without an edge, or a middle squeezed to nothing, leave empty bands that need
            // no quad.
            if (part.width > 0 && part.height > 0) {
                addQuad(
                    part,
                    {x.texture[column], y.texture[row], x.texture[column + 1], y.texture[row + 1]},
                    command.colour, kPicture);
            }
        }
    }
}

void OverlayPass::addQuad(Rect rect, Vector4 uv, Vector4 colour, Mode mode) {
    if (colour.a <= 0 || rect.width <= 0 || rect.height <= 0) {
        return;
    }
    const std::uint8_t c[4] = {colourByte(colour.r), colourByte(colour.g), colourByte(colour.b),
                               colourByte(colour.a)};
    // The mode travels with every vertex, so flat, glyph and picture quads can share one draw call
    // and keep their order.
    const auto m = static_cast<float>(mode);
    const float x0 = rect.x;
    const float y0 = rect.y;
    const float x1 = rect.x + rect.width;
    const float y1 = rect.y + rect.height;
    const OverlayVertex corners[4] = {{x0, y0, uv.x, uv.y, {c[0], c[1], c[2], c[3]}, m},
                                      {x1, y0, uv.z, uv.y, {c[0], c[1], c[2], c[3]}, m},
                                      {x1, y1, uv.z, uv.w, {c[0], c[1], c[2], c[3]}, m},
                                      {x0, y1, uv.x, uv.w, {c[0], c[1], c[2], c[3]}, m}};
    // Two triangles share the diagonal from the first corner to the third, since the batch is
    // drawn without indices.
    vertices_.insert(vertices_.end(),
                     {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]});
}

// Leaves the scissor and the current picture as they are, so callers can change either afterwards
// and go on adding quads. An empty batch costs no GL calls.
void OverlayPass::flush() {
    if (vertices_.empty()) {
        return;
    }
    // Uploads of new glyphs and pictures bind their own textures on the way, so both units
    // are set again for each batch.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_.texture());
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, picture_);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // Passing the whole batch to glBufferData gives the buffer fresh storage, so the driver need
    // not wait for draws still reading the last one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(OverlayVertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    vertices_.clear();
}

// Applies the innermost clip, cut to bounds_ when there is one. With no clip the bounds apply
// alone, and with neither the scissor is off.
void OverlayPass::applyClip() {
    if (clips_.empty() && !bounds_) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    PixelArea area = bounds_.value_or(PixelArea{});
    if (!clips_.empty()) {
        const Rect& c = clips_.back();
        const float height = screen_.y * scale_;
        // Rounding outwards keeps pixels that are partly covered: at scale 1.5, x = 3 and width 5
        // run from 4.5 to 12, giving 4 to 12.
        const auto x = static_cast<GLint>(std::floor(c.x * scale_));
        const auto top = static_cast<GLint>(std::floor(c.y * scale_));
        const auto right = static_cast<GLint>(std::ceil((c.x + c.width) * scale_));
        const auto bottom = static_cast<GLint>(std::ceil((c.y + c.height) * scale_));
        // Clips count y from the top but glScissor from the bottom: in a height of 600, a clip
        // whose lower edge is at 200 starts at 400. A negative size would be a GL error, hence the
        // limits at 0.
        const PixelArea clip{x, static_cast<GLint>(height) - bottom, std::max(right - x, 0),
                             std::max(bottom - top, 0)};
        area = bounds_ ? clip.intersected(*bounds_) : clip;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.x, area.y, area.width, area.height);
}

}  // namespace engine
