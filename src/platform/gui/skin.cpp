/*
 * Turns skin text into a table of named styles that starts out with the built-in ones. Each line
 * is cut into tokens that are views of the caller's text; its style starts from like= or from a
 * plain Style, its keys are read through kSettings, and it is stored only if the whole line reads
 * without error. Lines are taken from top to bottom, so a like= sees the built-ins and the good
 * lines above it. Lookups of unknown names fall back to the label style, which the constructor
 * puts in.
 */
#include "platform/gui/skin.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/numbers.h"
#include "platform/gui/picture_file.h"

namespace engine {

namespace {

// "a,b,c" into exactly `count` numbers.
template <size_t count>
std::optional<std::array<float, count>> parseFloats(std::string_view text) {
    std::array<float, count> values{};
    for (size_t i = 0; i < count; ++i) {
        const size_t comma = text.find(',');
        // A comma must be missing at the last number and nowhere else. For two numbers, "3,-2"
        // passes, "3" fails at i = 0 for want of a comma, and "3,2,1" fails at i = 1 because a
        // comma is left over.
        if ((comma == std::string_view::npos) != (i == count - 1)) {
            return std::nullopt;
        }
        const auto value = numbers::parseFloat(text.substr(0, comma));
        if (!value) {
            return std::nullopt;
        }
        values[i] = *value;
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
    }
    return values;
}

std::optional<Colour> parseColour(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
        return std::nullopt;
    }
    // Alpha stays 1 unless the text has a fourth pair of digits: 7 characters give i = 0 to 2, 9
    // characters give i = 0 to 3.
    Colour colour{0, 0, 0, 1};
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        unsigned value = 0;
        const char* begin = text.data() + 1 + i * 2;
        const auto [end, error] = std::from_chars(begin, begin + 2, value, 16);
        // from_chars stops at the first character that is not a hex digit and still reports
        // success, so the end is checked too: "1g" reads as 1 but ends one character early.
        if (error != std::errc() || end != begin + 2) {
            return std::nullopt;
        }
        colour[static_cast<int>(i)] = static_cast<float>(value) / 255.0f;
    }
    return colour;
}

// Readers of one key's value into a style; false for a bad value.
template <Colour Style::*member>
bool readColour(Style& s, std::string_view v) {
    const auto c = parseColour(v);
    if (!c) {
        return false;
    }
    s.*member = *c;
    return true;
}

// Zero is let through, as it has a meaning of its own for a font size and for a fixed width or
// height.
template <float Style::*member>
bool readSize(Style& s, std::string_view v) {
    const auto f = numbers::parseFloat(v);
    if (!f || *f < 0) {
        return false;
    }
    s.*member = *f;
    return true;
}

bool readFont(Style& s, std::string_view v) {
    if (v != "regular" && v != "bold") {
        return false;
    }
    s.weight = v == "bold" ? FontWeight::Bold : FontWeight::Regular;
    return true;
}

bool readAlign(Style& s, std::string_view v) {
    if (v == "left") {
        s.alignment = Alignment::Left;
    } else if (v == "centre" || v == "center") {
        s.alignment = Alignment::Centre;
    } else if (v == "right") {
        s.alignment = Alignment::Right;
    } else {
        return false;
    }
    return true;
}

bool readWrap(Style& s, std::string_view v) {
    if (v != "yes" && v != "no") {
        return false;
    }
    s.wordWrap = v == "yes";
    return true;
}

// The offsets may be negative. Shadow and outline set the same `layer`, so the later key on a line
// decides what is drawn: "shadow=2,2 outline=3" ends as an outline.
bool readShadow(Style& s, std::string_view v) {
    const auto xy = parseFloats<2>(v);
    if (!xy) {
        return false;
    }
    s.layer = GlyphStyle::Shadow;
    s.shadowOffset = {(*xy)[0], (*xy)[1]};
    return true;
}

// Unlike the sizes read by readSize, an outline of 0 is refused.
bool readOutline(Style& s, std::string_view v) {
    const auto f = numbers::parseFloat(v);
    if (!f || *f <= 0) {
        return false;
    }
    s.layer = GlyphStyle::Outline;
    s.outline = *f;
    return true;
}

// A picture is a plain file name under the skin's folder, never a path.
bool readPicture(Style& s, std::string_view v) {
    // The dot is refused because pictureFile adds ".png" itself: the value is "logo", not
    // "logo.png". An empty value is refused as well, so a picture taken over through like= can be
    // replaced but not removed.
    if (v.empty() || v.find_first_of("/\\.") != std::string_view::npos) {
        return false;
    }
    s.picture = v;
    return true;
}

