/*
 * Chooses a face for each character, turns text into positioned glyphs and renders glyphs to
 * bitmaps, with FreeType for the fonts and HarfBuzz for shaping. The constructor opens one
 * preferred face per weight; glyphFor() opens further ones when a character is lacking there.
 * shape() first tries to lay a run out from cached single characters and gives the whole run to
 * HarfBuzz when its characters affect one another. Shaping shares one HarfBuzz buffer, and each
 * face carries a current size, so every call may overwrite the working state of the one before. A
 * change of language empties the caches that depend on it and leaves the faces open.
 */
#include "platform/gui/font_library.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_STROKER_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <set>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/gui/font_locator.h"

namespace engine {

namespace {

// Scripts named in the one line logged when no face covers them.
enum class Script { Latin, Greek, Cyrillic, Japanese, Other, Count };

// Coarse ranges, enough to word a log line: everything below U+0250 counts as Latin, digits and
// punctuation included, and Han ideographs count as Japanese whatever the language.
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

}  // namespace

// A FontFace is an index into faces, which only grows, so it stays valid for the life of the
// library. A reference to an element does not survive openFile(), which may move the vector.
struct FontLibrary::Impl {
    // The 95 characters from the space to the tilde, so a table of their pairs takes 9025 bits.
    static constexpr size_t kPrintable = 0x7F - 0x20;

    // What shaping a character gives under one script at one size, alone and beside others: a
    // run whose characters each shape to one glyph, and whose neighbours neither kern, ligate
    // nor mark one another, is its characters' glyphs side by side, so it is laid out from
    // these without HarfBuzz (the distance label, shaped anew at each tenth).
    struct Independent {
        struct Glyph {
            std::uint32_t index = 0;
            hb_position_t advance = 0;
            bool single = false;  // one glyph, no offset
        };
        int pixelSize = 0;
        hb_script_t script = HB_SCRIPT_INVALID;
        // ASCII, which most texts are, at a glance; the rest by hash.
        std::array<Glyph, 128> ascii{};
        // Tells a filled entry from a default one, which would otherwise read as a character that
        // does not shape to one glyph.
        std::bitset<128> asciiKnown;
        std::unordered_map<char32_t, Glyph> glyphs;
        // Keyed by the two characters; true where they shape as they do alone. Pairs of
        // printable ASCII characters in the two tables.
        std::unordered_map<std::uint64_t, bool> pairs;
        // One bit says the pair was probed, the other holds the answer, so a pair found dependent
        // is not probed again.
        std::bitset<kPrintable * kPrintable> asciiPairKnown;
        std::bitset<kPrintable * kPrintable> asciiPairIndependent;
    };

    // Owns both handles; the shaper holds a reference of its own on the FT_Face.
    struct Face {
        FT_Face face = nullptr;
        hb_font_t* shaper = nullptr;
        std::string name;
        std::string path;
        int index = 0;
        bool embolden = false;  // a regular face standing in for bold
        int size = 0;           // pixel size currently set on the FT_Face
        int shaperSize = 0;     // ... and on the shaper
        std::vector<Independent> independent;
        size_t lastIndependent = 0;  // a face's texts come in one size after another
    };

    FT_Library ft = nullptr;
    FT_Stroker stroker = nullptr;
    FontLocator locator;
    hb_buffer_t* buffer = nullptr;
    std::vector<Face> faces;
    // By FontWeight; -1 while the weight has no face.
    std::array<FontFace, 2> preferred{-1, -1};
    std::string language;
    // Goes up with each change of language, after which glyphFor() may answer differently.
    unsigned generation = 0;
    hb_language_t shapingLanguage = HB_LANGUAGE_INVALID;
    std::unordered_map<std::uint64_t, GlyphRef> glyphs;
    // ASCII per weight at a glance: every text asks for each of its characters.
    std::array<std::array<GlyphRef, 128>, 2> asciiGlyphs{};
    std::array<std::bitset<128>, 2> asciiGlyphsKnown;
    // Keyed by face, size and glyph, none of which depends on the language, so setLanguage()
    // leaves it alone.
    std::unordered_map<std::uint64_t, float> advances;
    std::array<bool, static_cast<size_t>(Script::Count)> reported{};
    // Fonts found missing, told once though both weights ask for them.
    std::set<std::string> missing;

