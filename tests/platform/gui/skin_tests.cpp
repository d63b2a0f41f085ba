/*
 * Checks how Skin turns style lines into named styles, and what it logs when a line or a file is
 * bad. Two tests load the game's own gui/skin.txt and hold it against the name lists of the style
 * catalogue; the others give Skin::parse a short text or Skin::load a path it cannot read. Faults
 * come back through the shared engine log, which errors() filters, so a count of errors means
 * something just when the log held none before the skin was read.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/gui/skin.h"
#include "support/engine_test.h"
#include "support/style_catalogue.h"

using engine::Skin;

namespace {

// gtest builds a new fixture for each test, so CleanProcess is constructed before the test body
// runs and destroyed after it.
class SkinTest : public ::testing::Test, private testing_support::CleanProcess {
protected:
    static std::vector<std::string> errors() {
        std::vector<std::string> out;
        for (const auto& line : engine::Log::lines()) {
            if (line.level == engine::LogLine::Level::Error) {
                out.push_back(line.text);
            }
        }
        return out;
    }
};

using testing_support::kPictureStyles;
using testing_support::kTextStyles;

}  // namespace

TEST_F(SkinTest, GameSkinLoadsCleanAndHasEveryStyle) {
    const Skin skin = Skin::load(engine::Paths::assets() / "gui/skin.txt");
    // Comparing with an empty vector, instead of asking empty(), makes a failure print the
    // messages.
    EXPECT_EQ(errors(), std::vector<std::string>{});
    for (const std::string_view name : kTextStyles) {
        EXPECT_TRUE(skin.has(name)) << name;
    }
    for (const std::string_view name : kPictureStyles) {
        ASSERT_TRUE(skin.has(name)) << name;
        EXPECT_EQ(skin.style(name).picture, name);
    }
    for (const auto name : {Skin::kBox, Skin::kButton, Skin::kSlider, Skin::kSliderThumb}) {
        EXPECT_FALSE(skin.style(name).picture.empty()) << name;
    }
}

// The name of a text style says its size, alignment and layer; the data must agree.
TEST_F(SkinTest, TextStylesMatchTheirNames) {
    const Skin skin = Skin::load(engine::Paths::assets() / "gui/skin.txt");
    for (const std::string_view name : kTextStyles) {
        SCOPED_TRACE(name);
        const engine::Style& s = skin.style(name);
        // Drops the first five characters; stof then reads the number and stops at the first
        // character that cannot belong to it, so five letters followed by "40_sombra" give 40. A
        // name with no number in that place makes stof throw.
        EXPECT_FLOAT_EQ(s.fontSize, std::stof(std::string(name.substr(5))));
        // A name with neither word must be centred.
        const auto alignment = name.find("esquerda") != std::string::npos ? engine::Alignment::Left
                               : name.find("direita") != std::string::npos
                                   ? engine::Alignment::Right
                                   : engine::Alignment::Centre;
        EXPECT_EQ(s.alignment, alignment);
        const bool shadow = name.ends_with("_sombra");
        const bool outline = name.ends_with("_contorno");
        EXPECT_EQ(s.layer, shadow    ? engine::GlyphStyle::Shadow
                           : outline ? engine::GlyphStyle::Outline
                                     : engine::GlyphStyle::Plain);
        if (shadow) {
            EXPECT_NE(s.shadowOffset, engine::Vector2(0, 0));
        }
        if (outline) {
            EXPECT_GT(s.outline, 0);
        }
        // These look at the very end of the name, so a shadow or outline name with a colour word
        // before its suffix gets no colour check here. The bounds are loose, which lets the exact
        // shade change.
        if (name.ends_with("Vermelho")) {
            EXPECT_GT(s.text.r, 0.7f);
            EXPECT_LT(s.text.g, 0.4f);
        } else if (name.ends_with("Dourado")) {
            EXPECT_GT(s.text.r, 0.9f);
            EXPECT_GT(s.text.g, 0.7f);
            EXPECT_LT(s.text.b, 0.4f);
        } else if (!shadow && !outline) {
            EXPECT_EQ(s.text, engine::kWhite);
        }
    }
}

TEST_F(SkinTest, ParsesSettingsAndInheritance) {
    const Skin skin = Skin::parse(
        "# a comment\n"
        "\n"
        "base size=40 font=regular align=right wrap=yes text=#ff000080   # trailing comment\n"
        "copy like=base shadow=2,-3 fill=#102030\n"
        "pic picture=logo border=1,2,3,4 normal=#ffffff hover=#eeeeee active=#dddddd "
        "width=20 height=30 outline=4\n",
        "test");
    EXPECT_EQ(errors(), std::vector<std::string>{});
    const engine::Style& base = skin.style("base");
    EXPECT_FLOAT_EQ(base.fontSize, 40);
    EXPECT_EQ(base.weight, engine::FontWeight::Regular);
    EXPECT_EQ(base.alignment, engine::Alignment::Right);
    EXPECT_TRUE(base.wordWrap);
    // 80 in hex is 128, so alpha is 128/255, about 0.502.
    EXPECT_NEAR(base.text.a, 128 / 255.0f, 1e-6);
    const engine::Style& copy = skin.style("copy");
    EXPECT_EQ(copy.name, "copy");
    // Comes from base through like=; the line of copy gives no size.
    EXPECT_FLOAT_EQ(copy.fontSize, 40);
    // The shadow setting by itself picks the layer, as outline=4 does for pic below.
    EXPECT_EQ(copy.layer, engine::GlyphStyle::Shadow);
    EXPECT_EQ(copy.shadowOffset, engine::Vector2(2, -3));
    EXPECT_NEAR(copy.fill.b, 0x30 / 255.0f, 1e-6);
    EXPECT_EQ(base.layer, engine::GlyphStyle::Plain);
    const engine::Style& pic = skin.style("pic");
    EXPECT_EQ(pic.picture, "logo");
    EXPECT_EQ(pic.border, (engine::Border{1, 2, 3, 4}));
    EXPECT_EQ(pic.layer, engine::GlyphStyle::Outline);
    EXPECT_FLOAT_EQ(pic.outline, 4);
    EXPECT_FLOAT_EQ(pic.fixedWidth, 20);
    EXPECT_FLOAT_EQ(pic.fixedHeight, 30);
}

TEST_F(SkinTest, MalformedLineIsNamedAndLeftOut) {
    struct Case {
        const char* line;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"bad size=big", "bad value 'big' for size"},
        {"bad size=-2", "bad value '-2' for size"},
        {"bad colr=#ffffff", "unknown key 'colr'"},
        {"bad text=white", "bad value 'white' for text"},
        {"bad text=#12345", "bad value '#12345' for text"},
        {"bad align=middle", "bad value 'middle' for align"},
        {"bad shadow=2", "bad value '2' for shadow"},
        {"bad border=1,2,3", "bad value '1,2,3' for border"},
        {"bad picture=../../etc/passwd", "bad value '../../etc/passwd' for picture"},
        {"bad like=later", "like='later' names no style defined above"},
        {"bad size", "'size' is not key=value"},
        {"good size=10", "style 'good' is defined twice"},
        {"size=10", "a style line starts with its name, not 'size=10'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // All cases run in one test, so the error of the case before must go for the count of one
        // to hold.
        engine::Log::clear();
        const Skin skin = Skin::parse(std::string("good size=12\n\n") + c.line + "\n", "x.txt");
        ASSERT_EQ(errors().size(), 1u);
        EXPECT_EQ(errors()[0].rfind("skin: x.txt line 3: ", 0), 0u) << errors()[0];
        EXPECT_NE(errors()[0].find(c.error), std::string::npos) << errors()[0];
        EXPECT_FALSE(skin.has("bad"));
        // For "good size=10" this shows that the first definition stays: 12, not 10.
        EXPECT_FLOAT_EQ(skin.style("good").fontSize, 12);
    }
}

TEST_F(SkinTest, UnreadableFileLeavesTheBuiltInStyles) {
    const Skin skin = Skin::load("/nonexistent/skin.txt");
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0], "skin: cannot read /nonexistent/skin.txt; using the built-in styles");
    EXPECT_GT(skin.button().fill.a, 0);
    EXPECT_GT(skin.label().fontSize, 0);
}

TEST_F(SkinTest, MissingPictureFileIsReported) {
    // The third argument is the folder where picture files are looked for; logo must be found
    // there, as a single error is allowed.
    const Skin skin = Skin::parse("ok picture=logo\nlost picture=no_such_picture\n", "s",
                                  engine::Paths::assets() / "gui");
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("line 2: no picture"), std::string::npos) << errors()[0];
    // Unlike a malformed line, a style whose picture is missing is kept.
    EXPECT_TRUE(skin.has("lost"));
}
