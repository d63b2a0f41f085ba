/*
 * Packs glyph bitmaps into one single-channel texture and remembers where each one went. A lookup
 * tries the map first; a miss rasterizes the glyph, finds a place on the current shelf or opens
 * the next, uploads the bitmap with its border and stores its coordinates. When nothing fits,
 * find() only notes the size it wants, and the caller has to draw its pending quads and then call
 * clear(), which voids the coordinates handed out before.
 */
#include "platform/render/glyph_atlas.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace engine {

namespace {
// Empty pixels around each bitmap, so filtering never bleeds a neighbour in. They are written
// with the bitmap: after a clear() the texture still holds the old glyphs underneath.
constexpr int kPadding = 1;
}  // namespace

std::size_t GlyphAtlas::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::uint32_t>()(k.index);
    h = h * 31 + std::hash<int>()(k.face);
    h = h * 31 + std::hash<int>()(k.pixelSize);
    return h * 31 + std::hash<int>()(k.outline);
}

GlyphAtlas::~GlyphAtlas() {
    glDeleteTextures(1, &texture_);
}

bool GlyphAtlas::init() {
    glGenTextures(1, &texture_);
    allocate();
    // The parameters belong to the texture object that allocate() has just bound, so they outlast
    // the new storage a growing atlas gets.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture_ != 0;
}

void GlyphAtlas::allocate() {
    glBindTexture(GL_TEXTURE_2D, texture_);
    const std::vector<std::uint8_t> empty(static_cast<std::size_t>(size_) * size_, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size_, size_, 0, GL_RED, GL_UNSIGNED_BYTE, empty.data());
}

void GlyphAtlas::clear() {
    glyphs_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    // wanted_ is above size_ only after a lookup that found no room, so any other clear() keeps
    // the storage as it is.
    if (wanted_ > size_) {
        while (size_ < wanted_) {
            size_ *= 2;
        }
        allocate();
    }
}

std::optional<AtlasGlyph> GlyphAtlas::find(FontLibrary& fonts, FontFace face, std::uint32_t index,
                                           int pixelSize, float outline) {
    // The outline is rounded to sixteenths and rasterized at the rounded width, so key and bitmap
    // agree: 1.3 gives 21, drawn as 1.3125.
    const Key key{face, index, pixelSize, static_cast<int>(std::lround(outline * 16))};
    if (const auto found = glyphs_.find(key); found != glyphs_.end()) {
        return found->second;
    }
    const GlyphBitmap bitmap =
        fonts.rasterize(face, index, pixelSize, static_cast<float>(key.outline) / 16);
    AtlasGlyph glyph;
    glyph.width = bitmap.width;
    glyph.height = bitmap.height;
    glyph.left = bitmap.left;
    glyph.top = bitmap.top;
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.pixels.size() < static_cast<std::size_t>(bitmap.width) * bitmap.height) {
        // Glyphs without pixels are stored with no size, so they are not rasterized again on the
        // next lookup.
        glyph.width = glyph.height = 0;
        glyphs_.emplace(key, glyph);
        return glyph;
    }
    const int cellWidth = bitmap.width + 2 * kPadding;
    const int cellHeight = bitmap.height + 2 * kPadding;
    if (cellWidth > kLargestSize || cellHeight > kLargestSize) {
        // Larger than the whole atlas: drawn as nothing rather than over other glyphs.
        glyph.width = glyph.height = 0;
        glyphs_.emplace(key, glyph);
        return glyph;
    }
    // With size_ 256 and shelfX_ 250, a cell 12 wide starts a new shelf below the tallest cell of
    // the last one.
    if (shelfX_ + cellWidth > size_) {
        shelfX_ = 0;
        shelfY_ += shelfHeight_;
        shelfHeight_ = 0;
    }
    if (shelfY_ + cellHeight > size_ || cellWidth > size_) {
        // Twice the size for a full atlas, or what an empty one needs to hold this bitmap.
        wanted_ = std::min(std::max({size_ * 2, cellWidth, cellHeight}), kLargestSize);
        return std::nullopt;
    }
    staging_.assign(static_cast<std::size_t>(cellWidth) * cellHeight, 0);
    for (int row = 0; row < bitmap.height; ++row) {
        const auto from = bitmap.pixels.begin() + static_cast<std::ptrdiff_t>(row) * bitmap.width;
        std::copy(
            from, from + bitmap.width,
            staging_.begin() + static_cast<std::ptrdiff_t>(row + kPadding) * cellWidth + kPadding);
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Rows hold one byte a texel and can have any length, while GL by default expects them to
    // start at multiples of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, shelfX_, shelfY_, cellWidth, cellHeight, GL_RED,
                    GL_UNSIGNED_BYTE, staging_.data());
    const float texel = 1.0f / static_cast<float>(size_);
    glyph.u0 = static_cast<float>(shelfX_ + kPadding) * texel;
    glyph.v0 = static_cast<float>(shelfY_ + kPadding) * texel;
    glyph.u1 = static_cast<float>(shelfX_ + kPadding + bitmap.width) * texel;
    glyph.v1 = static_cast<float>(shelfY_ + kPadding + bitmap.height) * texel;
    shelfX_ += cellWidth;
    shelfHeight_ = std::max(shelfHeight_, cellHeight);
    glyphs_.emplace(key, glyph);
    return glyph;
}

}  // namespace engine