    // insert() reports true only for a pattern not seen before, which limits the log to one line
    // for each.
    void reportMissing(const std::string& pattern) {
        if (missing.insert(pattern).second) {
            Log::error("font: '" + pattern + "' is not installed");
        }
    }

    // Faces and stroker go before the library they were made from, since FT_Done_FreeType() takes
    // down whatever still belongs to it. Each handle is tested because the constructor may have
    // stopped before making it.
    ~Impl() {
        for (Face& f : faces) {
            hb_font_destroy(f.shaper);
            FT_Done_Face(f.face);
        }
        if (buffer) {
            hb_buffer_destroy(buffer);
        }
        if (stroker) {
            FT_Stroker_Done(stroker);
        }
        if (ft) {
            FT_Done_FreeType(ft);
        }
    }

    bool valid(FontFace face) const { return face >= 0 && face < static_cast<int>(faces.size()); }

    // Shapes into the buffer as a whole run would be: the script guessed from the run (given
    // here, so a pair probed alone gets the run's), the direction from the script.
    void shapeInBuffer(Face& f, std::u32string_view text, int pixelSize, hb_script_t script) {
        // At 16 pixels the scale is 1024, so an advance of half an em comes back as 512, which the
        // callers divide by 64 to get 8 pixels.
        if (f.shaperSize != pixelSize) {
            // 26.6 fixed point, unhinted, as the advances.
            hb_font_set_scale(f.shaper, pixelSize * 64, pixelSize * 64);
            f.shaperSize = pixelSize;
        }
        // Also forgets the language, script and direction of the last run, which is why they are
        // set again each time.
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(text.data()),
                            static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
        if (shapingLanguage != HB_LANGUAGE_INVALID) {
            hb_buffer_set_language(buffer, shapingLanguage);
        }
        hb_buffer_set_script(buffer, script);
        // Fills in only what is still unset: a script given above stays, and HB_SCRIPT_INVALID is
        // replaced by a guess from the text.
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(f.shaper, buffer, nullptr, 0);
    }

    // The script HarfBuzz would guess for the run: that of its first character of a real
    // script.
    static hb_script_t guessedScript(std::u32string_view text) {
        hb_unicode_funcs_t* const unicode = hb_unicode_funcs_get_default();
        // A run such as "12 км" skips the digits and the blank and gives Cyrillic; "12.5" runs to
        // the end and gives HB_SCRIPT_INVALID.
        for (const char32_t c : text) {
            // Spares ASCII the Unicode lookup. Setting bit 0x20 folds capitals onto small letters,
            // 'A' (0x41) onto 'a' (0x61), so one range check serves both.
            if (c < 0x80) {
                // ASCII letters are Latin; its digits, marks and blanks belong to no script.
                if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') {
                    return HB_SCRIPT_LATIN;
                }
                continue;
            }
            const hb_script_t script = hb_unicode_script(unicode, c);
            if (script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED &&
                script != HB_SCRIPT_UNKNOWN) {
                return script;
            }
        }
        return HB_SCRIPT_INVALID;
    }

