#pragma once
// Fonts found through fontconfig, read with FreeType and shaped with HarfBuzz. Each weight
// (regular, bold) has a preferred face; a character it lacks is drawn by the first font of
// fontconfig's sorted match for the texts' language that covers it, whatever its family, so any
// installed CJK or Cyrillic font serves. Metrics, shaping and advances work without any display;
// rasterization serves the renderer. A bold face standing in from a regular font (IPAGothic) is
// emboldened when rasterized.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A loaded face, by its index in the library.
using FontFace = int;

enum class FontWeight { Regular, Bold };

// A glyph of a face. A character no font covers maps to glyph 0 of the preferred face, the
// missing-glyph box.
struct GlyphRef {
    FontFace face = 0;
    std::uint32_t index = 0;
    bool operator==(const GlyphRef&) const = default;
};

// One glyph of a shaped run, in pixels. cluster is the index, in the run's text, of the first
// character the glyph draws; offsets move the glyph from the pen (y upwards).
struct ShapedGlyph {
    std::uint32_t index = 0;
    float advance = 0;
    float xOffset = 0;
    float yOffset = 0;
    std::uint32_t cluster = 0;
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
    // fontconfig patterns per weight, in order of preference; the first one installed is the
    // weight's face. When none is, fontconfig's best sans-serif match stands in.
    struct Chain {
        std::vector<std::string> regular;
        std::vector<std::string> bold;
    };
    // DejaVu Sans.
    static Chain defaultChain();

    // Fonts of the process's fontconfig configuration (FONTCONFIG_FILE chooses another).
    FontLibrary();
    explicit FontLibrary(const Chain& chain);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The language of the texts ("ja", "ru"; "" for none): it ranks the fonts that stand in
    // for characters the preferred face lacks, and guides shaping.
    void setLanguage(std::string_view language);
    const std::string& language() const;
    // Changes whenever what a text shapes to may have changed (a new language).
    unsigned generation() const;

    // False when no font at all could be loaded for a weight; its texts then draw nothing.
    bool hasFaces(FontWeight weight) const;
    int faceCount() const;
    // "DejaVu Sans Bold" and the file it came from.
    const std::string& faceName(FontFace face) const;
    const std::string& facePath(FontFace face) const;

    // The face that draws a character: the preferred one, else the first covering font of the
    // sorted match. The first character of a script that no font covers logs one line.
    FontFace faceFor(FontWeight weight, char32_t codepoint);
    GlyphRef glyphFor(FontWeight weight, char32_t codepoint);
    // Horizontal advance of one glyph in pixels at a pixel size, without shaping.
    float advance(GlyphRef glyph, int pixelSize);
    // Metrics of the weight's preferred face.
    FontMetrics metrics(FontWeight weight, int pixelSize);

    // Shapes characters that one face draws (kerning, ligatures, marks) at a pixel size and
    // appends the glyphs, in visual order, to `out`. A run of characters that shape on their own
    // (digits, separators, letters that do not kern) is laid out from what shaping each one and
    // each neighbouring pair gave before; the glyphs are the same.
    void shape(FontFace face, std::u32string_view text, int pixelSize,
               std::vector<ShapedGlyph>& out);
    // The same, always by shaping the whole run.
    void shapeWithHarfBuzz(FontFace face, std::u32string_view text, int pixelSize,
                           std::vector<ShapedGlyph>& out);

    // The glyph's coverage at a pixel size; with outlineThickness > 0 (pixels), the glyph grown
    // by that much on every side, for outline layers drawn under the plain text.
    GlyphBitmap rasterize(FontFace face, std::uint32_t glyphIndex, int pixelSize,
                          float outlineThickness);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
