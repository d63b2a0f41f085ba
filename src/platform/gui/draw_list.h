#pragma once
// What one repaint pass of the GUI asks the renderer to draw, in order, in screen pixels (origin
// top left, y down). The list is rebuilt every frame; clear() keeps the storage so a steady frame
// allocates nothing.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/math.h"
#include "platform/gui/colour.h"
#include "platform/gui/font_library.h"

namespace engine {

// Widths of the four edges of a 9-slice picture; all zero stretches the whole picture.
struct Border {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    bool empty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool operator==(const Border&) const = default;
};

struct QuadCommand {
    Rect rect;
    Colour colour = kWhite;
    bool operator==(const QuadCommand&) const = default;
};

enum class GlyphStyle { Plain, Outline, Shadow };

// One glyph of a run: the pen position on the baseline, where the glyph's bearing starts from.
struct PlacedGlyph {
    std::uint32_t index = 0;
    Vector2 position{0, 0};
    bool operator==(const PlacedGlyph&) const = default;
};

// A run of glyphs of one face. Rasterize each with FontLibrary::rasterize(face, index,
// pixelSize, outline) and draw the bitmap at position + (left, -top), its width stretched by
// scaleX (the layout transform may scale x and y differently).
struct TextCommand {
    FontFace face = 0;
    int pixelSize = 0;
    float scaleX = 1;
    GlyphStyle style = GlyphStyle::Plain;
    float outline = 0;  // thickness in pixels, for GlyphStyle::Outline
    Colour colour = kWhite;
    std::uint32_t firstGlyph = 0;
    std::uint32_t glyphCount = 0;
    bool operator==(const TextCommand&) const = default;
};

// A picture is the SVG file assets/gui/<name>.svg, drawn stretched over rect.
struct PictureCommand {
    std::uint32_t picture = 0;  // DrawList::pictureName(picture)
    Rect rect;
    Colour colour = kWhite;
    Border source;  // 9-slice edges in the SVG's own units
    Border border;  // the same edges on the screen, in pixels
    bool keepAspect = false;
    bool operator==(const PictureCommand&) const = default;
};

// Clip to rect (already intersected with the enclosing clip) until the matching pop.
struct PushClipCommand {
    Rect rect;
    bool operator==(const PushClipCommand&) const = default;
};

struct PopClipCommand {
    bool operator==(const PopClipCommand&) const = default;
};

using DrawCommand =
    std::variant<QuadCommand, TextCommand, PictureCommand, PushClipCommand, PopClipCommand>;

class DrawList {
public:
    // Room for a busy screen from the start, so a frame that shows one text more than any before
    // it (a hint, a banner) does not grow the lists in the middle of a run.
    DrawList();

    void clear();

    void addQuad(Rect rect, Colour colour);
    void addPicture(std::string_view name, Rect rect, Colour colour, Border source, Border border,
                    bool keepAspect = false);
    // Starts a text run; the glyphs added next belong to it.
    void beginText(const TextCommand& run);
    void addGlyph(PlacedGlyph glyph);
    void addGlyphs(std::span<const PlacedGlyph> glyphs);
    void pushClip(Rect rect);
    void popClip();

    const std::vector<DrawCommand>& commands() const { return commands_; }
    std::span<const PlacedGlyph> glyphs(const TextCommand& run) const;
    const std::string& pictureName(std::uint32_t picture) const { return pictures_[picture]; }
    // The same commands, glyphs and pictures: the same picture on the screen.
    bool operator==(const DrawList& other) const {
        return commands_ == other.commands_ && glyphs_ == other.glyphs_ &&
               pictures_ == other.pictures_;
    }

private:
    std::vector<DrawCommand> commands_;
    std::vector<PlacedGlyph> glyphs_;
    // Names seen so far; commands refer to them by index so drawing copies no strings.
    std::vector<std::string> pictures_;
    std::size_t openText_ = 0;
    bool textOpen_ = false;
};

}  // namespace engine