    // Finds or makes the table for one size and script. The reference holds until the next table
    // is added to the same face, so callers must not keep it across another call.
    Independent& independentFor(Face& f, int pixelSize, hb_script_t script) {
        const auto matches = [&](const Independent& known) {
            return known.pixelSize == pixelSize && known.script == script;
        };
        // The bounds check matters after setLanguage(), which empties the tables but leaves this
        // index as it was.
        if (f.lastIndependent < f.independent.size() && matches(f.independent[f.lastIndependent])) {
            return f.independent[f.lastIndependent];
        }
        const auto it = std::find_if(f.independent.begin(), f.independent.end(), matches);
        // Right even when nothing matched: with three tables and no match it becomes 3, the place
        // of the one appended below.
        f.lastIndependent = static_cast<size_t>(it - f.independent.begin());
        if (it != f.independent.end()) {
            return *it;
        }
        Independent& made = f.independent.emplace_back();
        made.pixelSize = pixelSize;
        made.script = script;
        return made;
    }

    // Gives what a character shapes to by itself, from the tables or by probing it once. A probe
    // overwrites the shared buffer.
    const Independent::Glyph& alone(Face& f, Independent& known, char32_t c) {
        if (c < 0x80 && known.asciiKnown[c]) {
            return known.ascii[c];
        }
        if (const auto it = known.glyphs.find(c); it != known.glyphs.end()) {
            return it->second;
        }
        shapeInBuffer(f, std::u32string_view(&c, 1), known.pixelSize, known.script);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
        Independent::Glyph glyph;
        // No glyph or several leave the default entry with single false. It is cached all the
        // same, so the character is not probed again and its runs go to HarfBuzz.
        if (count == 1) {
            glyph = {info[0].codepoint, position[0].x_advance,
                     position[0].x_offset == 0 && position[0].y_offset == 0 &&
                         position[0].y_advance == 0};
        }
        if (c < 0x80) {
            known.asciiKnown[c] = true;
            return known.ascii[c] = glyph;
        }
        return known.glyphs.emplace(c, glyph).first->second;
    }

    // Row by first character, column by second: 'A' then 'V' is 33 * 95 + 54 = 3189.
    static std::optional<size_t> printablePair(char32_t a, char32_t b) {
        if (a < 0x20 || a >= 0x7F || b < 0x20 || b >= 0x7F) {
            return std::nullopt;
        }
        return (a - 0x20) * kPrintable + (b - 0x20);
    }

    // Tells whether two neighbours shape exactly as they do alone, by shaping the pair once and
    // comparing glyphs, advances and offsets.
    bool independentPair(Face& f, Independent& known, char32_t a, char32_t b) {
        const std::optional<size_t> printable = printablePair(a, b);
        if (printable && known.asciiPairKnown[*printable]) {
            return known.asciiPairIndependent[*printable];
        }
        const std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | b;
        if (!printable) {
            if (const auto it = known.pairs.find(key); it != known.pairs.end()) {
                return it->second;
            }
        }
        // Both must be fetched before the pair is shaped: alone() may use the same buffer and
        // would overwrite the pair's result.
        const Independent::Glyph first = alone(f, known, a);
        const Independent::Glyph second = alone(f, known, b);
        const char32_t pair[2] = {a, b};
        shapeInBuffer(f, std::u32string_view(pair, 2), known.pixelSize, known.script);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
        // The cluster must equal the position too, which shows that each glyph still belongs to
        // its own character and was not merged or reordered.
        const auto same = [&](unsigned i, const Independent::Glyph& glyph) {
            return info[i].codepoint == glyph.index && info[i].cluster == i &&
                   position[i].x_advance == glyph.advance && position[i].x_offset == 0 &&
                   position[i].y_offset == 0 && position[i].y_advance == 0;
        };
        // A kerned pair such as "AV" fails on an advance and a ligature on the count. The flag on
        // the second glyph catches the rest: HarfBuzz sets it where cutting the text there could
        // change the shaping.
        const bool independent =
            first.single && second.single && count == 2 && same(0, first) && same(1, second) &&
            (hb_glyph_info_get_glyph_flags(&info[1]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) == 0;
        if (printable) {
            known.asciiPairKnown[*printable] = true;
            known.asciiPairIndependent[*printable] = independent;
        } else {
            known.pairs.emplace(key, independent);
        }
        return independent;
    }

    // Appends the run's glyphs when every neighbouring pair shapes independently.
    bool layOutIndependent(Face& f, std::u32string_view text, int pixelSize,
                           std::vector<ShapedGlyph>& out) {
        const hb_script_t script = guessedScript(text);
        // HarfBuzz returns right-to-left runs in visual order, last character first, which the
        // loop below, going in text order, would not reproduce.
        if (hb_script_get_horizontal_direction(script) == HB_DIRECTION_RTL) {
            return false;
        }
        Independent& known = independentFor(f, pixelSize, script);
        const size_t start = out.size();
        for (size_t i = 0; i < text.size(); ++i) {
            // The reference stays good through independentPair(): an unordered_map does not move
            // its elements when others are inserted.
            const Independent::Glyph& glyph = alone(f, known, text[i]);
            if (!glyph.single || (i > 0 && !independentPair(f, known, text[i - 1], text[i]))) {
                // Takes back the glyphs already appended, so the caller can shape the whole run
                // again without doubling its beginning.
                out.resize(start);
                return false;
            }
            // The offsets are 0 because single requires it, and the character's index stands in
            // for HarfBuzz's cluster.
            out.push_back({glyph.index, static_cast<float>(glyph.advance) / 64.0f, 0, 0,
                           static_cast<std::uint32_t>(i)});
        }
        return true;
    }

    // Sets the size only when it changes. The index is not checked here, so callers test valid()
    // first.
    FT_Face sized(FontFace face, int pixelSize) {
        Face& f = faces[face];
        if (f.size != pixelSize) {
            FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(pixelSize));
            f.size = pixelSize;
        }
        return f.face;
    }

