#pragma once
// A skin: the named styles the screens draw with, plus the default label, box, button and
// slider styles and the focus ring. It is data, read from a text file (assets/gui/skin.txt):
//
//   # comment
//   name key=value key=value ...
//
// one style a line. like=OTHER starts from a style defined above. Keys: size, font
// (regular|bold), align (left|centre|right), wrap (yes|no), text, shadow=DX,DY, outline,
// fill, picture, border=L,T,R,B, fit (fill|keep), normal, hover, active, width, height. Colours are
// #rrggbb or #rrggbbaa; sizes are virtual units.
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/gui/style.h"

namespace engine {

class Skin {
public:
    // The built-in defaults only.
    Skin();

    // Reads a skin file. A malformed line is reported with its line number and skipped; an
    // unreadable file leaves the built-in defaults.
    static Skin load(const std::filesystem::path& path);
    // The same from text; `source` names it in error lines, pictures are looked for in
    // pictureDir when one is given.
    static Skin parse(std::string_view text, std::string_view source,
                      const std::filesystem::path& pictureDir = {});

    static const Skin& builtIn();

    // A style by name; "" is the default label. An unknown name logs once and draws as the
    // default label.
    const Style& style(std::string_view name) const;
    bool has(std::string_view name) const;
    std::size_t size() const { return styles_.size(); }

    const Style& label() const { return style(kLabel); }
    const Style& box() const { return style(kBox); }
    const Style& button() const { return style(kButton); }
    const Style& slider() const { return style(kSlider); }
    const Style& sliderThumb() const { return style(kSliderThumb); }
    // The ring around the focused control: its picture (or fill) drawn around the control's
    // rectangle grown by `outline` on every side, tinted `normal`.
    const Style& focus() const { return style(kFocus); }

    static constexpr std::string_view kLabel = "label";
    static constexpr std::string_view kBox = "box";
    static constexpr std::string_view kButton = "button";
    static constexpr std::string_view kSlider = "slider";
    static constexpr std::string_view kSliderThumb = "slider_thumb";
    static constexpr std::string_view kFocus = "focus";

private:
    // Looked up by every control drawn, dozens of times a frame.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };
    std::unordered_map<std::string, Style, NameHash, std::equal_to<>> styles_;
    mutable std::set<std::string, std::less<>> reportedMissing_;
};

}  // namespace engine
