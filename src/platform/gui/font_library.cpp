#include "platform/gui/font_library.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <optional>
#include <set>
#include <unordered_map>

#include "platform/core/log.h"

namespace engine {

namespace {

// Scripts named in the one line logged when no face covers them.
enum class Script { Latin, Greek, Cyrillic, Japanese, Other, Count };

Script scriptOf(char32_t c) {
    if (c < 0x0250) {
        return Script::Latin;
    }
    if (c >= 0x0370 && c < 0x0400) {
        return Script::Greek;
    }
    if (c >= 0x0400 && c < 0x0530) {
        return Script::Cyrillic;
    }
    if ((c >= 0x3000 && c < 0x3100) || (c >= 0x3400 && c < 0x4DC0) || (c >= 0x4E00 && c < 0xA000) ||
        (c >= 0xFF00 && c < 0xFFF0)) {
        return Script::Japanese;
    }
    return Script::Other;
}

const char* scriptName(Script s) {
    switch (s) {
        case Script::Latin:
            return "Latin";
        case Script::Greek:
            return "Greek";
        case Script::Cyrillic:
            return "Cyrillic";
        case Script::Japanese:
            return "Japanese";
        default:
            return "some characters";
    }
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

struct FontLibrary::Impl {
    struct Face {
        FT_Face face = nullptr;
        std::string name;
        std::string path;
        int index = 0;
        bool embolden = false;  // a regular face standing in for bold
        int size = 0;           // pixel size currently set on the FT_Face
    };

    FT_Library ft = nullptr;
    FT_Stroker stroker = nullptr;
    std::vector<Face> faces;
    std::array<std::vector<FontFace>, 2> chains;
    std::unordered_map<std::uint64_t, GlyphRef> glyphs;
    std::unordered_map<std::uint64_t, float> advances;
    std::array<bool, static_cast<size_t>(Script::Count)> reported{};
    // Fonts found missing, told once though both weights ask for them.
    std::set<std::string> missing;

    void reportMissing(const std::string& pattern) {
        if (missing.insert(pattern).second) {
            Log::error("font: '" + pattern + "' is not installed");
        }
    }

    ~Impl() {
        for (Face& f : faces) {
            FT_Done_Face(f.face);
        }
        if (stroker) {
            FT_Stroker_Done(stroker);
        }
        if (ft) {
            FT_Done_FreeType(ft);
        }
    }

    bool valid(FontFace face) const { return face >= 0 && face < static_cast<int>(faces.size()); }

    FT_Face sized(FontFace face, int pixelSize) {
        Face& f = faces[face];
        if (f.size != pixelSize) {
            FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(pixelSize));
            f.size = pixelSize;
        }
        return f.face;
    }

    // Finds the pattern's font with fontconfig and opens it, reusing a face already open.
    std::optional<FontFace> open(FcConfig* config, const std::string& pattern, bool bold) {
        FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
        if (!wanted) {
            Log::error("font: cannot understand the font name '" + pattern + "'");
            return std::nullopt;
        }
        FcChar8* family = nullptr;
        std::string wantedFamily;
        if (FcPatternGetString(wanted, FC_FAMILY, 0, &family) == FcResultMatch) {
            wantedFamily = reinterpret_cast<const char*>(family);
        }
        FcConfigSubstitute(config, wanted, FcMatchPattern);
        FcDefaultSubstitute(wanted);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, wanted, &result);
        FcPatternDestroy(wanted);
        if (!match) {
            reportMissing(pattern);
            return std::nullopt;
        }
        // fontconfig always offers some font; only the family asked for will do.
        bool sameFamily = wantedFamily.empty();
        for (int i = 0;
             !sameFamily && FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch;
             ++i) {
            sameFamily = equalsIgnoringCase(reinterpret_cast<const char*>(family), wantedFamily);
        }
        FcChar8* file = nullptr;
        int index = 0;
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        const bool embolden = bold && weight < FC_WEIGHT_DEMIBOLD;
        const bool hasFile = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        const std::string path = hasFile ? reinterpret_cast<const char*>(file) : "";
        FcPatternDestroy(match);
        if (!sameFamily || path.empty()) {
            reportMissing(pattern);
            return std::nullopt;
        }
        for (size_t i = 0; i < faces.size(); ++i) {
            if (faces[i].path == path && faces[i].index == index && faces[i].embolden == embolden) {
                return static_cast<FontFace>(i);
            }
        }
        FT_Face face = nullptr;
        if (FT_New_Face(ft, path.c_str(), index, &face) != 0) {
            Log::error("font: cannot read " + path);
            return std::nullopt;
        }
        std::string name = face->family_name ? face->family_name : "?";
        if (face->style_name) {
            name += std::string(" ") + face->style_name;
        }
        if (embolden) {
            name += " (emboldened)";
        }
        faces.push_back({face, std::move(name), path, index, embolden, 0});
        return static_cast<FontFace>(faces.size() - 1);
    }
};

FontLibrary::Chain FontLibrary::defaultChain() {
    return {{"DejaVu Sans:style=Book", "IPAGothic"}, {"DejaVu Sans:style=Bold", "IPAGothic"}};
}

FontLibrary::FontLibrary() : FontLibrary(defaultChain()) {}

FontLibrary::FontLibrary(const Chain& chain) : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->ft) != 0) {
        impl_->ft = nullptr;
        Log::error("font: FreeType does not start; texts are not drawn");
        return;
    }
    FT_Stroker_New(impl_->ft, &impl_->stroker);
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        Log::error("font: fontconfig has no configuration; texts are not drawn");
        return;
    }
    const std::array<const std::vector<std::string>*, 2> patterns{&chain.regular, &chain.bold};
    for (size_t w = 0; w < patterns.size(); ++w) {
        for (const std::string& pattern : *patterns[w]) {
            if (const auto face = impl_->open(config, pattern, w == 1)) {
                impl_->chains[w].push_back(*face);
            }
        }
    }
    FcConfigDestroy(config);
    for (size_t w = 0; w < impl_->chains.size(); ++w) {
        if (impl_->chains[w].empty()) {
            Log::error(std::string("font: no ") + (w == 0 ? "regular" : "bold") +
                       " font found; those texts are not drawn");
        }
    }
}