    // Opens a font file's face, reusing one already open.
    std::optional<FontFace> openFile(const std::string& path, int index, bool embolden) {
        // The embolden flag is part of the identity: one file can be open twice, once as it is and
        // once standing in for bold, because rasterize() draws the two differently.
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
        // The shaping face takes its own reference on the FT_Face and the font takes one on the
        // shaping face, so destroying the latter here only gives up the local reference.
        hb_face_t* shapingFace = hb_ft_face_create_referenced(face);
        hb_font_t* shaper = hb_font_create(shapingFace);
        hb_face_destroy(shapingFace);
        // Both sizes start at 0, which no caller asks for, so the first use always sets them.
        faces.push_back({face, shaper, std::move(name), path, index, embolden, 0, 0, {}});
        return static_cast<FontFace>(faces.size() - 1);
    }

    std::optional<FontFace> open(const std::optional<FontFile>& file) {
        return file ? openFile(file->path, file->index, file->embolden) : std::nullopt;
    }

    // Opens the pattern's own font; a missing one is told once.
    std::optional<FontFace> open(const std::string& pattern, bool bold) {
        const std::optional<FontFace> face = open(locator.find(pattern, bold));
        if (!face) {
            reportMissing(pattern);
        }
        return face;
    }

    // The first font of the locator's ranking that has the character.
    std::optional<GlyphRef> coveringFont(FontWeight weight, char32_t codepoint) {
        // A font must be opened before it can be asked for the character. One that turns out to
        // lack it stays in faces and is reused by later searches.
        for (const FontFile& file : locator.candidates(weight == FontWeight::Bold, codepoint)) {
            if (const auto face = open(file)) {
                const FT_UInt index = FT_Get_Char_Index(faces[*face].face, codepoint);
                if (index != 0) {
                    return GlyphRef{*face, index};
                }
            }
        }
        return std::nullopt;
    }

