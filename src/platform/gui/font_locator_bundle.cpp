// The browser has no font configuration: the fonts the texts need ship in the bundle, subset to
// the characters of the game's texts in its seven languages, one file per family and weight,
// ranked Latin and Cyrillic first, then Japanese.
#include <filesystem>
#include <string_view>

#include "platform/core/paths.h"
#include "platform/gui/font_locator.h"

namespace engine {

namespace {

struct BundledFont {
    std::string_view family;
    bool bold;
    std::string_view file;
};

constexpr BundledFont kBundled[] = {
    {"DejaVu Sans", false, "DejaVuSans.ttf"},
    {"DejaVu Sans", true, "DejaVuSans-Bold.ttf"},
    {"IPAGothic", false, "ipag.ttf"},
};

std::optional<FontFile> bundled(const BundledFont& font, bool bold) {
    const std::filesystem::path path = Paths::assets() / "fonts" / font.file;
    if (!std::filesystem::exists(path)) {
        return std::nullopt;
    }
    return FontFile{path.string(), 0, bold && !font.bold};
}

constexpr std::string_view kRanking[] = {"DejaVu Sans", "IPAGothic"};

// Each family in rank order: its file of the weight, else its regular one, emboldened.
std::vector<FontFile> ranked(bool bold) {
    std::vector<FontFile> files;
    for (const std::string_view family : kRanking) {
        const BundledFont* chosen = nullptr;
        for (const BundledFont& font : kBundled) {
            if (font.family == family && (font.bold == bold || (!font.bold && !chosen))) {
                chosen = &font;
            }
        }
        if (auto file = chosen ? bundled(*chosen, bold) : std::nullopt) {
            files.push_back(std::move(*file));
        }
    }
    return files;
}

}  // namespace

struct FontLocator::Impl {};

FontLocator::FontLocator() : impl_(std::make_unique<Impl>()) {}

FontLocator::~FontLocator() = default;

bool FontLocator::ok() const {
    return true;
}

std::optional<FontFile> FontLocator::find(const std::string& pattern, bool bold) {
    const std::string_view family = std::string_view(pattern).substr(0, pattern.find(':'));
    const bool boldStyle = pattern.find("style=Bold") != std::string::npos;
    for (const BundledFont& font : kBundled) {
        if (font.family == family && font.bold == boldStyle) {
            return bundled(font, bold);
        }
    }
    return std::nullopt;
}

void FontLocator::setLanguage(const std::string&) {}

std::optional<FontFile> FontLocator::best(bool bold) {
    std::vector<FontFile> files = ranked(bold);
    if (files.empty()) {
        return std::nullopt;
    }
    return files.front();
}

std::vector<FontFile> FontLocator::candidates(bool bold, char32_t) {
    return ranked(bold);
}

}  // namespace engine
