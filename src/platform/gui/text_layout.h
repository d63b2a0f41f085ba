#pragma once
// Places a text in a rectangle: runs of characters that one face draws are shaped (kerning,
// ligatures, marks), then explicit '\n' breaks, optional word wrap (at spaces, and between
// Japanese characters), horizontal alignment, and the block of lines centred vertically.
// Everything is in screen pixels.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/gui/font_library.h"

namespace engine {

enum class Alignment { Left, Centre, Right };

struct TextBlock {
    Rect area;
    Alignment alignment = Alignment::Centre;
    bool wordWrap = false;
    FontWeight weight = FontWeight::Bold;
    int pixelSize = 16;
    float scaleX = 1;  // horizontal stretch of the layout transform relative to its vertical one

    bool operator==(const TextBlock&) const = default;
};

struct LaidGlyph {
    GlyphRef glyph;
    Vector2 position;  // pen on the baseline
};

class TextLayout {
public:
    // Lays out a UTF-8 text; the results stay until the next call. Control characters take no
    // room and draw nothing; blanks take room and draw nothing.
    void layout(FontLibrary& fonts, std::string_view text, const TextBlock& block);
    // The lines of a layout without their glyphs placed (glyphs() is empty): enough to read
    // their widths, as fitting a text to its room does at each size it tries.
    void measure(FontLibrary& fonts, std::string_view text, const TextBlock& block);
    // Places the glyphs of the text measured last, in the block it was measured in.
    void placeMeasured(FontLibrary& fonts, const TextBlock& block);

    const std::vector<LaidGlyph>& glyphs() const { return glyphs_; }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    // Width of a laid-out line, without its trailing blanks.
    float lineWidth(int line) const { return lines_[line].width; }
    float widestLine() const;

private:
    // A shaped glyph, or a line break.
    struct Item {
        GlyphRef glyph;
        float advance = 0;
        Vector2 offset{0, 0};      // from the pen, y downwards
        char32_t character = 0;    // the first character of the glyph's cluster
        bool clusterStart = true;  // a line may break before this glyph
    };
    struct Line {
        size_t begin = 0;
        size_t end = 0;
        float width = 0;
    };

    void shapeRuns(FontLibrary& fonts, const TextBlock& block);
    // Lines at the text's line breaks and, when the block wraps, where a line would overflow.
    void breakLines(const TextBlock& block);
    // Each line's glyphs at their places in the block, by its alignment, centred vertically.
    void placeGlyphs(FontLibrary& fonts, const TextBlock& block);
    bool breakBefore(size_t i) const;
    void finishLine(size_t begin, size_t end);

    // What characters_ and items_ hold the shaping of.
    const FontLibrary* shapedBy_ = nullptr;
    unsigned shapedGeneration_ = 0;
    FontWeight shapedWeight_ = FontWeight::Regular;
    int shapedSize_ = 0;
    float shapedScaleX_ = 0;
    std::string shapedText_;

    // Kept between calls so steady frames allocate nothing.
    std::u32string characters_;
    std::vector<ShapedGlyph> shaped_;
    std::vector<Item> items_;
    std::vector<Line> lines_;
    std::vector<LaidGlyph> glyphs_;
};

}  // namespace engine