    void reportUncovered(char32_t codepoint) {
        const Script script = scriptOf(codepoint);
        // A reference into the table, so setting it below silences the script for good, across
        // changes of language too.
        bool& done = reported[static_cast<size_t>(script)];
        if (!done) {
            done = true;
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(codepoint));
            Log::error(std::string("font: no font covers ") + scriptName(script) + " (" + code +
                       "); those texts show as boxes");
        }
    }

    // The preferred face of a weight: the chain's first installed font, else the best
    // sans-serif match.
    void choosePreferred(const std::vector<std::string>& chain, FontWeight weight) {
        // When neither the chain nor the locator gives a face, preferred keeps its -1, which
        // hasFaces() reports as false.
        const bool bold = weight == FontWeight::Bold;
        FontFace& chosen = preferred[static_cast<size_t>(weight)];
        for (const std::string& pattern : chain) {
            if (const auto face = open(pattern, bold)) {
                chosen = *face;
                return;
            }
        }
        if (const auto face = open(locator.best(bold))) {
            chosen = *face;
            Log::error("font: " + faces[chosen].name + " stands in for the " +
                       (bold ? "bold" : "regular") + " texts");
            return;
        }
        Log::error(std::string("font: no ") + (bold ? "bold" : "regular") +
                   " font found; those texts are not drawn");
    }
};

FontLibrary::Chain FontLibrary::defaultChain() {
    return {{"DejaVu Sans:style=Book"}, {"DejaVu Sans:style=Bold"}};
}

FontLibrary::FontLibrary() : FontLibrary(defaultChain()) {}

// Every early return leaves a usable object without faces: glyphFor() then gives face -1, for
// which advance(), shape() and rasterize() return empty results.
FontLibrary::FontLibrary(const Chain& chain) : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->ft) != 0) {
        // Null tells ~Impl() that there is no library to close.
        impl_->ft = nullptr;
        Log::error("font: FreeType does not start; texts are not drawn");
        return;
    }
    FT_Stroker_New(impl_->ft, &impl_->stroker);
    impl_->buffer = hb_buffer_create();
    if (!impl_->locator.ok()) {
        return;
    }
    impl_->choosePreferred(chain.regular, FontWeight::Regular);
    impl_->choosePreferred(chain.bold, FontWeight::Bold);
}

// Defaulted here, where Impl is complete, because the unique_ptr needs its full type to delete it.
FontLibrary::~FontLibrary() = default;

// Setting the same language again returns at once and keeps the caches and the generation.
void FontLibrary::setLanguage(std::string_view language) {
    if (language == impl_->language) {
        return;
    }
    impl_->language = language;
    ++impl_->generation;
    impl_->shapingLanguage =
        language.empty()
            ? HB_LANGUAGE_INVALID
            : hb_language_from_string(language.data(), static_cast<int>(language.size()));
    // The ranking of fonts depends on the language; the preferred faces do not.
    impl_->locator.setLanguage(std::string(language));
    impl_->glyphs.clear();
    // Clearing the bits is enough, since asciiGlyphs is read only where its bit is set.
    impl_->asciiGlyphsKnown = {};
    for (Impl::Face& f : impl_->faces) {
        // HarfBuzz is given the language and a font may hold different forms for it, so glyphs and
        // pairs probed under the old one no longer hold.
        f.independent.clear();
    }
}

const std::string& FontLibrary::language() const {
    return impl_->language;
}

unsigned FontLibrary::generation() const {
    return impl_->generation;
}

bool FontLibrary::hasFaces(FontWeight weight) const {
    return impl_->preferred[static_cast<size_t>(weight)] >= 0;
}

int FontLibrary::faceCount() const {
    return static_cast<int>(impl_->faces.size());
}

// A face out of range, -1 included, throws std::out_of_range.
const std::string& FontLibrary::faceName(FontFace face) const {
    return impl_->faces.at(face).name;
}

const std::string& FontLibrary::facePath(FontFace face) const {
    return impl_->faces.at(face).path;
}

