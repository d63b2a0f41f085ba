/*
 * Draws the 2D layers over the frame as textured, coloured quads, and reports what each of them
 * covers. draw() queues the quads of the canvas components and then those of the draw list in one
 * vertex array; flush() sends them whenever the clip, the picture or the glyph atlas is about to
 * change, which keeps the painting order. pieces() walks the same commands without drawing and
 * gives each a hash of its look and the pixels it may touch, so that two frames can be compared.
 * Both share the atlas, the clip stack, screen_ and scale_, and each sets these anew before using
 * them.
 */
#include "platform/render/overlay_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <variant>

#include "platform/core/engine.h"
#include "platform/core/retained_ui.h"
#include "platform/render/shaders.h"
#include "platform/render/vertex_layout.h"

namespace engine {

namespace {

// Texture coordinates go as left, top, right, bottom in x, y, z, w.
const Vector4 kWholeTexture{0, 0, 1, 1};

// The nine parts of a stretched picture along one axis: where each band starts on the screen
// and in the texture.
struct Bands {
    // Four borders for three bands: band i runs from entry i to entry i + 1.
    float screen[4];
    float texture[4];
};

Bands bands(float start, float length, float nearEdge, float farEdge, float sourceNear,
            float sourceFar, float sourceLength) {
    // Edges wider than the rectangle shrink together so the middle never turns inside out.
    const float edges = nearEdge + farEdge;
    // With length 10 and edges 8 and 12, shrink is 0.5: the edges take 4 and 6 and the middle has
    // no width.
    const float shrink = edges > length && edges > 0 ? length / edges : 1;
    Bands b{};
    b.screen[0] = start;
    b.screen[1] = start + nearEdge * shrink;
    b.screen[2] = start + length - farEdge * shrink;
    b.screen[3] = start + length;
    b.texture[0] = 0;
    // The texture bands are not shrunk, so a squeezed edge still shows its whole source edge.
    // sourceLength must not be zero; drawPicture() has checked the picture's size by then.
    b.texture[1] = sourceNear / sourceLength;
    b.texture[2] = 1 - sourceFar / sourceLength;
    b.texture[3] = 1;
    return b;
}

// Where a glyph's bitmap, rasterized at toScreen times the run's size, is drawn in GUI pixels.
Rect glyphPlace(const TextCommand& run, const PlacedGlyph& placed, const AtlasGlyph& glyph,
                float toScreen) {
    // y grows downwards while top counts upwards from the glyph's origin, hence the minus. scaleX
    // stretches the bitmap and its bearing sideways only.
    return {placed.position.x + static_cast<float>(glyph.left) * toScreen * run.scaleX,
            placed.position.y - static_cast<float>(glyph.top) * toScreen,
            static_cast<float>(glyph.width) * toScreen * run.scaleX,
            static_cast<float>(glyph.height) * toScreen};
}

// FNV-1a over the bytes of plain values.
class LookHash {
public:
    // The values are hashed from left to right, so the same numbers in another order give another
    // hash.
    template <typename... T>
    LookHash& add(const T&... values) {
        (bytes(values), ...);
        return *this;
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 14695981039346656037ull;

    template <typename T>
    void bytes(const T& value) {
        // Padding bytes hold arbitrary values and would make equal values hash differently, so
        // types that have them are refused. Floats go by their bits: 0 and -0 count as different,
        // which at worst reports a change that cannot be seen.
        static_assert(std::has_unique_object_representations_v<T> || std::is_floating_point_v<T>);
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        for (const unsigned char b : raw) {
            hash_ = (hash_ ^ b) * 1099511628211ull;
        }
    }
};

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
    // glUniform1i acts on the program in use, so use() comes first. The units 0 and 1 must match
    // those flush() binds the atlas and the picture to.
    program_.use();
    glUniform1i(program_.uniform("uGlyphs"), 0);
    glUniform1i(program_.uniform("uPicture"), 1);
    screenUniform_ = program_.uniform("uScreen");
    glGenVertexArrays(1, &array_);
    // Bound before the attributes are described so that it records them; draw() then needs to bind
    // only the array.
    glBindVertexArray(array_);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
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
    // Set together with scale_ and bounds_ before applyClip(), which turns rectangles into pixels
    // with them. A screen of no size counts as one pixel.
    screen_ = glm::max(screen, Vector2(1, 1));
    scale_ = scale;
    bounds_ = bounds;
    clips_.clear();
    vertices_.clear();
    picture_ = 0;
    glDisable(GL_DEPTH_TEST);
    applyClip();
    glEnable(GL_BLEND);
    // The blend expects colours already multiplied by alpha: the source is added whole, and at
    // alpha 0.25 three quarters of what lies behind remain.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.use();
    glUniform2f(screenUniform_, screen_.x, screen_.y);
    glBindVertexArray(array_);