bool readFit(Style& s, std::string_view v) {
    if (v != "keep" && v != "fill") {
        return false;
    }
    s.keepAspect = v == "keep";
    return true;
}

// All four widths are needed and none may be negative: parseFloats turns down "8,8,8".
bool readBorder(Style& s, std::string_view v) {
    const auto b = parseFloats<4>(v);
    if (!b || std::any_of(b->begin(), b->end(), [](float f) { return f < 0; })) {
        return false;
    }
    s.border = {(*b)[0], (*b)[1], (*b)[2], (*b)[3]};
    return true;
}

// A key and the function that checks its value and writes it into the style.
struct Setting {
    std::string_view key;
    bool (*read)(Style&, std::string_view);
};

// The keys applySettings knows; a new key needs a row here. like= has none, because startFromLike
// handles it before these are read.
constexpr Setting kSettings[] = {
    {"size", readSize<&Style::fontSize>},
    {"font", readFont},
    {"align", readAlign},
    {"wrap", readWrap},
    {"text", readColour<&Style::text>},
    {"shadow", readShadow},
    {"outline", readOutline},
    {"fill", readColour<&Style::fill>},
    {"picture", readPicture},
    {"border", readBorder},
    {"fit", readFit},
    {"normal", readColour<&Style::normal>},
    {"hover", readColour<&Style::hover>},
    {"active", readColour<&Style::active>},
    {"width", readSize<&Style::fixedWidth>},
    {"height", readSize<&Style::fixedHeight>},
};

// A '#' begins a comment only where a token would begin, so "text=#ffffff" keeps its colour while
// "label # note" ends after "label". The '\r' of a Windows line end counts as a blank. The tokens
// point into `line` and must not outlive its text.
std::vector<std::string_view> tokens(std::string_view line) {
    std::vector<std::string_view> out;
    size_t at = 0;
    while (true) {
        at = line.find_first_not_of(" \t\r", at);
        if (at == std::string_view::npos || line[at] == '#') {
            return out;
        }
        const size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
        out.push_back(line.substr(at, end - at));
        at = end;
    }
}

// A name without a branch, such as the label, gets size 32 and otherwise the defaults of Style:
// white text and a fill of alpha 0.
Style defaultStyle(std::string_view name) {
    Style s;
    s.name = name;
    s.fontSize = 32;
    if (name == Skin::kBox) {
        s.fill = {0, 0, 0, 0.6f};
    } else if (name == Skin::kButton) {
        s.fontSize = 30;
        s.fill = {0.96f, 0.65f, 0.14f, 1};
        s.hover = {1, 0.95f, 0.8f, 1};
        s.active = {0.8f, 0.7f, 0.5f, 1};
    } else if (name == Skin::kSlider) {
        s.fill = {0, 0, 0, 0.4f};
    } else if (name == Skin::kSliderThumb) {
        s.fill = kWhite;
    } else if (name == Skin::kFocus) {
        s.fill = kWhite;
        s.outline = 4;
    }
    return s;
}

// The first line of text, taken off it.
std::string_view nextLine(std::string_view& text) {
    // Both min calls serve a last line without '\n': the line is then all of the text, and nothing
    // is left of it.
    const size_t newline = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(std::min(newline + 1, text.size()));
    return line;
}

// What is wrong with a line's style name, if anything.
std::optional<std::string> nameProblem(std::string_view name,
                                       const std::set<std::string, std::less<>>& defined) {
    if (name.find('=') != std::string_view::npos) {
        return "a style line starts with its name, not '" + std::string(name) + "'";
    }
    // `defined` holds only what this text has defined so far, so a built-in style may be redefined
    // once, and a name whose line failed may be used again.
    if (defined.contains(name)) {
        return "style '" + std::string(name) + "' is defined twice";
    }
    return std::nullopt;
}

// A key=value token; no value when it has no '='.
std::pair<std::string_view, std::optional<std::string_view>> keyValue(std::string_view token) {
    // Only the first '=' splits: "a=b=c" has the value "b=c". "size=" has an empty value, which is
    // not the same as none.
    const size_t eq = token.find('=');
    if (eq == std::string_view::npos) {
        return {token, std::nullopt};
    }
    return {token.substr(0, eq), token.substr(eq + 1)};
}