// Asks the weight's preferred face, then the locator's candidates. If none has the character, the
// answer is glyph 0 of the preferred face, the font's box for missing characters. That answer is
// cached as well, so the search runs once per character and weight until the language changes.
GlyphRef FontLibrary::glyphFor(FontWeight weight, char32_t codepoint) {
    const auto w = static_cast<size_t>(weight);
    if (codepoint < 0x80 && impl_->asciiGlyphsKnown[w][codepoint]) {
        return impl_->asciiGlyphs[w][codepoint];
    }
    // The weight sits above the 32 bits of the character, so the two cannot run into each other.
    const std::uint64_t key = (static_cast<std::uint64_t>(weight) << 32) | codepoint;
    if (const auto it = impl_->glyphs.find(key); it != impl_->glyphs.end()) {
        return it->second;
    }
    const FontFace first = impl_->preferred[static_cast<size_t>(weight)];
    GlyphRef found{first, 0};
    // Without a preferred face no other font is searched, and the result is face -1.
    if (first >= 0) {
        found.index = FT_Get_Char_Index(impl_->faces[first].face, codepoint);
        if (found.index == 0) {
            if (const auto covering = impl_->coveringFont(weight, codepoint)) {
                found = *covering;
            } else {
                impl_->reportUncovered(codepoint);
            }
        }
    }
    if (codepoint < 0x80) {
        impl_->asciiGlyphsKnown[w][codepoint] = true;
        impl_->asciiGlyphs[w][codepoint] = found;
    } else {
        impl_->glyphs.emplace(key, found);
    }
    return found;
}

FontFace FontLibrary::faceFor(FontWeight weight, char32_t codepoint) {
    return glyphFor(weight, codepoint).face;
}

float FontLibrary::advance(GlyphRef glyph, int pixelSize) {
    if (!impl_->valid(glyph.face) || pixelSize <= 0) {
        return 0;
    }
    // The face takes the bits from 48 up, the size the 16 below and the glyph index the low 32.
    const std::uint64_t key = (static_cast<std::uint64_t>(glyph.face) << 48) |
                              (static_cast<std::uint64_t>(pixelSize & 0xFFFF) << 32) | glyph.index;
    if (const auto it = impl_->advances.find(key); it != impl_->advances.end()) {
        return it->second;
    }
    FT_Fixed value = 0;
    FT_Get_Advance(impl_->sized(glyph.face, pixelSize), glyph.index, FT_LOAD_NO_HINTING, &value);
    // FreeType gives this advance in 16.16 fixed point, unlike the 26.6 of shaping: 557056 is 8.5
    // pixels.
    const float pixels = static_cast<float>(value) / 65536.0f;
    impl_->advances.emplace(key, pixels);
    return pixels;
}

// Uses the preferred face alone, so a line keeps its height when some of its characters come from
// another font.
FontMetrics FontLibrary::metrics(FontWeight weight, int pixelSize) {
    const FontFace first = impl_->preferred[static_cast<size_t>(weight)];
    if (first < 0) {
        return {};
    }
    // Unrounded design metrics, so layout does not depend on hinting.
    const FT_Face face = impl_->faces[first].face;
    // At 16 pixels with 2048 units to the em, an ascender of 1900 units becomes 14.84 pixels. The
    // descender is normally negative, as FreeType measures it upwards from the baseline.
    const float scale = static_cast<float>(pixelSize) / static_cast<float>(face->units_per_EM);
    return {static_cast<float>(face->ascender) * scale, static_cast<float>(face->descender) * scale,
            static_cast<float>(face->height) * scale};
}

// Appends to out and leaves what is already there; an invalid face, a size of 0 or less or an
// empty text adds nothing.
void FontLibrary::shape(FontFace face, std::u32string_view text, int pixelSize,
                        std::vector<ShapedGlyph>& out) {
    if (!impl_->valid(face) || pixelSize <= 0 || text.empty()) {
        return;
    }
    if (!impl_->layOutIndependent(impl_->faces[face], text, pixelSize, out)) {
        shapeWithHarfBuzz(face, text, pixelSize, out);
    }
}

