// The GUI's draw list on the screen: text from the glyph atlas, outlines, pictures from their
// rasterized PNGs, clipping, and enlarged screenshots.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "gl_test.h"
#include "platform/core/log.h"
#include "platform/gui/font_library.h"
#include "platform/gui/gui.h"
#include "platform/gui/skin.h"
#include "platform/render/glyph_atlas.h"
#include "platform/render/image.h"

using engine::Rect;
using engine::Vector4;
using render_testing::colourDistance;

namespace {

// Draws whatever the test asks in its GUI pass.
class Painter : public engine::Component {
public:
    std::function<void()> paint;
    void onGui() override {
        if (paint) {
            paint();
        }
    }
};

constexpr const char* kSkin =
    "texto size=26 text=#202020\n"
    "contorno like=texto outline=3 text=#202020\n"
    "pequeno size=12 text=#202020\n"
    "quadro picture=quadro\n"
    "quadro_inteiro picture=quadro fit=keep\n"
    "sumido picture=nao_existe\n"
    "estragado picture=estragado\n"
    "cortado picture=cortado\n"
    "caixa fill=#2040c0\n";

// A square of one colour, side pixels wide.
engine::Image square(int side, Vector4 colour) {
    engine::Image image{side, side, {}};
    for (int i = 0; i < side * side; ++i) {
        for (int c = 0; c < 4; ++c) {
            image.rgba.push_back(static_cast<std::uint8_t>(colour[c] * 255));
        }
    }
    return image;
}

}  // namespace

class GuiDrawingTest : public RenderTest {
protected:
    std::filesystem::path assets =
        std::filesystem::temp_directory_path() / ("zembra-gui-assets-" + std::to_string(getpid()));
    std::unique_ptr<engine::Gui> gui;
    engine::Skin skin;
    Painter* painter = nullptr;
    std::string previousAssets;

    void SetUp() override {
        RenderTest::SetUp();
        std::filesystem::create_directories(assets / "gui");
        // A red square of 20 units, as the build rasterizes one at one pixel a unit.
        engine::writePng(square(20, {1, 0, 0, 1}), assets / "gui" / "quadro.png");
        std::ofstream(assets / "gui" / "estragado.png") << "not a picture";
        std::filesystem::copy_file(assets / "gui" / "quadro.png", assets / "gui" / "cortado.png");
        std::filesystem::resize_file(assets / "gui" / "cortado.png", 60);
        if (const char* a = std::getenv("ZEMBRA_ASSETS")) {
            previousAssets = a;
        }
        setenv("ZEMBRA_ASSETS", assets.c_str(), 1);
        skin = engine::Skin::parse(kSkin, "test skin", assets / "gui");
        gui = std::make_unique<engine::Gui>();
        engine.setGui(gui.get());
        engine.setRenderer(renderer.get());
        renderer->setGui(&gui->drawList(), &gui->fonts());
        painter = &engine.createObject("screen").addComponent<Painter>();
    }
    void TearDown() override {
        engine.setRenderer(nullptr);
        engine.setGui(nullptr);
        gui.reset();
        setenv("ZEMBRA_ASSETS", previousAssets.c_str(), 1);
        std::filesystem::remove_all(assets);
        RenderTest::TearDown();
    }

    // The window after one frame that paints `what` with the test skin.
    engine::Image frameWith(std::function<void()> what) {
        painter->paint = [this, what] {
            engine::Gui::setSkin(&skin);
            what();
        };
        frame();
        return renderer->readScreen();
    }

    // Pixels that differ from the reference, inside and outside a rectangle.
    static std::pair<int, int> changed(const engine::Image& image, const engine::Image& reference,
                                       Rect rect) {
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                if (colourDistance(image.pixel(x, y), reference.pixel(x, y)) > 0.05f) {
                    (rect.contains({x + 0.5f, y + 0.5f}) ? inside : outside) += 1;
                }
            }
        }
        return {inside, outside};
    }
};