    // The canvas quads are queued first, so the draw list is painted on top of them.
    for (const RetainedQuad& quad : retained(engine, screen_)) {
        addQuad(quad.rect, kWholeTexture, quad.colour, kFlat);
    }
    if (list) {
        drawList(*list, fonts);
    }
    // The last batch has to go out while the program, the blending and the scissor are still set.
    flush();

    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

const std::vector<OverlayPass::RetainedQuad>& OverlayPass::retained(const Engine& engine,
                                                                    Vector2 screen) {
    // The result lives in a member that keeps its storage; the returned reference shows the new
    // contents after the next call. The order of objects and components is the painting order.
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
                // A fill's area is a fraction of the screen: x 0.25 on a screen 1280 wide starts
                // at 320.
                const Rect area{fill->area.x * screen.x, fill->area.y * screen.y,
                                fill->area.width * screen.x, fill->area.height * screen.y};
                retained_.push_back({area, fill->background});
                Rect filled = area;
                // Only the width shrinks, so the fill grows from the left edge over its
                // background.
                filled.width *= fill->fillAmount();
                retained_.push_back({filled, fill->colour});
            }
        }
    }
    return retained_;
}

const std::vector<OverlayPass::Piece>& OverlayPass::pieces(
    const std::vector<RetainedQuad>& retained, const DrawList* list, FontLibrary* fonts,
    Vector2 screen) {
    screen_ = glm::max(screen, Vector2(1, 1));
    // Areas are in pixels at scale 1. This overwrites what draw() set, which is harmless between
    // passes because draw() sets it again.
    scale_ = 1;
    pieces_.clear();
    const PixelArea whole{0, 0, static_cast<int>(screen_.x), static_cast<int>(screen_.y)};
    auto add = [this](std::uint64_t look, const Rect& rect, const Vector4& colour,
                      const PixelArea& clip) {
        // An invisible quad still gets a piece, with an empty area, so the later pieces keep their
        // places in the list.
        const PixelArea area = colour.a > 0 ? pixels(rect).intersected(clip) : PixelArea{};
        pieces_.push_back({look, area});
    };
    for (const RetainedQuad& quad : retained) {
        add(LookHash()
                .add(0, quad.rect.x, quad.rect.y, quad.rect.width, quad.rect.height, quad.colour.r,
                     quad.colour.g, quad.colour.b, quad.colour.a)
                .value(),
            quad.rect, quad.colour, whole);
    }
    if (!list) {
        return pieces_;
    }
    useFonts(fonts);
    clips_.clear();
    for (const DrawCommand& command : list->commands()) {
        // The innermost clip alone counts, as in applyClip(). It is hashed with the command, so a
        // moved clip changes the look of whatever is drawn under it.
        const PixelArea clip = clips_.empty() ? whole : pixels(clips_.back());
        LookHash look;
        // The kind of command goes in first, which keeps a quad and a text with the same numbers
        // apart.
        look.add(command.index(), clip.x, clip.y, clip.width, clip.height);
        if (const auto* quad = std::get_if<QuadCommand>(&command)) {
            const Rect& r = quad->rect;
            const Colour& c = quad->colour;
            add(look.add(r.x, r.y, r.width, r.height, c.r, c.g, c.b, c.a).value(), r, c, clip);
        } else if (const auto* text = std::get_if<TextCommand>(&command)) {
            const Colour& c = text->colour;
            look.add(text->face, text->pixelSize, text->scaleX, static_cast<int>(text->style),
                     text->outline, c.r, c.g, c.b, c.a);
            // The union of the glyph bitmaps, which can reach beyond the glyphs' own positions.
            PixelArea covered;
            // Once a glyph is missing this stays false and the atlas is not asked again for this
            // run, but the remaining glyphs are still hashed.
            bool placed = fonts != nullptr;
            for (const PlacedGlyph& glyph : list->glyphs(*text)) {
                look.add(glyph.index, glyph.position.x, glyph.position.y);
                const std::optional<AtlasGlyph> bitmap =
                    placed
                        ? atlas_.find(*fonts, text->face, glyph.index, std::max(1, text->pixelSize),
                                      text->style == GlyphStyle::Outline ? text->outline : 0)
                        : std::nullopt;
                // A glyph the atlas has no room for now is rasterized when drawn: it may cover
                // anything within the clip.
                placed = placed && bitmap;
                if (placed && bitmap->width > 0) {
                    covered = covered.united(pixels(glyphPlace(*text, glyph, *bitmap, 1)));
                }
            }
            // No fonts or no opacity means nothing is drawn; a fully measured run covers its
            // bitmaps; one with a missing glyph takes the whole clip.
            const PixelArea area = !fonts || c.a <= 0 ? PixelArea{} : placed ? covered : clip;
            pieces_.push_back({look.value(), area.intersected(clip)});
        } else if (const auto* picture = std::get_if<PictureCommand>(&command)) {
            const Rect& r = picture->rect;
            const Colour& c = picture->colour;
            const Border& s = picture->source;
            const Border& d = picture->border;
            // Hashing the name rather than its number in the list keeps the look the same when the
            // picture gets another number.
            for (const char ch : list->pictureName(picture->picture)) {
                look.add(ch);
            }
            look.add(r.x, r.y, r.width, r.height, c.r, c.g, c.b, c.a, s.left, s.top, s.right,
                     s.bottom, d.left, d.top, d.right, d.bottom, picture->keepAspect);
            // With keepAspect the picture is fitted inside r, so r may be larger than what is
            // drawn but never smaller.
            add(look.value(), r, c, clip);
        } else if (const auto* push = std::get_if<PushClipCommand>(&command)) {
            clips_.push_back(push->rect);
        } else if (std::holds_alternative<PopClipCommand>(command) && !clips_.empty()) {
            clips_.pop_back();
        }
    }
    clips_.clear();
    return pieces_;
}