void FontLibrary::shapeWithHarfBuzz(FontFace face, std::u32string_view text, int pixelSize,
                                    std::vector<ShapedGlyph>& out) {
    if (!impl_->valid(face) || pixelSize <= 0 || text.empty()) {
        return;
    }
    // With no script given HarfBuzz guesses it from the text, the guess that guessedScript()
    // imitates for the cached path.
    impl_->shapeInBuffer(impl_->faces[face], text, pixelSize, HB_SCRIPT_INVALID);
    hb_buffer_t* buffer = impl_->buffer;
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned i = 0; i < count; ++i) {
        // Positions go from 64ths to whole pixels as floats. The cluster is the index in text of
        // the character the glyph came from.
        out.push_back({info[i].codepoint, static_cast<float>(position[i].x_advance) / 64.0f,
                       static_cast<float>(position[i].x_offset) / 64.0f,
                       static_cast<float>(position[i].y_offset) / 64.0f, info[i].cluster});
    }
}

// Returns an empty bitmap when the glyph cannot be loaded or rendered; a blank such as the space
// also comes out without pixels.
GlyphBitmap FontLibrary::rasterize(FontFace face, std::uint32_t glyphIndex, int pixelSize,
                                   float outlineThickness) {
    GlyphBitmap out;
    if (!impl_->valid(face) || pixelSize <= 0) {
        return out;
    }
    const FT_Face ftFace = impl_->sized(face, pixelSize);
    // Embedded bitmaps are refused because emboldening and stroking need an outline. Light hinting
    // adjusts shapes vertically only, which suits the unhinted advances used for layout.
    if (FT_Load_Glyph(ftFace, glyphIndex, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) {
        return out;
    }
    if (impl_->faces[face].embolden && ftFace->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        // The strength is a twentieth of the em in 64ths of a pixel: at 20 pixels it is 64, one
        // whole pixel.
        FT_Outline_Embolden(&ftFace->glyph->outline, pixelSize * 64 / 20);
    }
    FT_Glyph glyph = nullptr;
    // Makes a copy apart from the face's glyph slot, which the next load overwrites; the copy must
    // be released at the end.
    if (FT_Get_Glyph(ftFace->glyph, &glyph) != 0) {
        return out;
    }
    if (outlineThickness > 0 && impl_->stroker && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        // The radius is in 64ths of a pixel, so a thickness of 2 becomes 128.
        FT_Stroker_Set(impl_->stroker, static_cast<FT_Fixed>(outlineThickness * 64.0f),
                       FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        // Keeps only the outer border, which when filled is the letter grown by the thickness. The
        // last argument frees the old glyph and puts the new one in its place.
        FT_Glyph_StrokeBorder(&glyph, impl_->stroker, 0, 1);
    }
    // On success the outline is freed and glyph points to the bitmap; on failure it still holds
    // the outline. Either way the single FT_Done_Glyph() below releases what is left.
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
        const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
        out.width = static_cast<int>(bitmap.width);
        out.height = static_cast<int>(bitmap.rows);
        out.left = bitmapGlyph->left;
        out.top = bitmapGlyph->top;
        out.pixels.resize(static_cast<size_t>(out.width) * out.height);
        for (int row = 0; row < out.height; ++row) {
            // A negative pitch means the rows are stored bottom first: of 10 rows, the top one
            // then lies 9 strides into the buffer. The result has its top row first in both cases.
            const unsigned char* src =
                bitmap.pitch >= 0
                    ? bitmap.buffer + std::ptrdiff_t{row} * bitmap.pitch
                    : bitmap.buffer + std::ptrdiff_t{out.height - 1 - row} * -bitmap.pitch;
            // Copies the width rather than the pitch, which drops any padding at the row's end and
            // leaves the pixels tightly packed.
            std::copy(src, src + out.width, out.pixels.begin() + std::ptrdiff_t{row} * out.width);
        }
    }
    FT_Done_Glyph(glyph);
    return out;
}

}  // namespace engine