// A line's style starts as the one its like= names, wherever like= stands on the line.
std::optional<std::string> startFromLike(const Skin& skin,
                                         const std::vector<std::string_view>& parts, Style& style) {
    for (size_t i = 1; i < parts.size(); ++i) {
        const auto [key, value] = keyValue(parts[i]);
        if (key != "like") {
            continue;
        }
        // A bare "like" becomes the empty name. has() does not take that for the label as style()
        // does, so it ends as an error.
        const std::string_view base = value.value_or(std::string_view());
        if (!skin.has(base)) {
            return "like='" + std::string(base) + "' names no style defined above";
        }
        // The whole style is replaced, its name included, so the caller sets the name afterwards.
        // Of several like= on a line the last one wins.
        style = skin.style(base);
    }
    return std::nullopt;
}

// Every key=value of the line but like=, in order; the first problem stops the line.
std::optional<std::string> applySettings(const std::vector<std::string_view>& parts, Style& style) {
    for (size_t i = 1; i < parts.size(); ++i) {
        const auto [key, value] = keyValue(parts[i]);
        if (!value) {
            return "'" + std::string(parts[i]) + "' is not key=value";
        }
        // Already applied by startFromLike. That is why "size=20 like=button" ends with size 20
        // and not the button's 30.
        if (key == "like") {
            continue;
        }
        const auto setting = std::find_if(std::begin(kSettings), std::end(kSettings),
                                          [key = key](const Setting& s) { return s.key == key; });
        if (setting == std::end(kSettings)) {
            return "unknown key '" + std::string(key) + "'";
        }
        // Keys before a bad one have already been written into the style by now; parse drops the
        // whole style.
        if (!setting->read(style, *value)) {
            return "bad value '" + std::string(*value) + "' for " + std::string(key);
        }
    }
    return std::nullopt;
}

}  // namespace

Skin::Skin() {
    for (const std::string_view name : {kLabel, kBox, kButton, kSlider, kSliderThumb, kFocus}) {
        styles_.emplace(std::string(name), defaultStyle(name));
    }
}

const Skin& Skin::builtIn() {
    static const Skin skin;
    return skin;
}

Skin Skin::load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::error("skin: cannot read " + path.string() + "; using the built-in styles");
        return Skin();
    }
    std::stringstream text;
    text << in.rdbuf();
    // The folder of the skin file is also where its pictures are looked for.
    return parse(text.str(), path.string(), path.parent_path());
}

Skin Skin::parse(std::string_view text, std::string_view source,
                 const std::filesystem::path& pictureDir) {
    Skin skin;
    std::set<std::string, std::less<>> defined;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::vector<std::string_view> parts = tokens(nextLine(text));
        if (parts.empty()) {
            continue;
        }
        const std::string where =
            "skin: " + std::string(source) + " line " + std::to_string(lineNumber) + ": ";
        const std::string_view name = parts[0];
        if (const auto problem = nameProblem(name, defined)) {
            Log::error(where + *problem);
            continue;
        }
        // A redefined built-in does not inherit its old look: "button size=20" starts from a plain
        // Style and has no visible fill, while "button like=button size=20" keeps the built-in
        // fill and tints.
        Style style;
        std::optional<std::string> error = startFromLike(skin, parts, style);
        style.name = name;
        if (!error) {
            error = applySettings(parts, style);
        }
        if (error) {
            Log::error(where + *error + "; style '" + std::string(name) + "' is left out");
            continue;
        }
        // Only the scale 1 file is looked for. A missing picture is logged, but the style is still
        // stored.
        if (!style.picture.empty() && !pictureDir.empty() &&
            !std::filesystem::exists(pictureFile(pictureDir, style.picture))) {
            Log::error(where + "no picture " + pictureFile(pictureDir, style.picture).string());
        }
        defined.emplace(name);
        skin.styles_.insert_or_assign(std::string(name), std::move(style));
    }
    return skin;
}

bool Skin::has(std::string_view name) const {
    return styles_.find(name) != styles_.end();
}

const Style& Skin::style(std::string_view name) const {
    if (name.empty()) {
        name = kLabel;
    }
    if (const auto it = styles_.find(name); it != styles_.end()) {
        return it->second;
    }
    // Each unknown name is remembered, so that a control drawn in every frame does not fill the
    // log. This writes to the skin even through a const reference.
    if (!reportedMissing_.contains(name)) {
        reportedMissing_.emplace(name);
        Log::error("skin: no style '" + std::string(name) + "'; drawn as the default label");
    }
    // Needs no check: the constructor adds the label, and no method removes a style.
    return styles_.find(kLabel)->second;
}

}  // namespace engine