TEST_F(GuiDrawingTest, ALabelsTextAppearsInsideItsRectangle) {
    const engine::Image empty = frameWith([] {});
    const Rect rect{20, 20, 120, 50};
    const engine::Image image = frameWith([&] { engine::Gui::label(rect, "Zembra", "texto"); });
    const auto [inside, outside] = changed(image, empty, rect);
    EXPECT_GT(inside, 300) << "the letters cover part of the rectangle";
    EXPECT_LT(inside, static_cast<int>(rect.width * rect.height * 0.8f)) << "and leave gaps";
    EXPECT_EQ(outside, 0);
    int dark = 0;
    for (int y = 20; y < 70; ++y) {
        for (int x = 20; x < 140; ++x) {
            dark += colourDistance(image.pixel(x, y), {0.125f, 0.125f, 0.125f, 1}) < 0.08f;
        }
    }
    EXPECT_GT(dark, 100) << "in the style's colour";
}

TEST_F(GuiDrawingTest, AnOutlineLayerCoversMoreThanThePlainText) {
    const engine::Image empty = frameWith([] {});
    const Rect rect{10, 15, 140, 60};
    const int plain =
        changed(frameWith([&] { engine::Gui::label(rect, "Oi", "texto"); }), empty, rect).first;
    const int outlined =
        changed(frameWith([&] { engine::Gui::label(rect, "Oi", "contorno"); }), empty, rect).first;
    EXPECT_GT(outlined, plain * 1.3) << plain << " plain pixels";
}

// A square picture in a wide rectangle: stretched over it, or kept square in its middle.
TEST_F(GuiDrawingTest, APictureIsStretchedOverItsRectangleOrKeepsItsShape) {
    const engine::Image empty = frameWith([] {});
    const Rect rect{30, 20, 60, 40};
    for (const auto& [estilo, coberto] :
         {std::pair{"quadro", rect}, std::pair{"quadro_inteiro", Rect{40, 20, 40, 40}}}) {
        SCOPED_TRACE(estilo);
        const engine::Image image = frameWith([&] { engine::Gui::label(rect, "", estilo); });
        const auto [inside, outside] = changed(image, empty, coberto);
        EXPECT_EQ(inside, coberto.width * coberto.height);
        EXPECT_EQ(outside, 0);
        EXPECT_LT(colourDistance(image.pixel(60, 40), {1, 0, 0, 1}), 0.02f);
    }
}

// Missing, not a PNG, or a PNG cut short after its header.
TEST_F(GuiDrawingTest, AMissingOrDamagedPictureDrawsNothingAndIsReportedOnce) {
    const engine::Image empty = frameWith([] {});
    const Rect rect{30, 20, 60, 40};
    for (const auto& [estilo, arquivo] :
         {std::pair{"sumido", "nao_existe"}, std::pair{"estragado", "estragado"},
          std::pair{"cortado", "cortado"}}) {
        SCOPED_TRACE(estilo);
        engine::Image image;
        for (int i = 0; i < 3; ++i) {
            image = frameWith([&] { engine::Gui::label(rect, "", estilo); });
        }
        EXPECT_EQ(changed(image, empty, rect).first, 0);
        int lines = 0;
        for (const engine::LogLine& line : engine::Log::lines()) {
            lines +=
                line.text.starts_with("render:") && line.text.find(arquivo) != std::string::npos;
        }
        EXPECT_EQ(lines, 1);
    }
}

// With a file of two pixels a unit beside the one of one (blue, the other red, to tell them
// apart), a picture is resampled from the smallest file at least as large as it is drawn.
TEST_F(GuiDrawingTest, APictureIsResampledFromTheSmallestFileLargeEnough) {
    engine::writePng(square(40, {0, 0, 1, 1}), assets / "gui" / "quadro@2x.png");
    for (const auto& [side, cor] :
         {std::pair{20.0f, Vector4{1, 0, 0, 1}}, std::pair{32.0f, Vector4{0, 0, 1, 1}},
          std::pair{60.0f, Vector4{0, 0, 1, 1}}}) {
        SCOPED_TRACE(side);
        const Rect rect{10, 10, side, side};
        const engine::Image image = frameWith([&] { engine::Gui::label(rect, "", "quadro"); });
        EXPECT_LT(colourDistance(image.pixel(20, 20), cor), 0.02f);
        EXPECT_LT(colourDistance(image.pixel(9 + side, 9 + side), cor), 0.02f);
    }
}

