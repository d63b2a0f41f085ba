/*
 * Turns a text into glyph positions in three passes: characters are shaped into items, the items
 * are cut into lines, and the glyphs of each line get their pen positions. measure does the first
 * two and placeMeasured the last, which needs the items and lines that measure left behind. Shaped
 * items are reused while the fonts, text, weight, size and stretch stay the same; lines are cut
 * anew at each measure, since they depend on the area and the wrapping.
 */
#include "platform/gui/text_layout.h"

#include <algorithm>
#include <string_view>

#include "platform/gui/utf8.h"

namespace engine {

namespace {

// Stands for "no break found yet on this line"; it is never an item's index.
constexpr size_t kNone = static_cast<size_t>(-1);

// '\n' is spared because the later passes break lines at it. '\r' and tabs are dropped, so
// "a\r\nb" gives two lines without a stray glyph. The zero-width characters and the byte order
// mark go too.
bool isControl(char32_t c) {
    return (c < 0x20 && c != '\n') || (c >= 0x7F && c < 0xA0) || (c >= 0x200B && c <= 0x200F) ||
           c == 0xFEFF;
}

// A blank where a line may break.
bool isBreakingSpace(char32_t c) {
    return c == ' ' || c == 0x3000;
}

// The blanks added here, such as the no-break space 0xA0, take room and are left out of a line's
// width at its end, but do not let a line break.
bool isBlank(char32_t c) {
    return isBreakingSpace(c) || c == 0xA0 || c == 0x2007 || c == 0x2009 || c == 0x202F;
}

bool isJapanese(char32_t c) {
    return (c >= 0x3040 && c < 0x3100) || (c >= 0x3400 && c < 0x4DC0) ||
           (c >= 0x4E00 && c < 0xA000) || (c >= 0xFF01 && c < 0xFF61);
}

// Japanese punctuation and small kana never begin a line.
bool mayNotBeginLine(char32_t c) {
    constexpr std::u32string_view kNoStart =
        U"、。，．！？）」』ー〜ぁぃぅぇぉっゃゅょァィゥェォッャュョ";
    return kNoStart.find(c) != std::u32string_view::npos;
}

}  // namespace

// Needs i > 0, as it reads the item before. After spaces the break comes before the next word: in
// "ab  cd" it is before the 'c', so both spaces stay on the upper line.
bool TextLayout::breakBefore(size_t i) const {
    if (!items_[i].clusterStart) {
        return false;
    }
    const char32_t previous = items_[i - 1].character;
    const char32_t current = items_[i].character;
    if (isBreakingSpace(previous)) {
        return !isBreakingSpace(current);
    }
    return (isJapanese(previous) || isJapanese(current)) && !mayNotBeginLine(current) &&
           !isBreakingSpace(current);
}

// The line keeps its trailing blanks in its range but not in its width, so they do not shift
// centred or right-aligned text.
void TextLayout::finishLine(size_t begin, size_t end) {
    size_t last = end;
    while (last > begin && isBlank(items_[last - 1].character)) {
        --last;
    }
    float width = 0;
    for (size_t i = begin; i < last; ++i) {
        width += items_[i].advance;
    }
    lines_.push_back({begin, end, width});
}

float TextLayout::widestLine() const {
    float widest = 0;
    for (const Line& line : lines_) {
        widest = std::max(widest, line.width);
    }
    return widest;
}

// Consecutive characters of one face are shaped together; a line break ends a run.
void TextLayout::shapeRuns(FontLibrary& fonts, const TextBlock& block) {
    size_t begin = 0;
    while (begin < characters_.size()) {
        if (characters_[begin] == '\n') {
            items_.push_back({{}, 0, {0, 0}, '\n', true});
            ++begin;
            continue;
        }
        const FontFace face = fonts.faceFor(block.weight, characters_[begin]);
        size_t end = begin + 1;
        while (end < characters_.size() && characters_[end] != '\n' &&
               fonts.faceFor(block.weight, characters_[end]) == face) {
            ++end;
        }
        shaped_.clear();
        fonts.shape(face, std::u32string_view(characters_).substr(begin, end - begin),
                    block.pixelSize, shaped_);
        for (size_t g = 0; g < shaped_.size(); ++g) {
            const ShapedGlyph& glyph = shaped_[g];
            // Glyphs that share a cluster belong to the same characters, and only the first may
            // start a line.
            const bool clusterStart = g == 0 || glyph.cluster != shaped_[g - 1].cluster;
            // Clusters count from the start of the run, so `begin` is added: cluster 2 of a run
            // starting at 4 is characters_[6]. The y offset changes sign because items measure
            // downwards.
            items_.push_back({{face, glyph.index},
                              glyph.advance * block.scaleX,
                              {glyph.xOffset * block.scaleX, -glyph.yOffset},
                              characters_[begin + glyph.cluster],
                              clusterStart});
        }
        begin = end;
    }
}

void TextLayout::layout(FontLibrary& fonts, std::string_view text, const TextBlock& block) {
    measure(fonts, text, block);
    placeMeasured(fonts, block);
}

// There are no lines when the weight has no faces. Glyphs are appended and only measure clears
// them, so this is called once for each measure.
void TextLayout::placeMeasured(FontLibrary& fonts, const TextBlock& block) {
    if (!lines_.empty()) {
        placeGlyphs(fonts, block);
    }
}

void TextLayout::measure(FontLibrary& fonts, std::string_view text, const TextBlock& block) {
    lines_.clear();
    glyphs_.clear();
    // The layers of a text come one after another at one size: they are shaped once.
    const bool shaped = shapedBy_ == &fonts && shapedGeneration_ == fonts.generation() &&
                        shapedWeight_ == block.weight && shapedSize_ == block.pixelSize &&
                        shapedScaleX_ == block.scaleX && shapedText_ == text;
    if (!shaped) {
        characters_.clear();
        items_.clear();
        // Cleared before the early return below, so that the emptied items are not taken for the
        // shaping of an earlier text.
        shapedBy_ = nullptr;
        if (!fonts.hasFaces(block.weight)) {
            return;
        }
        for (size_t at = 0; at < text.size();) {
            const char32_t c = nextCodepoint(text, at);
            if (!isControl(c)) {
                characters_.push_back(c);
            }
        }
        shapeRuns(fonts, block);
        shapedBy_ = &fonts;
        shapedGeneration_ = fonts.generation();
        shapedWeight_ = block.weight;
        shapedSize_ = block.pixelSize;
        shapedScaleX_ = block.scaleX;
        shapedText_.assign(text);
    }
    breakLines(block);
}

void TextLayout::breakLines(const TextBlock& block) {
    // The small slack keeps a text that is just as wide as its area from wrapping through float
    // rounding.
    const float maxWidth = block.area.width + 0.01f;
    size_t lineBegin = 0;
    size_t cut = kNone;
    float width = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        if (item.character == '\n') {
            finishLine(lineBegin, i);
            lineBegin = i + 1;
            cut = kNone;
            width = 0;
            continue;
        }
        if (block.wordWrap && i > lineBegin && breakBefore(i)) {
            cut = i;
        }
        // With advances of 10 and an area of 80, "hello world" overflows at the 'r' (80 + 10). The
        // cut noted before the 'w' ends the first line, and the 20 of "wo" is carried over to the
        // next. Blanks do not trigger a break, and i > lineBegin leaves at least one glyph on a
        // line.
        if (block.wordWrap && i > lineBegin && item.clusterStart && !isBlank(item.character) &&
            width + item.advance > maxWidth) {
            // A word longer than the line breaks where it overflows.
            const size_t end = cut != kNone ? cut : i;
            finishLine(lineBegin, end);
            lineBegin = end;
            cut = kNone;
            width = 0;
            for (size_t k = lineBegin; k < i; ++k) {
                width += items_[k].advance;
            }
        }
        width += item.advance;
    }
    // Runs even with no items left, so an empty text has one empty line and a text ending in '\n'
    // has an empty last one.
    finishLine(lineBegin, items_.size());
}

void TextLayout::placeGlyphs(FontLibrary& fonts, const TextBlock& block) {
    const FontMetrics metrics = fonts.metrics(block.weight, block.pixelSize);
    const float blockHeight = metrics.lineHeight * static_cast<float>(lines_.size());
    // Two lines of 20 in an area at y = 100 with height 60 start at 110. A block taller than its
    // area sticks out equally above and below.
    const float top = block.area.y + (block.area.height - blockHeight) * 0.5f;
    for (size_t l = 0; l < lines_.size(); ++l) {
        const Line& line = lines_[l];
        float x = block.area.x;
        if (block.alignment == Alignment::Centre) {
            x += (block.area.width - line.width) * 0.5f;
        } else if (block.alignment == Alignment::Right) {
            x += block.area.width - line.width;
        }
        const float baseline = top + metrics.ascender + metrics.lineHeight * static_cast<float>(l);
        for (size_t i = line.begin; i < line.end; ++i) {
            const Item& item = items_[i];
            if (!isBlank(item.character) && item.character != '\n') {
                glyphs_.push_back({item.glyph, Vector2(x, baseline) + item.offset});
            }
            x += item.advance;
        }
    }
}

}  // namespace engine