void OverlayPass::useFonts(const FontLibrary* fonts) {
    // Glyph keys name a face but not its library, so bitmaps of another library would be mistaken
    // for these. Call this before queuing glyph quads, as clear() voids their coordinates.
    if (fonts != atlasFonts_) {
        atlas_.clear();
        atlasFonts_ = fonts;
    }
}

void OverlayPass::drawList(const DrawList& list, FontLibrary* fonts) {
    useFonts(fonts);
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
            // The scissor acts when a batch is drawn, not when it is queued, so quads under the
            // old clip must go out before it changes. The same holds for a pop.
            flush();
            clips_.push_back(push->rect);
            applyClip();
        } else if (std::holds_alternative<PopClipCommand>(command)) {
            flush();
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
    // Takes bitmap pixels back to GUI pixels: size 15 at scale 1.5 rasterizes at 23, and 15 / 23
    // brings 23 bitmap rows back to 15.
    const float toScreen = static_cast<float>(run.pixelSize) / static_cast<float>(pixelSize);
    for (const PlacedGlyph& placed : list.glyphs(run)) {
        std::optional<AtlasGlyph> glyph =
            atlas_.find(fonts, run.face, placed.index, pixelSize, outline);
        if (!glyph) {
            // The atlas is full: draw what refers to it, then start it over.
            flush();
            atlas_.clear();
            glyph = atlas_.find(fonts, run.face, placed.index, pixelSize, outline);
        }
        // No width means a blank glyph or one too large for the atlas.
        if (!glyph || glyph->width == 0) {
            continue;
        }
        addQuad(glyphPlace(run, placed, *glyph, toScreen),
                {glyph->u0, glyph->v0, glyph->u1, glyph->v1}, run.colour, kGlyph);
    }
}