TEST_F(GuiDrawingTest, AGroupClipsWhatIsDrawnInsideIt) {
    const engine::Image empty = frameWith([] {});
    const Rect group{40, 30, 50, 30};
    const engine::Image image = frameWith([&] {
        engine::Gui::beginGroup(group);
        engine::Gui::box({-20, -20, 200, 200}, "", "caixa");
        engine::Gui::endGroup();
    });
    const auto [inside, outside] = changed(image, empty, group);
    EXPECT_EQ(inside, 50 * 30);
    EXPECT_EQ(outside, 0);
}

// An enlarged screenshot rasterizes the glyphs larger instead of stretching small bitmaps: the
// text covers about nine times the pixels at three times the size.
TEST_F(GuiDrawingTest, TextInAThreeTimesScreenshotIsDrawnAtThreeTimesTheSize) {
    const Rect rect{20, 30, 120, 30};
    const Rect enlarged{rect.x * 3, rect.y * 3, rect.width * 3, rect.height * 3};
    const engine::Image empty = frameWith([] {});
    const engine::Image emptyLarge = renderer->renderImage(3);
    const engine::Image small = frameWith([&] { engine::Gui::label(rect, "Zembra", "pequeno"); });
    const engine::Image large = renderer->renderImage(3);
    ASSERT_EQ(large.width, kWidth * 3);
    const auto [smallInside, smallOutside] = changed(small, empty, rect);
    const auto [largeInside, largeOutside] = changed(large, emptyLarge, enlarged);
    EXPECT_GT(smallInside, 30);
    EXPECT_EQ(largeOutside, 0);
    EXPECT_NEAR(largeInside, smallInside * 9.0, smallInside * 9.0 * 0.35);
}

// A picture rasterized in the middle of a list (a new size, as every picture is in an enlarged
// screenshot) must not take the place of the glyphs for the text drawn after it.
TEST_F(GuiDrawingTest, TextAfterAFreshlyRasterizedPictureStillShowsItsLetters) {
    const Rect text{20, 55, 120, 30};
    for (const int scale : {1, 3}) {
        // The letters are in the atlas already; only the picture's size is new.
        frameWith([&] { engine::Gui::label(text, "Zembra", "texto"); });
        const engine::Image alone = renderer->renderImage(scale);
        const float size = 40.0f + static_cast<float>(scale);
        frameWith([&] {
            engine::Gui::label({10, 10, size, size}, "", "quadro");
            engine::Gui::label(text, "Zembra", "texto");
        });
        const engine::Image withPicture = renderer->renderImage(scale);
        const Rect area{text.x * scale, text.y * scale, text.width * scale, text.height * scale};
        const int letters = changed(alone, withPicture, area).first;
        EXPECT_EQ(letters, 0) << "at " << scale << "x the text looks as it does alone";
    }
}

// Regression: a cleared atlas kept the old glyphs' pixels in the texture, and a new bitmap placed
// over them found them in its border, where filtering at the quad's edges picked them up as thin
// lines around the letters.
TEST(GlyphAtlasTest, ABitmapPlacedAfterAClearHasAnEmptyBorder) {
    render_testing::OffscreenContext context{16, 16};
    ASSERT_TRUE(context.ok()) << context.error();
    engine::FontLibrary fonts;
    ASSERT_TRUE(fonts.hasFaces(engine::FontWeight::Bold));
    const engine::GlyphRef block = fonts.glyphFor(engine::FontWeight::Bold, U'M');
    const engine::GlyphRef dot = fonts.glyphFor(engine::FontWeight::Bold, U'.');
    engine::GlyphAtlas atlas;
    ASSERT_TRUE(atlas.init());
    // Fill the atlas with large letters until it can grow no more, then start it over with a
    // small one.
    for (int size = 200;; ++size) {
        if (!atlas.find(fonts, block.face, block.index, size, 0)) {
            if (atlas.size() == engine::GlyphAtlas::kLargestSize) {
                break;
            }
            atlas.clear();
        }
    }
    atlas.clear();
    ASSERT_EQ(atlas.size(), engine::GlyphAtlas::kLargestSize);
    const std::optional<engine::AtlasGlyph> placed = atlas.find(fonts, dot.face, dot.index, 20, 0);
    ASSERT_TRUE(placed && placed->width > 0);

    const int kSize = atlas.size();
    std::vector<std::uint8_t> texels(static_cast<size_t>(kSize) * kSize);
    glBindTexture(GL_TEXTURE_2D, atlas.texture());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
    const int x0 = static_cast<int>(std::lround(placed->u0 * kSize));
    const int y0 = static_cast<int>(std::lround(placed->v0 * kSize));
    int lit = 0;
    for (int x = x0 - 1; x <= x0 + placed->width; ++x) {
        for (const int y : {y0 - 1, y0 + placed->height}) {
            lit += x >= 0 && y >= 0 && texels[static_cast<size_t>(y) * kSize + x] != 0;
        }
    }
    for (int y = y0; y < y0 + placed->height; ++y) {
        for (const int x : {x0 - 1, x0 + placed->width}) {
            lit += x >= 0 && texels[static_cast<size_t>(y) * kSize + x] != 0;
        }
    }
    EXPECT_EQ(lit, 0) << "texels lit around the new bitmap";
}