FontLibrary::~FontLibrary() = default;

bool FontLibrary::hasFaces(FontWeight weight) const {
    return !impl_->chains[static_cast<size_t>(weight)].empty();
}

int FontLibrary::faceCount() const {
    return static_cast<int>(impl_->faces.size());
}

const std::string& FontLibrary::faceName(FontFace face) const {
    return impl_->faces.at(face).name;
}

const std::string& FontLibrary::facePath(FontFace face) const {
    return impl_->faces.at(face).path;
}

GlyphRef FontLibrary::glyphFor(FontWeight weight, char32_t codepoint) {
    const std::uint64_t key = (static_cast<std::uint64_t>(weight) << 32) | codepoint;
    if (const auto it = impl_->glyphs.find(key); it != impl_->glyphs.end()) {
        return it->second;
    }
    const std::vector<FontFace>& chain = impl_->chains[static_cast<size_t>(weight)];
    GlyphRef found{chain.empty() ? -1 : chain.front(), 0};
    for (const FontFace face : chain) {
        const FT_UInt index = FT_Get_Char_Index(impl_->faces[face].face, codepoint);
        if (index != 0) {
            found = {face, index};
            break;
        }
    }
    if (found.index == 0 && !chain.empty()) {
        const Script script = scriptOf(codepoint);
        bool& reported = impl_->reported[static_cast<size_t>(script)];
        if (!reported) {
            reported = true;
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(codepoint));
            Log::error(std::string("font: no font covers ") + scriptName(script) + " (" + code +
                       "); those texts show as boxes");
        }
    }
    impl_->glyphs.emplace(key, found);
    return found;
}

float FontLibrary::advance(GlyphRef glyph, int pixelSize) {
    if (!impl_->valid(glyph.face) || pixelSize <= 0) {
        return 0;
    }
    const std::uint64_t key = (static_cast<std::uint64_t>(glyph.face) << 48) |
                              (static_cast<std::uint64_t>(pixelSize & 0xFFFF) << 32) | glyph.index;
    if (const auto it = impl_->advances.find(key); it != impl_->advances.end()) {
        return it->second;
    }
    FT_Fixed value = 0;
    FT_Get_Advance(impl_->sized(glyph.face, pixelSize), glyph.index, FT_LOAD_NO_HINTING, &value);
    const float pixels = static_cast<float>(value) / 65536.0f;
    impl_->advances.emplace(key, pixels);
    return pixels;
}

FontMetrics FontLibrary::metrics(FontWeight weight, int pixelSize) {
    const std::vector<FontFace>& chain = impl_->chains[static_cast<size_t>(weight)];
    if (chain.empty()) {
        return {};
    }
    // Unrounded design metrics, so layout does not depend on hinting.
    const FT_Face face = impl_->faces[chain.front()].face;
    const float scale = static_cast<float>(pixelSize) / static_cast<float>(face->units_per_EM);
    return {face->ascender * scale, face->descender * scale, face->height * scale};
}

GlyphBitmap FontLibrary::rasterize(FontFace face, std::uint32_t glyphIndex, int pixelSize,
                                   float outlineThickness) {
    GlyphBitmap out;
    if (!impl_->valid(face) || pixelSize <= 0) {
        return out;
    }
    const FT_Face ftFace = impl_->sized(face, pixelSize);
    if (FT_Load_Glyph(ftFace, glyphIndex, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) {
        return out;
    }
    if (impl_->faces[face].embolden && ftFace->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline_Embolden(&ftFace->glyph->outline, pixelSize * 64 / 20);
    }
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(ftFace->glyph, &glyph) != 0) {
        return out;
    }
    if (outlineThickness > 0 && impl_->stroker && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Stroker_Set(impl_->stroker, static_cast<FT_Fixed>(outlineThickness * 64.0f),
                       FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        FT_Glyph_StrokeBorder(&glyph, impl_->stroker, 0, 1);
    }
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
        const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
        out.width = static_cast<int>(bitmap.width);
        out.height = static_cast<int>(bitmap.rows);
        out.left = bitmapGlyph->left;
        out.top = bitmapGlyph->top;
        out.pixels.resize(static_cast<size_t>(out.width) * out.height);
        for (int row = 0; row < out.height; ++row) {
            const unsigned char* src = bitmap.pitch >= 0
                                           ? bitmap.buffer + row * bitmap.pitch
                                           : bitmap.buffer + (out.height - 1 - row) * -bitmap.pitch;
            std::copy(src, src + out.width, out.pixels.begin() + row * out.width);
        }
    }
    FT_Done_Glyph(glyph);
    return out;
}

}  // namespace engine