void OverlayPass::drawPicture(const DrawList& list, const PictureCommand& command) {
    Rect r = command.rect;
    if (command.colour.a <= 0 || r.width <= 0 || r.height <= 0) {
        return;
    }
    // addQuad() would drop the quads as well, but only after the picture had been looked up and
    // rasterized.
    if (outsideBounds(r)) {
        return;
    }
    const std::string& name = list.pictureName(command.picture);
    const std::optional<Vector2> size = pictures_.size(name);
    if (!size || size->x <= 0 || size->y <= 0) {
        return;
    }
    if (command.keepAspect) {
        // The smaller ratio fits both ways: a 50 x 50 picture in 200 x 100 gets scale 2, becomes
        // 100 x 100 and moves 50 to the right.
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
        // A missing source edge counts as 0 instead of dividing by zero. The largest ratio wins,
        // so no edge is enlarged from fewer pixels than it covers: edges of 8 shown at 16 ask for
        // 2 pixels per unit. If all ratios are 0, the picture is drawn as a plain one.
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
    // A batch binds a single picture, so quads queued with the previous one are drawn before
    // picture_ changes.
    if (texture != picture_) {
        flush();
        picture_ = texture;
    }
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
            // A missing edge or a squeezed middle leaves bands of no size, so fewer than nine
            // quads may be added.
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
    if (colour.a <= 0 || rect.width <= 0 || rect.height <= 0 || outsideBounds(rect)) {
        return;
    }
    const std::uint8_t c[4] = {colourByte(colour.r), colourByte(colour.g), colourByte(colour.b),
                               colourByte(colour.a)};
    // The mode travels with each vertex, so flat, glyph and picture quads can share a batch in
    // their painting order.
    const auto m = static_cast<float>(mode);
    const float x0 = rect.x;
    const float y0 = rect.y;
    const float x1 = rect.x + rect.width;
    const float y1 = rect.y + rect.height;
    const OverlayVertex corners[4] = {{x0, y0, uv.x, uv.y, {c[0], c[1], c[2], c[3]}, m},
                                      {x1, y0, uv.z, uv.y, {c[0], c[1], c[2], c[3]}, m},
                                      {x1, y1, uv.z, uv.w, {c[0], c[1], c[2], c[3]}, m},
                                      {x0, y1, uv.x, uv.w, {c[0], c[1], c[2], c[3]}, m}};
    // Corners run from the top left through top right and bottom right to bottom left; the two
    // triangles share the diagonal from corner 0 to corner 2.
    vertices_.insert(vertices_.end(),
                     {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]});
}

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
    // Unit 0 is left active because the atlas binds its texture to whichever unit is active when
    // it uploads.
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(OverlayVertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    // Emptied but not freed, so the next batch reuses the storage.
    vertices_.clear();
}

void OverlayPass::applyClip() {
    if (clips_.empty() && !bounds_) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    PixelArea area = bounds_.value_or(PixelArea{});
    if (!clips_.empty()) {
        const PixelArea clip = pixels(clips_.back());
        // A clip can only narrow the part being redrawn, so nothing is painted outside bounds_.
        area = bounds_ ? clip.intersected(*bounds_) : clip;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.x, area.y, area.width, area.height);
}

// A pass over part of the screen leaves out what cannot reach it: each batch costs the driver
// a draw, and a kept frame draws the 2D layers once for every part.
bool OverlayPass::outsideBounds(const Rect& rect) const {
    // Without bounds nothing counts as outside. The clip stack is not looked at; the scissor takes
    // care of it.
    return bounds_ && pixels(rect).intersected(*bounds_).empty();
}

// Rounds outwards so that partly covered pixels are included, and counts y from the bottom as
// glScissor does. On a screen 720 high at scale 1, y 10.5 with height 20 spans rows 10 to 31 from
// the top, which gives y 689 and height 21.
PixelArea OverlayPass::pixels(const Rect& rect) const {
    const float height = screen_.y * scale_;
    const auto x = static_cast<GLint>(std::floor(rect.x * scale_));
    const auto top = static_cast<GLint>(std::floor(rect.y * scale_));
    const auto right = static_cast<GLint>(std::ceil((rect.x + rect.width) * scale_));
    const auto bottom = static_cast<GLint>(std::ceil((rect.y + rect.height) * scale_));
    // Negative sizes become 0, as glScissor rejects them.
    return {x, static_cast<GLint>(height) - bottom, std::max(right - x, 0),
            std::max(bottom - top, 0)};
}

}  // namespace engine