// The atlas starts small: a full one grows as it is emptied, to twice its size or to what a
// bitmap too large for it needs, and no further than its largest size.
TEST(GlyphAtlasTest, StartsSmallAndGrowsWhenFull) {
    render_testing::OffscreenContext context{16, 16};
    ASSERT_TRUE(context.ok()) << context.error();
    engine::FontLibrary fonts;
    const engine::GlyphRef m = fonts.glyphFor(engine::FontWeight::Bold, U'M');
    engine::GlyphAtlas atlas;
    ASSERT_TRUE(atlas.init());
    EXPECT_EQ(atlas.size(), engine::GlyphAtlas::kFirstSize);
    const auto find = [&](int pixelSize) {
        return atlas.find(fonts, m.face, m.index, pixelSize, 0);
    };
    const std::optional<engine::AtlasGlyph> first = find(40);
    ASSERT_TRUE(first && first->width > 0);
    int size = 41;
    while (find(size)) {
        ++size;
    }
    EXPECT_EQ(atlas.size(), engine::GlyphAtlas::kFirstSize) << "full, it grows only when emptied";
    atlas.clear();
    EXPECT_EQ(atlas.size(), 2 * engine::GlyphAtlas::kFirstSize);
    const std::optional<engine::AtlasGlyph> again = find(40);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->width, first->width);
    EXPECT_EQ(again->height, first->height);
    EXPECT_TRUE(find(size)) << "the glyph that found no room has it now";

    // A bitmap wider than the atlas: it grows at once to what holds it.
    EXPECT_FALSE(find(700));
    atlas.clear();
    EXPECT_EQ(atlas.size(), engine::GlyphAtlas::kLargestSize);
    const std::optional<engine::AtlasGlyph> large = find(700);
    ASSERT_TRUE(large);
    EXPECT_GT(large->width, 2 * engine::GlyphAtlas::kFirstSize);
    // Larger than the largest atlas: drawn as nothing, and the atlas stays as it is.
    const std::optional<engine::AtlasGlyph> huge = find(1500);
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->width, 0);
    atlas.clear();
    EXPECT_EQ(atlas.size(), engine::GlyphAtlas::kLargestSize);
}

// Text that fills the small atlas in the middle of a frame is drawn whole: what was drawn before
// it grew and what after look as they do once it has grown.
TEST_F(GuiDrawingTest, TextDrawnWhileTheAtlasGrowsLooksAsOnceItHasGrown) {
    const auto rows = [] {
        const char* const letters[] = {"ABCDEFGH", "IJKLMNOP", "QRSTUVWX",
                                       "abcdefgh", "ijklmnop", "qrstuvwx"};
        float y = 0;
        for (const char* row : letters) {
            engine::Gui::label({0, y, 160, 30}, row, y < 40 ? "texto" : "contorno");
            y += 15;
        }
    };
    frameWith(rows);
    // Three times the size: the glyphs outgrow the first atlas and the one after it.
    const engine::Image growing = renderer->renderImage(3);
    const engine::Image grown = renderer->renderImage(3);
    ASSERT_EQ(growing.rgba.size(), grown.rgba.size());
    EXPECT_TRUE(growing.rgba == grown.rgba);
    const engine::Image empty = frameWith([] {});
    EXPECT_GT(changed(frameWith(rows), empty, {0, 0, 160, 90}).first, 1000);
}
