/*
 * Checks the way from UTF-8 text to glyphs on screen: decoding, the choice of a face for a
 * character, shaping, line breaking, alignment and the rasterised bitmaps. Most tests share one
 * FontLibrary through fonts(), so a language set on it carries over to later tests until it is
 * reset. The fallback tests build libraries of their own under a temporary fontconfig
 * configuration. Layout tests put a text into a TextBlock and read positions, widths and line
 * counts back, mostly comparing them with values worked out from the library's own advances and
 * metrics, not with fixed pixels.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>

#include "platform/core/log.h"
#include "platform/gui/font_library.h"
#include "platform/gui/text_layout.h"
#include "platform/gui/utf8.h"
#include "support/engine_test.h"

using engine::Alignment;
using engine::FontLibrary;
using engine::FontWeight;
using engine::TextBlock;
using engine::TextLayout;

namespace {

// One library for the whole file: opening the fonts is the slow part.
FontLibrary& fonts() {
    // Built on the first call and kept until the process ends. That first call must not come while
    // an OnlyTheseFonts lives, or the later tests would share a library that knows just the
    // reduced set of fonts.
    static FontLibrary library;
    return library;
}

// Adds up the glyphs' own advances, with no kerning. It equals the laid-out width only where no
// pair of the text is kerned, so choose words for the exact comparisons with that in mind.
float widthOf(std::u32string_view text, int pixelSize, FontWeight weight = FontWeight::Bold) {
    float width = 0;
    for (const char32_t c : text) {
        width += fonts().advance(fonts().glyphFor(weight, c), pixelSize);
    }
    return width;
}

class TextTest : public ::testing::Test, private testing_support::CleanProcess {
protected:
    // Reused by every lay() of a test; a result that must outlive the next call has to be copied
    // first.
    TextLayout layout;

    void lay(std::string_view text, TextBlock block) { layout.layout(fonts(), text, block); }
    // Needs at least one glyph, since front() of an empty list is undefined; baseline() throws
    // instead when the index is out of range.
    float firstX() const { return layout.glyphs().front().position.x; }
    float baseline(size_t glyph) const { return layout.glyphs().at(glyph).position.y; }
};

}  // namespace

// DejaVu is the preferred face; Japanese comes from whichever installed font covers it, though
// no font is named for it.
TEST_F(TextTest, LatinCyrillicAndJapaneseAllFindAFace) {
    ASSERT_TRUE(fonts().hasFaces(FontWeight::Bold));
    ASSERT_TRUE(fonts().hasFaces(FontWeight::Regular));
    const auto latin = fonts().glyphFor(FontWeight::Bold, U'Z');
    const auto cyrillic = fonts().glyphFor(FontWeight::Bold, U'Ж');
    const auto japanese = fonts().glyphFor(FontWeight::Bold, U'ゲ');
    EXPECT_EQ(fonts().faceName(latin.face), "DejaVu Sans Bold");
    EXPECT_EQ(fonts().faceName(cyrillic.face), "DejaVu Sans Bold");
    // Looks for a part of the name, so any face of that family will do.
    EXPECT_NE(fonts().faceName(japanese.face).find("IPA"), std::string::npos);
    EXPECT_NE(fonts().glyphFor(FontWeight::Regular, U'Z'), latin);
    for (const auto glyph : {latin, cyrillic, japanese}) {
        // Index 0 is a font's own "missing glyph", usually drawn as a box.
        EXPECT_NE(glyph.index, 0u);
    }
}

TEST_F(TextTest, AlignmentPlacesTheLineByItsMeasuredWidth) {
    const engine::Rect area{100, 50, 400, 80};
    const float width = widthOf(U"Zembra", 32);
    ASSERT_GT(width, 50);
    struct Case {
        Alignment alignment;
        float left;
    };
    // The area runs from x 100 to 500. With a width of 120 the left edges would be 100, 100 + 280
    // / 2 = 240 and 500 - 120 = 380.
    for (const Case c :
         {Case{Alignment::Left, 100}, Case{Alignment::Centre, 100 + (400 - width) / 2},
          Case{Alignment::Right, 500 - width}}) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        lay("Zembra", {area, c.alignment, false, FontWeight::Bold, 32});
        ASSERT_EQ(layout.glyphs().size(), 6u);
        EXPECT_NEAR(firstX(), c.left, 1e-3);
        const auto& last = layout.glyphs().back();
        // The last glyph's start plus its advance is the right edge of the line, so this also
        // checks the spacing between the letters.
        EXPECT_NEAR(last.position.x + fonts().advance(last.glyph, 32), c.left + width, 1e-3);
    }
}

TEST_F(TextTest, LinesAreCentredVertically) {
    const auto m = fonts().metrics(FontWeight::Bold, 40);
    EXPECT_GT(m.ascender, 0);
    // Measured upwards from the baseline, so a part below it is negative and ascender - descender
    // is the full height.
    EXPECT_LT(m.descender, 0);
    EXPECT_GE(m.lineHeight, m.ascender - m.descender);

    lay("Ab", {{0, 100, 300, 120}, Alignment::Left, false, FontWeight::Bold, 40});
    // The line box is centred first and the baseline lies one ascender below its top. With a line
    // height of 48 and an ascender of 38 that is 100 + 36 + 38 = 174.
    EXPECT_NEAR(baseline(0), 100 + (120 - m.lineHeight) / 2 + m.ascender, 1e-3);

    lay("A\nb", {{0, 100, 300, 120}, Alignment::Left, false, FontWeight::Bold, 40});
    ASSERT_EQ(layout.lineCount(), 2);
    // Both lines are centred as one block: with the same numbers the first baseline is 100 + 12 +
    // 38 = 150 and the second 198.
    EXPECT_NEAR(baseline(0), 100 + (120 - 2 * m.lineHeight) / 2 + m.ascender, 1e-3);
    EXPECT_NEAR(baseline(1) - baseline(0), m.lineHeight, 1e-3);
    // The newline leaves no glyph, so index 1 is the b, back at the left edge.
    EXPECT_FLOAT_EQ(layout.glyphs()[1].position.x, 0);
}

TEST_F(TextTest, JapaneseAndCyrillicHaveRealAdvances) {
    for (const char* text : {"ゲームオーバー", "Привет, мир", "日本語"}) {
        SCOPED_TRACE(text);
        lay(text, {{0, 0, 1000, 100}, Alignment::Left, false, FontWeight::Bold, 40});
        ASSERT_FALSE(layout.glyphs().empty());
        for (size_t i = 1; i < layout.glyphs().size(); ++i) {
            EXPECT_NE(layout.glyphs()[i].glyph.index, 0u);
            // Strictly greater, so a character with an advance of zero would fail here.
            EXPECT_GT(layout.glyphs()[i].position.x, layout.glyphs()[i - 1].position.x);
        }
        EXPECT_GT(layout.lineWidth(0), 40);
    }
    // Finding faces for these scripts must not log anything, not even a note.
    EXPECT_TRUE(engine::Log::lines().empty());
}

TEST_F(TextTest, EachCharacterFallsBackOnItsOwn) {
    lay("Go 日本", {{0, 0, 1000, 100}, Alignment::Left, false, FontWeight::Bold, 40});
    // Five characters but four glyphs: the space takes up room without leaving a glyph, so index 2
    // is the first kanji.
    ASSERT_EQ(layout.glyphs().size(), 4u);
    EXPECT_EQ(layout.glyphs()[0].glyph.face, layout.glyphs()[1].glyph.face);
    EXPECT_NE(layout.glyphs()[1].glyph.face, layout.glyphs()[2].glyph.face);
}

TEST_F(TextTest, ControlCharactersTakeNoRoom) {
    // Right alignment makes the check strict: any width given to a control character, even to the
    // \r at the end, would shift the glyphs before it to the left.
    lay("Привет", {{0, 0, 1000, 100}, Alignment::Right, false, FontWeight::Bold, 40});
    // A copy, because the next lay() replaces what the layout holds.
    const auto clean = layout.glyphs();
    lay("При\bв\tет\r", {{0, 0, 1000, 100}, Alignment::Right, false, FontWeight::Bold, 40});
    ASSERT_EQ(layout.glyphs().size(), clean.size());
    for (size_t i = 0; i < clean.size(); ++i) {
        EXPECT_EQ(layout.glyphs()[i].glyph, clean[i].glyph);
        EXPECT_FLOAT_EQ(layout.glyphs()[i].position.x, clean[i].position.x);
    }
}

TEST_F(TextTest, WordWrapKeepsLinesInsideTheWidth) {
    struct Case {
        const char* text;
        float width;
        int lines;
    };
    const float word = widthOf(U"walk", 40);
    // With room for one and a half words each word gets its own line; with two and a half, two
    // words and their space share the first. The eight Japanese characters have no spaces and
    // break 3 + 3 + 2. The empty line between two newlines counts as a line.
    const std::vector<Case> cases = {
        {"walk walk walk", word * 1.5f, 3},
        {"walk walk walk", word * 2.5f, 2},
        {"walk walk walk", 10000, 1},
        {"walkwalkwalkwalk", word * 2 + 0.5f, 2},  // a word longer than the line breaks inside
        {"日本語の文字です", widthOf(U"日本語", 40) + 1, 3},
        {"walk\n\nwalk", 10000, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        lay(c.text, {{10, 0, c.width, 300}, Alignment::Left, true, FontWeight::Bold, 40});
        ASSERT_EQ(layout.lineCount(), c.lines);
        for (int l = 0; l < layout.lineCount(); ++l) {
            // The small allowance covers float rounding in the summed advances.
            EXPECT_LE(layout.lineWidth(l), c.width + 0.01f);
        }
        for (const auto& g : layout.glyphs()) {
            EXPECT_GE(g.position.x, 10);
        }
    }
    // With wrapping off, the same text stays on one line though it is wider than its area.
    lay("walk walk walk", {{0, 0, word * 1.5f, 300}, Alignment::Left, false, FontWeight::Bold, 40});
    EXPECT_EQ(layout.lineCount(), 1);
}

TEST_F(TextTest, JapaneseLineNeverBeginsWithAClosingMark) {
    // Room for exactly three characters: the full stop must stay with the word before it.
    const float width = widthOf(U"ゲーム", 40) + 1;
    lay("ゲーム。です", {{0, 0, width, 300}, Alignment::Left, true, FontWeight::Bold, 40});
    const auto& glyphs = layout.glyphs();
    const auto fullStop = fonts().glyphFor(FontWeight::Bold, U'。');
    // Finds the full stop by its glyph, since a laid-out glyph is compared here by face and index,
    // not by character.
    const auto at = std::find_if(glyphs.begin(), glyphs.end(),
                                 [&](const auto& g) { return g.glyph == fullStop; });
    ASSERT_NE(at, glyphs.end());
    // The area begins at x 0, so a mark that opened the second line would sit at exactly 0.
    EXPECT_GT(at->position.x, 0);
}

// Shaped text: kerned pairs sit closer than their glyphs' own advances.
TEST_F(TextTest, KernedPairsSitCloser) {
    lay("AV", {{0, 0, 1000, 100}, Alignment::Left, false, FontWeight::Bold, 40});
    // At least a whole pixel narrower, so that rounding cannot pass for kerning.
    EXPECT_LT(layout.lineWidth(0), widthOf(U"AV", 40) - 1);
    lay("To", {{0, 0, 1000, 100}, Alignment::Left, false, FontWeight::Bold, 40});
    EXPECT_LT(layout.lineWidth(0), widthOf(U"To", 40) - 1);
}

// Runs that shape on their own are laid out from glyphs shaped before; each language's distance
// labels and words must come out glyph for glyph and pixel for pixel as HarfBuzz shapes the whole
// run, kerned pairs, ligatures and marks included.
TEST_F(TextTest, RunsLaidOutWithoutShapingMatchFullShaping) {
    const std::vector<std::string> texts = {"0.0 m",
                                            "10.0 m",
                                            "10,000.0 m",
                                            "10.000,0 m",
                                            "10\u202f000,0 m",
                                            "10\u00a0000,0 m",
                                            "10\u2019000.0 m",
                                            "-1,234.5 m",
                                            "\u22121\u00a0234,5 m",
                                            "9999999.9 m",
                                            "1 m 1",
                                            "m10 ",
                                            "AVA 10",
                                            "To 7.1",
                                            "office fifty",
                                            "Distância: 12,5 m",
                                            "Entfernung",
                                            "Français 1\u202f2",
                                            "Expérience",
                                            "e\u0301te\u0301",
                                            "Расстояние 10\u00a0000,0 м",
                                            "距離 10,000.0 m",
                                            "ゲームオーバー",
                                            "Wolf AV ТЪ"};
    // A stretch of neighbouring characters that come from the same face, the unit in which text is
    // shaped.
    struct Run {
        engine::FontFace face;
        std::u32string text;
    };
    for (const char* language : {"en", "pt", "es", "fr", "de", "ru", "ja"}) {
        fonts().setLanguage(language);
        for (const FontWeight weight : {FontWeight::Regular, FontWeight::Bold}) {
            for (const int size : {11, 23, 40, 64}) {
                for (const std::string& text : texts) {
                    SCOPED_TRACE(std::string(language) + " " + std::to_string(size) + " " + text);
                    std::vector<Run> runs;
                    // nextCodepoint moves at past the bytes it read, which is what ends the loop.
                    for (size_t at = 0; at < text.size();) {
                        const char32_t c = engine::nextCodepoint(text, at);
                        const auto face = fonts().faceFor(weight, c);
                        // In "距離 10,000.0 m" the kanji and the digits come from different faces,
                        // so the text is cut into more than one run.
                        if (runs.empty() || runs.back().face != face) {
                            runs.push_back({face, {}});
                        }
                        runs.back().text += c;
                    }
                    for (const Run& run : runs) {
                        // Twice: the first call finds what each character and pair shapes to.
                        for (int pass = 0; pass < 2; ++pass) {
                            std::vector<engine::ShapedGlyph> fast;
                            std::vector<engine::ShapedGlyph> full;
                            fonts().shape(run.face, run.text, size, fast);
                            fonts().shapeWithHarfBuzz(run.face, run.text, size, full);
                            // Must hold before the loop, which indexes both lists. A ligature can
                            // make them shorter than the text, so neither is compared with the
                            // run's length.
                            ASSERT_EQ(fast.size(), full.size());
                            for (size_t g = 0; g < full.size(); ++g) {
                                EXPECT_EQ(fast[g].index, full[g].index) << g;
                                EXPECT_EQ(fast[g].advance, full[g].advance) << g;
                                EXPECT_EQ(fast[g].xOffset, full[g].xOffset) << g;
                                EXPECT_EQ(fast[g].yOffset, full[g].yOffset) << g;
                                EXPECT_EQ(fast[g].cluster, full[g].cluster) << g;
                            }
                        }
                    }
                }
            }
        }
    }
    // The library is shared; without this the tests that follow would run with "ja", the last
    // language of the loop.
    fonts().setLanguage("");
}

TEST_F(TextTest, HorizontalStretchScalesAdvances) {
    lay("Zembra", {{0, 0, 1000, 100}, Alignment::Left, false, FontWeight::Bold, 32, 1.0f});
    const float plain = layout.lineWidth(0);
    lay("Zembra", {{0, 0, 1000, 100}, Alignment::Left, false, FontWeight::Bold, 32, 1.125f});
    // If the plain line is 160 wide, the stretched one must be 180.
    EXPECT_NEAR(layout.lineWidth(0), plain * 1.125f, 1e-3);
}

// A fontconfig configuration that knows only the given font folders, for the libraries built
// while it lives.
class OnlyTheseFonts {
public:
    // The process id keeps test processes running side by side apart, and the counter does the
    // same for several objects in one process. The variable is set last, when the file it names is
    // complete.
    explicit OnlyTheseFonts(std::initializer_list<std::string> folders)
        : root_(std::filesystem::temp_directory_path() /
                ("zembra-fonts-" + std::to_string(::getpid()) + "-" + std::to_string(++s_count))) {
        // An empty string in the list stands for this folder, so a configuration without any fonts
        // still names a folder that exists.
        std::filesystem::create_directories(root_ / "empty");
        std::ofstream conf(root_ / "fonts.conf");
        conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                "<fontconfig>\n";
        for (const std::string& folder : folders) {
            conf << "  <dir>" << (folder.empty() ? (root_ / "empty").string() : folder)
                 << "</dir>\n";
        }
        // The cache lies under root_ too, so it goes away with the rest and the user's own font
        // cache is not written. The include brings in the system's matching rules, and
        // ignore_missing lets the file load where that folder does not exist.
        conf << "  <cachedir>" << (root_ / "cache").string() << "</cachedir>\n"
             << "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
             << "</fontconfig>\n";
        // Writes out the buffered text; fontconfig opens the file by its path and would otherwise
        // find it cut short.
        conf.close();
        ::setenv("FONTCONFIG_FILE", (root_ / "fonts.conf").c_str(), 1);
    }
    // Runs after the libraries of the same scope are gone, as the tests declare them later than
    // this object.
    ~OnlyTheseFonts() {
        ::unsetenv("FONTCONFIG_FILE");
        std::filesystem::remove_all(root_);
    }

private:
    static inline int s_count = 0;
    std::filesystem::path root_;
};

// The fallback tests need the fonts installed in exactly these folders, unlike the other tests,
// which find them through the system's configuration.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu";
const std::string kIpa = "/usr/share/fonts/opentype/ipafont-gothic";

TEST(FontFallback, AMissingPreferredFontIsToldAndAnInstalledOneStandsIn) {
    // These tests have no fixture, so the guard is a local. Declared first, it is destroyed last.
    testing_support::CleanProcess clean;
    const OnlyTheseFonts onlyIpa({kIpa});
    // Hides the function fonts(), so the shared library stays out of this test.
    FontLibrary fonts;
    ASSERT_TRUE(fonts.hasFaces(FontWeight::Bold));
    ASSERT_TRUE(fonts.hasFaces(FontWeight::Regular));
    EXPECT_TRUE(engine::Log::contains("font: 'DejaVu Sans:style=Bold' is not installed"));
    EXPECT_TRUE(engine::Log::contains("font: IPAGothic Regular stands in for the regular texts"));
    EXPECT_TRUE(
        engine::Log::contains("font: IPAGothic Regular (emboldened) stands in for the bold texts"));
    // Clears the messages from building the library, so the last check covers the layout alone.
    engine::Log::clear();
    TextLayout layout;
    layout.layout(fonts, "Zembra Привет ゲーム",
                  {{0, 0, 1000, 100}, Alignment::Left, false, FontWeight::Bold, 40});
    // 6 + 6 + 3 letters; the two spaces leave no glyph.
    ASSERT_EQ(layout.glyphs().size(), 15u);
    for (const auto& g : layout.glyphs()) {
        EXPECT_NE(g.glyph.index, 0u);
        EXPECT_NE(fonts.faceName(g.glyph.face).find("IPA"), std::string::npos);
    }
    EXPECT_TRUE(engine::Log::lines().empty());
}

TEST(FontFallback, MissingScriptIsReportedOnceAndShowsBoxes) {
    testing_support::CleanProcess clean;
    const OnlyTheseFonts onlyDejaVu({kDejaVu});
    FontLibrary latinOnly;
    TextLayout layout;
    layout.layout(latinOnly, "ゲーム",
                  {{0, 0, 500, 100}, Alignment::Left, false, FontWeight::Bold, 40});
    ASSERT_EQ(layout.glyphs().size(), 3u);
    for (const auto& g : layout.glyphs()) {
        EXPECT_EQ(g.glyph.index, 0u);
        // The box still needs an advance, or several would be drawn on top of each other.
        EXPECT_GT(latinOnly.advance(g.glyph, 40), 0);
    }
    layout.layout(latinOnly, "日本",
                  {{0, 0, 500, 100}, Alignment::Left, false, FontWeight::Bold, 40});
    // The second text uses other characters of the same script and must add nothing. The message
    // names U+30B2, ゲ, the first character that found no face. Building the library must have
    // logged nothing either.
    ASSERT_EQ(engine::Log::lines().size(), 1u);
    EXPECT_EQ(engine::Log::lines()[0].text,
              "font: no font covers Japanese (U+30B2); those texts show as boxes");
    const auto box = latinOnly.rasterize(layout.glyphs()[0].glyph.face, 0, 40, 0);
    EXPECT_GT(box.width, 0);
    EXPECT_GT(box.height, 0);
}

TEST(FontFallback, NoFontAtAllDrawsNothing) {
    testing_support::CleanProcess clean;
    const OnlyTheseFonts noFonts({""});
    FontLibrary none({{"No Such Font Family Zz"}, {}});
    EXPECT_FALSE(none.hasFaces(FontWeight::Regular));
    EXPECT_FALSE(none.hasFaces(FontWeight::Bold));
    EXPECT_TRUE(engine::Log::contains("font: 'No Such Font Family Zz' is not installed"));
    EXPECT_TRUE(engine::Log::contains("font: no regular font found; those texts are not drawn"));
    EXPECT_TRUE(engine::Log::contains("font: no bold font found; those texts are not drawn"));
    TextLayout layout;
    layout.layout(none, "abc", {{0, 0, 500, 100}, Alignment::Left, false, FontWeight::Regular, 40});
    EXPECT_TRUE(layout.glyphs().empty());
    // There is no face 0 in this library, and asking for it must give an empty bitmap.
    EXPECT_TRUE(none.rasterize(0, 1, 40, 0).pixels.empty());
}

TEST(Rasterize, OutlineGrowsTheGlyphOnEverySide) {
    const auto glyph = fonts().glyphFor(FontWeight::Bold, U'A');
    const auto plain = fonts().rasterize(glyph.face, glyph.index, 48, 0);
    const auto outlined = fonts().rasterize(glyph.face, glyph.index, 48, 3);
    ASSERT_GT(plain.width, 10);
    // One value per pixel, with no padding at the end of a row.
    ASSERT_EQ(plain.pixels.size(), static_cast<size_t>(plain.width * plain.height));
    EXPECT_GT(std::accumulate(plain.pixels.begin(), plain.pixels.end(), 0), 0);
    // Top counts upwards from the baseline, so the outline raises it by 3 while it lowers left by
    // 3.
    EXPECT_GT(plain.top, 0);
    EXPECT_LE(plain.top, fonts().metrics(FontWeight::Bold, 48).ascender + 1);
    // Three pixels on both sides make 6: a glyph 34 wide becomes about 40. The tolerance leaves
    // room for rounding to whole pixels.
    EXPECT_NEAR(outlined.width, plain.width + 6, 2);
    EXPECT_NEAR(outlined.height, plain.height + 6, 2);
    EXPECT_NEAR(outlined.left, plain.left - 3, 1);
    EXPECT_NEAR(outlined.top, plain.top + 3, 1);
}

TEST(Rasterize, JapaneseIsEmboldenedForBoldText) {
    // Adds up all pixel values as a measure of how much ink the glyph has.
    const auto coverage = [](FontWeight weight) {
        const auto glyph = fonts().glyphFor(weight, U'ゲ');
        const auto bitmap = fonts().rasterize(glyph.face, glyph.index, 40, 0);
        return std::accumulate(bitmap.pixels.begin(), bitmap.pixels.end(), 0);
    };
    // The same outline drawn unchanged for both weights would give a ratio of 1.
    EXPECT_GT(coverage(FontWeight::Bold), coverage(FontWeight::Regular) * 1.15);
}

TEST(Utf8, MalformedBytesReadAsReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::u32string expected;
    };
    // A lead byte without its continuation costs one replacement and leaves the next character
    // alone. C0 can start no valid sequence and A0 may not follow ED, so in those two cases each
    // byte is replaced by itself. In new cases keep the letters a to f from directly following a
    // \x escape, which would swallow them as digits.
    const std::vector<Case> cases = {
        {"a\xC3\xA9z", U"aéz"},
        {"\xE3\x82\xB2", U"ゲ"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xC3", U"\uFFFD"},                      // cut short
        {"\xC3z", U"\uFFFDz"},                    // bad continuation
        {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
        {"\xFF", U"\uFFFD"},
    };
    for (const Case& c : cases) {
        std::u32string decoded;
        // Ends only if nextCodepoint moves on by at least one byte, even on a bad one.
        for (size_t at = 0; at < c.bytes.size();) {
            decoded += engine::nextCodepoint(c.bytes, at);
        }
        EXPECT_EQ(decoded, c.expected) << c.bytes;
    }
}
