#pragma once
// Fonts found through fontconfig and read with FreeType: two chains of faces (regular and bold),
// each tried in order for every character, so one text can mix Latin, Cyrillic and Japanese.
// Metrics and advances work without any display; rasterization serves the renderer. A bold
// chain's face that has no bold style (IPAGothic) is emboldened when rasterized.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A loaded face, by its index in the library.
using FontFace = int;

enum class FontWeight { Regular, Bold };

// A glyph of a face. A character no face covers maps to glyph 0 of the chain's first face,
// the missing-glyph box.
struct GlyphRef {
    FontFace face = 0;
    std::uint32_t index = 0;
    bool operator==(const GlyphRef&) const = default;
};

// Vertical metrics of a face at a pixel size, in pixels; descender is negative.
struct FontMetrics {
    float ascender = 0;
    float descender = 0;
    float lineHeight = 0;
};

// 8-bit coverage, rows top to bottom, pitch = width. The bitmap's top-left corner sits at
// (pen.x + left, baseline - top).
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<std::uint8_t> pixels;
};

class FontLibrary {
public:
    // fontconfig patterns per weight, in fallback order.
    struct Chain {
        std::vector<std::string> regular;
        std::vector<std::string> bold;
    };
    // DejaVu Sans (Latin, Cyrillic) then IPAGothic (Japanese).
    static Chain defaultChain();

    FontLibrary();
    explicit FontLibrary(const Chain& chain);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // False when no face of a chain could be loaded; texts of that weight then draw nothing.
    bool hasFaces(FontWeight weight) const;
    int faceCount() const;
    // "DejaVu Sans Bold" and the file it came from.
    const std::string& faceName(FontFace face) const;
    const std::string& facePath(FontFace face) const;

    // The glyph for a character, searching the chain in order. The first character of a script
    // that no face covers logs one line.
    GlyphRef glyphFor(FontWeight weight, char32_t codepoint);
    // Horizontal advance in pixels at a pixel size.
    float advance(GlyphRef glyph, int pixelSize);
    // Metrics of the chain's first face.
    FontMetrics metrics(FontWeight weight, int pixelSize);

    // The glyph's coverage at a pixel size; with outlineThickness > 0 (pixels), the glyph grown
    // by that much on every side, for outline layers drawn under the plain text.
    GlyphBitmap rasterize(FontFace face, std::uint32_t glyphIndex, int pixelSize,
                          float outlineThickness);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
