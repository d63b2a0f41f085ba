#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "platform/core/log.h"
#include "platform/gui/font_locator.h"

namespace engine {

namespace {

// Texts of different lengths compare unequal. The casts matter because tolower is undefined for
// negative values, which bytes of a UTF-8 name can be where char is signed.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The file a pattern of a match or a font set names, emboldened when bold is asked of a font
// lighter than that.
std::optional<FontFile> fileOf(FcPattern* match, bool bold) {
    FcChar8* file = nullptr;
    FontFile found;
    // Stays regular when the pattern gives no integer weight, so such a font is emboldened for
    // bold.
    int weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
        return std::nullopt;
    }
    FcPatternGetInteger(match, FC_INDEX, 0, &found.index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    // The string belongs to the pattern, so it is copied before the caller can destroy that.
    found.path = reinterpret_cast<const char*>(file);
    // For bold, a medium face (100) is emboldened while a demibold one (180) is left as it is.
    found.embolden = bold && weight < FC_WEIGHT_DEMIBOLD;
    return found;
}

}  // namespace

struct FontLocator::Impl {
    FcConfig* config = nullptr;
    std::string language;
    // fontconfig's ranking of every font for each weight and the current language, made when a
    // character first needs a font other than the preferred one.
    std::array<FcFontSet*, 2> sorted{};

    // Nulling each slot makes sortedFor rebuild it and keeps a second call from destroying it
    // twice.
    void forgetSorted() {
        for (FcFontSet*& set : sorted) {
            if (set) {
                FcFontSetDestroy(set);
                set = nullptr;
            }
        }
    }

    // The set stays owned by this struct and is valid until forgetSorted; without a configuration
    // the result is null.
    const FcFontSet* sortedFor(bool bold) {
        FcFontSet*& set = sorted[bold ? 1 : 0];
        if (set || !config) {
            return set;
        }
        FcPattern* wanted = FcPatternCreate();
        FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcPatternAddInteger(wanted, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        if (!language.empty()) {
            FcLangSet* languages = FcLangSetCreate();
            FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>(language.c_str()));
            FcPatternAddLangSet(wanted, FC_LANG, languages);
            // The pattern holds its own copy of the language set.
            FcLangSetDestroy(languages);
        }
        FcConfigSubstitute(config, wanted, FcMatchPattern);
        FcDefaultSubstitute(wanted);
        FcResult result = FcResultNoMatch;
        // FcFalse turns trimming off, so fonts that add no new characters stay in the ranking and
        // candidates can offer them too.
        set = FcFontSort(config, wanted, FcFalse, nullptr, &result);
        FcPatternDestroy(wanted);
        return set;
    }
};

FontLocator::FontLocator() : impl_(std::make_unique<Impl>()) {
    impl_->config = FcInitLoadConfigAndFonts();
    if (!impl_->config) {
        Log::error("font: fontconfig has no configuration; texts are not drawn");
    }
}

FontLocator::~FontLocator() {
    impl_->forgetSorted();
    if (impl_->config) {
        FcConfigDestroy(impl_->config);
    }
}

bool FontLocator::ok() const {
    return impl_->config != nullptr;
}

std::optional<FontFile> FontLocator::find(const std::string& pattern, bool bold) {
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!wanted) {
        Log::error("font: cannot understand the font name '" + pattern + "'");
        return std::nullopt;
    }
    FcChar8* family = nullptr;
    // Copied now because substitution adds other families to the pattern, which is also destroyed
    // before the comparison.
    std::string wantedFamily;
    if (FcPatternGetString(wanted, FC_FAMILY, 0, &family) == FcResultMatch) {
        wantedFamily = reinterpret_cast<const char*>(family);
    }
    FcConfigSubstitute(impl_->config, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(impl_->config, wanted, &result);
    FcPatternDestroy(wanted);
    // fontconfig always offers some font; only the family asked for will do.
    bool sameFamily = wantedFamily.empty();
    // A font can carry several family names, for instance in different languages, and any of them
    // may agree. A pattern without a family accepts whatever matched.
    for (int i = 0;
         match && !sameFamily && FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch;
         ++i) {
        sameFamily = equalsIgnoringCase(reinterpret_cast<const char*>(family), wantedFamily);
    }
    const std::optional<FontFile> file = match && sameFamily ? fileOf(match, bold) : std::nullopt;
    if (match) {
        FcPatternDestroy(match);
    }
    return file;
}

void FontLocator::setLanguage(const std::string& language) {
    impl_->language = language;
    // The cached rankings were sorted for the previous language.
    impl_->forgetSorted();
}

std::optional<FontFile> FontLocator::best(bool bold) {
    const FcFontSet* set = impl_->sortedFor(bold);
    for (int i = 0; set && i < set->nfont; ++i) {
        if (auto file = fileOf(set->fonts[i], bold)) {
            return file;
        }
    }
    return std::nullopt;
}

std::vector<FontFile> FontLocator::candidates(bool bold, char32_t codepoint) {
    std::vector<FontFile> files;
    const FcFontSet* set = impl_->sortedFor(bold);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcCharSet* characters = nullptr;
        // The character set still belongs to the font's pattern and must not be destroyed here.
        if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &characters) == FcResultMatch &&
            FcCharSetHasChar(characters, codepoint)) {
            if (auto file = fileOf(set->fonts[i], bold)) {
                files.push_back(std::move(*file));
            }
        }
    }
    return files;
}

}  // namespace engine
