/*
 * Records drawing commands in call order, with the glyphs of all text runs in one shared array. A
 * run stays open from beginText() until another command or clear(), and glyphs added with no run
 * open are dropped. Picture names outlive clear(), so a name keeps its index from frame to frame.
 */
#include "platform/gui/draw_list.h"

namespace engine {

DrawList::DrawList() {
    commands_.reserve(256);
    glyphs_.reserve(2048);
}

void DrawList::clear() {
    commands_.clear();
    glyphs_.clear();
    textOpen_ = false;
}

void DrawList::addQuad(Rect rect, Colour colour) {
    textOpen_ = false;
    commands_.emplace_back(QuadCommand{rect, colour});
}

void DrawList::addPicture(std::string_view name, Rect rect, Colour colour, Border source,
                          Border border, bool keepAspect) {
    textOpen_ = false;
    std::uint32_t index = 0;
    while (index < pictures_.size() && pictures_[index] != name) {
        ++index;
    }
    if (index == pictures_.size()) {
        pictures_.emplace_back(name);
    }
    commands_.emplace_back(PictureCommand{index, rect, colour, source, border, keepAspect});
}

void DrawList::beginText(const TextCommand& run) {
    TextCommand command = run;
    // The range the caller passed is replaced: with 30 glyphs stored, the run starts at 30 and
    // counts up from 0.
    command.firstGlyph = static_cast<std::uint32_t>(glyphs_.size());
    command.glyphCount = 0;
    // An index rather than a pointer, since commands_ may move when it grows.
    openText_ = commands_.size();
    textOpen_ = true;
    commands_.emplace_back(command);
}

void DrawList::addGlyph(PlacedGlyph glyph) {
    addGlyphs({&glyph, 1});
}

void DrawList::addGlyphs(std::span<const PlacedGlyph> glyphs) {
    if (!textOpen_) {
        return;
    }
    glyphs_.insert(glyphs_.end(), glyphs.begin(), glyphs.end());
    std::get<TextCommand>(commands_[openText_]).glyphCount +=
        static_cast<std::uint32_t>(glyphs.size());
}

void DrawList::pushClip(Rect rect) {
    textOpen_ = false;
    commands_.emplace_back(PushClipCommand{rect});
}

void DrawList::popClip() {
    textOpen_ = false;
    commands_.emplace_back(PopClipCommand{});
}

std::span<const PlacedGlyph> DrawList::glyphs(const TextCommand& run) const {
    return std::span<const PlacedGlyph>(glyphs_).subspan(run.firstGlyph, run.glyphCount);
}

}  // namespace engine
