#pragma once
// One texture holding every glyph bitmap drawn so far, packed in shelves. It starts small (a menu
// needs a few hundred glyphs) and a full one grows as it is emptied, up to its largest size; a
// full atlas at its largest is emptied and filled again from the glyphs still in use.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/render/gl.h"

#include "platform/gui/font_library.h"

namespace engine {

struct AtlasGlyph {
    // Texture coordinates of the bitmap.
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    // The bitmap's size and bearing, in the pixels it was rasterized at.
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
};

class GlyphAtlas {
public:
    static constexpr int kFirstSize = 256;
    static constexpr int kLargestSize = 1024;

    GlyphAtlas() = default;
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Needs a current GL context.
    bool init();
    GLuint texture() const { return texture_; }
    // Texels a side.
    int size() const { return size_; }

    // The glyph's bitmap, rasterized on first use. Nothing when the atlas has no room left:
    // draw what uses it, clear() and ask again.
    std::optional<AtlasGlyph> find(FontLibrary& fonts, FontFace face, std::uint32_t index,
                                   int pixelSize, float outline);
    // Empties the atlas; one found full grows (its texture starts over, twice the size).
    void clear();

private:
    struct Key {
        FontFace face;
        std::uint32_t index;
        int pixelSize;
        int outline;  // in 1/16 pixel
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };

    GLuint texture_ = 0;
    int size_ = kFirstSize;
    // The size a glyph that found no room asked for; clear() grows to it.
    int wanted_ = kFirstSize;
    std::unordered_map<Key, AtlasGlyph, KeyHash> glyphs_;
    int shelfX_ = 0;
    int shelfY_ = 0;
    int shelfHeight_ = 0;
    // One bitmap with its empty border, kept to spare an allocation per glyph.
    std::vector<std::uint8_t> staging_;

    void allocate();
};

}  // namespace engine
