/*
 * Draws small scenes through the renderer and checks the pixels that come back, so the tests hold
 * what must be seen and leave open how it is drawn. Most of them add boxes to the fixture's
 * engine, call render() for an image and compare chosen pixels by colour distance, often with a
 * picture taken before the thing under test was added. The capture tests go through PNG files in a
 * folder of their own. The tests of whole frames hand the renderer to the engine, step it frame by
 * frame, read the window back, and take the renderer out of the engine before they end.
 */
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <span>
#include <string_view>

#include "gl_test.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/retained_ui.h"
#include "platform/gui/draw_list.h"
#include "platform/gui/font_library.h"
#include "platform/render/environment.h"
#include "platform/render/gl.h"
#include "platform/services/screen_capture.h"

using engine::Vector3;
using engine::Vector4;
using render_testing::colourDistance;

namespace {

// Packs red, green and blue into one number per pixel and lets the set drop repeats; alpha does
// not count. A pixel of 255, 0, 16 becomes 0xFF0010. A flat image gives 1, an empty one 0.
std::size_t distinctColours(const engine::Image& image) {
    std::set<std::uint32_t> colours;
    // The addition stands on the left so that an empty image ends the loop at once; size() - 3
    // would wrap around to a huge unsigned number.
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        colours.insert(image.rgba[i] << 16 | image.rgba[i + 1] << 8 | image.rgba[i + 2]);
    }
    return colours.size();
}

// Counts lines, not occurrences: a line that holds the text twice still adds 1, which is what lets
// a test say that a message was logged once.
int logCount(std::string_view part) {
    int count = 0;
    for (const engine::LogLine& line : engine::Log::lines()) {
        count += line.text.find(part) != std::string::npos;
    }
    return count;
}

bool logHas(std::string_view part) {
    return logCount(part) > 0;
}

}  // namespace

TEST_F(RenderTest, SceneWithAMeshAndACameraIsNotOneFlatColour) {
    addBox({0, 0, 0}, {0.9f, 0.2f, 0.1f});
    const engine::Image image = render();
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    // A cleared screen has one colour and a flat box on a flat sky two, so more than 20 needs
    // shading or a gradient in the picture.
    EXPECT_GT(distinctColours(image), 20u);
    const Vector4 middle = centre(image);
    // Compares channels instead of an exact colour, because light changes how bright the box's 0.9
    // red and 0.2 green come out, but not which of them leads.
    EXPECT_GT(middle.r, middle.g + 0.2f) << "the red box fills the middle";
    EXPECT_GT(colourDistance(middle, image.pixel(2, 2)), 0.3f) << "sky in the corner";
    EXPECT_EQ(renderer->meshesDrawn(), 1u);
}

// Faces are wound to be seen from outside: from every side the box shows, never its inside.
TEST_F(RenderTest, ABoxShowsFromEverySide) {
    addBox({0, 0, 0}, {0.9f, 0.2f, 0.1f});
    // Each view stands 6 units from the origin and is turned back towards it. Yaw 0 looks along
    // +z, so the camera at z = 6 needs 180, the one at x = -6 needs 90, and a pitch of 90 looks
    // straight down.
    const struct {
        const char* side;
        Vector3 position;
        Vector3 euler;
    } views[] = {
        {"front", {0, 0, -6}, {0, 0, 0}}, {"back", {0, 0, 6}, {0, 180, 0}},
        {"left", {-6, 0, 0}, {0, 90, 0}}, {"right", {6, 0, 0}, {0, -90, 0}},
        {"above", {0, 6, 0}, {90, 0, 0}}, {"below", {0, -6, 0}, {-90, 0, 0}},
    };
    for (const auto& v : views) {
        camera->setPosition(v.position);
        camera->setEulerAngles(v.euler);
        const Vector4 middle = centre(render());
        EXPECT_GT(middle.r, middle.g + 0.15f) << v.side;
    }
}

// The picture is not mirrored: +x of the scene is the right of the screen.
TEST_F(RenderTest, PositiveXIsOnTheRight) {
    // Taken before the box exists: the sky need not be one colour, so the left side is compared
    // with the same pixel of the empty scene.
    const engine::Image sky = render();
    addBox({2, 0, 0}, {0.1f, 0.8f, 0.1f}, {1, 1, 1});
    const engine::Image image = render();
    const int y = kHeight / 2;
    // The two columns mirror each other, each 6 pixels nearer the middle than its quarter line. A
    // width of 160 gives 114 and 46, which add up to 160.
    const int right = kWidth * 3 / 4 - 6;
    const int left = kWidth / 4 + 6;
    EXPECT_GT(image.pixel(right, y).g, image.pixel(right, y).r + 0.2f);
    EXPECT_LT(colourDistance(image.pixel(left, y), sky.pixel(left, y)), 0.01f)
        << "only sky on the left";
}

TEST_F(RenderTest, OnlyActiveEnabledMeshRenderersDraw) {
    engine::Object& parent = engine.createObject("parent");
    engine::Object& shown = addBox({0, 0, 0}, {0.9f, 0.2f, 0.1f});
    shown.setParent(&parent);
    auto* renderer3d = shown.getComponent<engine::MeshRenderer>();
    // The lambda runs on the spot and leaves the box inactive, so it has to be switched on again
    // before the first check that it shows.
    const Vector4 sky = centre([&] {
        shown.setActive(false);
        return render();
    }());
    shown.setActive(true);
    EXPECT_GT(colourDistance(centre(render()), sky), 0.2f);

    // Three independent ways to hide the same box. With the parent off, the box's own flag and its
    // component stay on, so the renderer has to heed the whole chain above an object.
    const struct {
        const char* what;
        std::function<void(bool)> set;
    } switches[] = {
        {"object", [&](bool on) { shown.setActive(on); }},
        {"parent", [&](bool on) { parent.setActive(on); }},
        {"component", [&](bool on) { renderer3d->setEnabled(on); }},
    };
    for (const auto& s : switches) {
        s.set(false);
        EXPECT_LT(colourDistance(centre(render()), sky), 0.01f) << s.what << " off";
        // Switching back on proves that the box returns, and also lets the next switch start with
        // everything on.
        s.set(true);
        EXPECT_GT(colourDistance(centre(render()), sky), 0.2f) << s.what << " on again";
    }
}

// Far things fade into exactly the sky behind them; near ones keep their colour.
TEST_F(RenderTest, FogBlendsFarObjectsIntoTheSky) {
    engine::EnvironmentSettings settings;
    settings.fogStart = 20;
    settings.fogEnd = 60;
    // The sun behind the camera keeps its glow out of the comparison.
    settings.sunDirection = {0, 0.3f, -1};
    // The environment comes before the reference picture, since its settings shape the sky that
    // the box is to fade into.
    engine.createObject("environment").addComponent<engine::Environment>().settings = settings;
    const Vector4 sky = centre(render());
    engine::Object& box = addBox({0, 0, 0}, {0.1f, 0.1f, 0.1f}, {4, 4, 1});
    // Distances from the camera to the box's centre, around a fog from 20 to 60: 5 lies before it,
    // 30 a quarter of the way in and still visible, 70 and 200 beyond its end.
    const struct {
        float distance;
        bool visible;
    } cases[] = {{5, true}, {30, true}, {70, false}, {200, false}};
    for (const auto& c : cases) {
        // The camera stands at z = -6, so a distance of 30 puts the box at z = 24.
        box.setPosition({0, 0, c.distance - 6});
        const float difference = colourDistance(centre(render()), sky);
        if (c.visible) {
            EXPECT_GT(difference, 0.1f) << "at " << c.distance;
        } else {
            EXPECT_LT(difference, 0.02f) << "at " << c.distance;
        }
    }
}

TEST_F(RenderTest, MaterialsShadeDifferently) {
    engine::Object& box = addBox({0, 0, 0}, {0.5f, 0.5f, 0.5f});
    auto* mesh = box.getComponent<engine::MeshRenderer>();
    std::vector<Vector4> colours;
    // The order of this list gives the indices used below: 0 is matte, 1 glossy, 2 unlit. The
    // material is changed on the living component, so each render has to read it anew.
    for (const engine::Material m :
         {engine::Material::Matte, engine::Material::Glossy, engine::Material::Unlit}) {
        mesh->material = m;
        colours.push_back(centre(render()));
    }
    EXPECT_NEAR(colours[2].r, 0.5f, 0.01f) << "unlit keeps its own colour";
    EXPECT_GT(colourDistance(colours[0], colours[2]), 0.02f);
    // Equal is allowed, because the highlight may fall beside the middle pixel.
    EXPECT_GE(colours[1].r, colours[0].r) << "a highlight only adds light";
}

TEST_F(RenderTest, WithoutACameraOnlyTheSkyIsDrawnAndThatIsSaidOnce) {
    addBox({0, 0, 6}, {0.9f, 0.2f, 0.1f});
    camera->setActive(false);
    const engine::Image first = render();
    // The second picture is needed for the count: a message written with every frame would make it
    // 2.
    render();
    EXPECT_EQ(first.width, kWidth);
    EXPECT_EQ(logCount("no active camera"), 1);
}

TEST_F(RenderTest, CanvasGroupCoversTheScreenWithItsColourTimesItsAlpha) {
    addBox({0, 0, 0}, {0.9f, 0.2f, 0.1f});
    // The reference without any group; each expected pixel is worked out from it.
    const engine::Image scene = render();
    auto& group = engine.createObject("fade").addComponent<engine::CanvasGroup>();
    // The veil is black, so the scene keeps 1 - alpha of its colour: at alpha 0.5 a channel of 0.8
    // must come out as 0.4.
    const struct {
        float alpha;
        float sceneShare;
    } cases[] = {{1, 0}, {0.5f, 0.5f}, {0, 1}};
    for (const auto& c : cases) {
        group.setAlpha(c.alpha);
        const engine::Image image = render();
        // A corner, the middle and a pixel of the last column, so a veil that stops short of the
        // right edge or the first row is noticed.
        for (const auto& [x, y] : {std::pair{0, 0}, {kWidth / 2, kHeight / 2}, {kWidth - 1, 5}}) {
            const Vector4 expected = scene.pixel(x, y) * c.sceneShare;
            EXPECT_LT(colourDistance(image.pixel(x, y), expected), 0.02f)
                << "alpha " << c.alpha << " at " << x << "," << y;
        }
    }
    // Alpha goes back to 1 first: if the disabled group still drew, the middle would be black and
    // not merely a little darker.
    group.setAlpha(1);
    group.setEnabled(false);
    EXPECT_LT(colourDistance(centre(render()), centre(scene)), 0.01f) << "a disabled group";
}

TEST_F(RenderTest, AFullyOpaqueFadeMakesEveryPixelBlack) {
    addBox({0, 0, 0}, {0.9f, 0.9f, 0.9f});
    engine.createObject("fade").addComponent<engine::CanvasGroup>().setAlpha(1);
    const engine::Image image = render();
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        // No tolerance here: the sum is 0 only if all three channels are. ASSERT stops at the
        // first bad pixel instead of reporting thousands.
        ASSERT_EQ(image.rgba[i] + image.rgba[i + 1] + image.rgba[i + 2], 0) << "pixel " << i / 4;
    }
}

TEST_F(RenderTest, FillImageFillsItsAreaFromTheLeftByItsAmount) {
    const engine::Image sky = render();
    auto& bar = engine.createObject("bar").addComponent<engine::FillImage>();
    // Fractions of the screen as x, y, width and height. The bar therefore starts at a quarter of
    // the width, and the sampled row, at 5/8 of the height, runs through its middle.
    bar.area = {0.25f, 0.5f, 0.5f, 0.25f};
    bar.colour = {1, 1, 0, 1};
    bar.background = {0, 0, 1, 1};
    const int left = kWidth / 4;
    const int width = kWidth / 2;
    const int row = kHeight / 2 + kHeight / 8;
    for (const float amount : {0.0f, 0.5f, 1.0f}) {
        bar.setFillAmount(amount);
        const engine::Image image = render();
        int filled = 0;
        int empty = 0;
        for (int x = left; x < left + width; ++x) {
            const Vector4 p = image.pixel(x, row);
            filled += colourDistance(p, {1, 1, 0, 1}) < 0.02f;
            empty += colourDistance(p, {0, 0, 1, 1}) < 0.02f;
        }
        // One pixel of slack, as the pixel on the border between the two colours may match
        // neither. On a screen 160 wide the bar has 80 pixels, and an amount of 0.5 must fill 39
        // to 41 of them.
        EXPECT_NEAR(filled, amount * width, 1.0) << "fill " << amount;
        EXPECT_NEAR(empty, (1 - amount) * width, 1.0) << "fill " << amount;
        EXPECT_LT(colourDistance(image.pixel(left - 2, row), sky.pixel(left - 2, row)), 0.01f)
            << "nothing left of the bar";
    }
}

class CaptureTest : public RenderTest {
protected:
    // The process id keeps test processes that run at the same time out of each other's folder,
    // which TearDown deletes with all it holds.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zembra-capture-" + std::to_string(getpid()));

    // The base is set up first and torn down last, so the folder and the box exist only while the
    // fixture beneath them does.
    void SetUp() override {
        RenderTest::SetUp();
        std::filesystem::create_directories(dir);
        addBox({0, 0, 0}, {0.9f, 0.2f, 0.1f});
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        RenderTest::TearDown();
    }
};

TEST_F(CaptureTest, WritesAPngOfThreeTimesTheScreen) {
    const auto file = dir / "shot.png";
    ASSERT_TRUE(renderer->capture(file, 3));
    const std::optional<engine::Image> png = engine::readPng(file);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, kWidth * 3);
    EXPECT_EQ(png->height, kHeight * 3);
    const engine::Image screen = render();
    EXPECT_LT(colourDistance(png->pixel(png->width / 2, png->height / 2), centre(screen)), 0.05f);
    // Each screen pixel becomes a block of 3 by 3 in the file: pixel 3, 3 is the first of the
    // block for 1, 1. The limit is loose because the finer picture samples slightly different
    // points.
    EXPECT_LT(colourDistance(png->pixel(3, 3), screen.pixel(1, 1)), 0.05f);
    EXPECT_GT(distinctColours(*png), 20u);
}

TEST_F(CaptureTest, IsTheEnginesScreenCaptureOnceInstalled) {
    // The capture below gets a bare file name and must land in this directory. The second dot in
    // the name checks that "12.5" is not cut off as an extension.
    engine::Paths::setDataDir(dir);
    renderer->installScreenCapture();
    ASSERT_TRUE(engine::ScreenCapture::capture("Screenshot12.5.png", 3));
    const auto png = engine::readPng(dir / "Screenshot12.5.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, kWidth * 3);
    // Destroying the renderer must also withdraw the installed capture; otherwise the next call
    // would reach a renderer that is gone.
    renderer.reset();
    EXPECT_FALSE(engine::ScreenCapture::capture("after.png", 1)) << "no renderer, no capture";
    EXPECT_FALSE(std::filesystem::exists(dir / "after.png"));
}

TEST_F(CaptureTest, AFileThatCannotBeWrittenIsAFailure) {
    // The parent folder does not exist, and capture() must report that by its result and in the
    // log instead of creating it.
    EXPECT_FALSE(renderer->capture(dir / "no such folder" / "shot.png", 1));
    EXPECT_TRUE(logHas("cannot write"));
}

// Frames drawn through the engine's frame loop reach the window's framebuffer.
TEST_F(RenderTest, EngineFramesDrawIntoTheWindow) {
    addBox({0, 0, 0}, {0.9f, 0.2f, 0.1f});
    // The engine gets a plain pointer while the fixture stays the owner, so it is set back to null
    // at the end, before the fixture lets the renderer go.
    engine.setRenderer(renderer.get());
    frames(2);
    const engine::Image screen = renderer->readScreen();
    const Vector4 middle = centre(screen);
    EXPECT_GT(middle.r, middle.g + 0.2f);
    engine.setRenderer(nullptr);
}

// The browser draws on WebGL 2: every program builds as GLSL ES 3.00 on a GLES 3.0 context, and
// the scene comes out as on the desktop.
class GlesRenderTest : public EngineTest {
protected:
    // Declared before the context so that the time limit already covers creating it, and still
    // does while it is destroyed.
    testing_support::Watchdog watchdog{std::chrono::seconds(60), "the GLES test"};
    render_testing::OffscreenContext context{160, 90, render_testing::Api::Gles30};
};

TEST_F(GlesRenderTest, TheSceneDrawsOnAGles30Context) {
    // Everything below needs a current context, so the test stops here with SDL's message if there
    // is none.
    ASSERT_TRUE(context.ok()) << context.error();
    // A GLES version string starts with these words and a desktop one with its number, so a driver
    // that handed out desktop GL cannot pass unnoticed.
    ASSERT_TRUE(std::string_view(reinterpret_cast<const char*>(glGetString(GL_VERSION)))
                    .starts_with("OpenGL ES"));
    engine.setScreenSize(160, 90);
    // A local object: it is destroyed at the end of the test body, while the fixture's context
    // still exists.
    engine::Renderer renderer(engine);
    ASSERT_TRUE(renderer.ok()) << "every program compiles and links as GLSL ES";
    engine::Object& camera = engine.createObject("camera");
    camera.setPosition({0, 0, -6});
    camera.addComponent<engine::Camera>();
    engine::MeshBuilder b;
    b.setColour({0.9f, 0.2f, 0.1f});
    b.addBox({0, 0, 0}, {2, 2, 2});
    engine.createObject("box").addComponent<engine::MeshRenderer>(
        std::make_shared<const engine::Mesh>(b.build()));
    const engine::Image image = renderer.renderImage(1);
    EXPECT_GT(distinctColours(image), 20u);
    const Vector4 middle = image.pixel(80, 45);
    EXPECT_GT(middle.r, middle.g + 0.2f) << "the red box fills the middle";
}

// In a window the picture stays between presents: a frame that would draw what is already there
// (to a pixel) draws nothing, and any change that shows draws the whole frame again.
TEST_F(RenderTest, AFrameThatShowsNothingNewIsNotDrawnAgain) {
    engine::Object& caixa = addBox({0, 0, 0}, {0.9f, 0.2f, 0.1f});
    auto& veu = engine.createObject("fade").addComponent<engine::CanvasGroup>();
    // The veil is there from the start but invisible, so the later case changes nothing except its
    // alpha.
    veu.setAlpha(0);
    engine::DrawList gui;
    renderer->setGui(&gui, nullptr);
    renderer->setSkipUnchangedFrames(true);
    engine.setRenderer(renderer.get());
    // The cases run in this order on one scene and build on each other. Each "nothing" case
    // follows a drawn frame and shows that one drawing is enough to settle a change.
    const struct {
        const char* change;
        std::function<void()> apply;
        bool drawn;
    } cases[] = {
        {"the first frame", [] {}, true},
        {"nothing", [] {}, false},
        {"a move of a hundredth of a pixel",
         [&] {
             caixa.translate({0.001f, 0, 0});
         },
         false},
        {"a move of several pixels",
         [&] {
             caixa.translate({0.5f, 0, 0});
         },
         true},
        {"nothing again", [] {}, false},
        {"the veil's alpha", [&] { veu.setAlpha(0.25f); }, true},
        {"a quad in the GUI's list",
         [&] {
             // The renderer keeps the same pointer to the list throughout, so it has to notice
             // that the contents have changed; the quad then stays for the cases that follow.
             gui.addQuad({1, 1, 10, 10}, {0, 0, 1, 1});
         },
         true},
        {"the same list", [] {}, false},
        {"a lost picture", [&] { renderer->redrawNextFrame(); }, true},
        {"a smaller screen", [&] { engine.setScreenSize(kWidth / 2, kHeight / 2); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        frame();
        EXPECT_EQ(renderer->drewLastFrame(), c.drawn);
    }
    // One more frame without a change, so that the picture read next is one that the latest frame
    // did not draw.
    frame();
    EXPECT_FALSE(renderer->drewLastFrame());
    const Vector4 middle = centre(renderer->readScreen());
    EXPECT_GT(middle.r, middle.g + 0.2f) << "a skipped frame leaves the last picture";
    engine.setRenderer(nullptr);
}

// While the window keeps its picture, a frame draws only where meshes came, went or moved and
// where things of the 2D layers changed, the camera moving along included (the sky stays); what
// it leaves on screen is the whole frame a fresh drawing makes, and a turn of the camera draws
// everything. Swapped frames lose the picture, so the next kept one is whole.
TEST_F(RenderTest, AKeptPictureIsRedrawnOnlyWhereItChangedAndStaysTheWholeFrame) {
    engine::Object& left = addBox({-2.5f, 0, 0}, {0.9f, 0.2f, 0.1f});
    engine::Object& right = addBox({2.5f, 0.5f, 0}, {0.1f, 0.3f, 0.9f}, {1, 1, 1});
    // A rope along the view from behind the camera to far ahead, as a run's line is.
    engine::Object& rope = addBox({1.5f, -1.4f, 10}, {0.8f, 0.6f, 0.3f}, {0.1f, 0.1f, 40});
    // One mesh of many parts, a row of blocks low across the view, and a small block in front
    // of it: a part drawn again where the small block moves meets only some of the row's parts.
    engine::MeshBuilder blocks;
    // Eight blocks centred from x = -3.5 to 3.5, each 0.8 wide with a gap of 0.2, their red rising
    // from 0.2 to 0.9 so that a wrong or missing part shows.
    for (int i = 0; i < 8; ++i) {
        blocks.setColour(engine::Vector3(0.2f + 0.1f * static_cast<float>(i), 0.7f, 0.4f));
        blocks.addBox({-3.5f + static_cast<float>(i), 0, 0}, {0.8f, 0.5f, 0.5f});
    }
    engine::Object& row = engine.createObject("row");
    row.setPosition({0, -2.2f, 1});
    row.addComponent<engine::MeshRenderer>(std::make_shared<const engine::Mesh>(blocks.build()));
    // Off the view until it passes in front of the sun, which lies along (-0.4, 0.24, 0.88).
    engine::Object& cloud = addBox({-2.4f, 1.44f, -20}, {1, 1, 1}, {0.6f, 0.6f, 0.6f});
    // Nearer to the camera than the row, whose front lies at z = 0.75, so moving it uncovers
    // blocks that must be drawn again.
    engine::Object& block = addBox({-1.2f, -2.2f, -0.5f}, {0.9f, 0.9f, 0.2f}, {0.3f, 0.3f, 0.3f});
    engine::FontLibrary fonts;
    engine::DrawList gui;
    // Builds the whole list anew, so a quad that a case added by itself disappears at the next
    // call: the change to "12.4 m" also removes the green quad.
    auto write = [&](std::string_view text) {
        gui.clear();
        // Both quads are translucent, which exposes a part drawn over its old picture: a cover of
        // 0.3 laid on twice would become 1 - 0.7 x 0.7 = 0.51.
        gui.addQuad({4, 4, 20, 12}, {1, 1, 1, 0.5f});
        // Across the boxes: each part drawn again cuts it, and must draw its share.
        gui.addQuad({0, kHeight * 0.4f, kWidth, 7.5f}, {1, 1, 0, 0.3f});
        engine::TextCommand run;
        run.pixelSize = 12;
        run.colour = {1, 1, 1, 1};
        // The run has a single face, taken from the digit 0, while glyphs are added by index
        // alone, so all characters of the text have to come from that face.
        run.face = fonts.glyphFor(engine::FontWeight::Bold, U'0').face;
        gui.beginText(run);
        float x = 100;
        for (const char c : text) {
            // Each char is taken as a whole code point, which holds only for ASCII text.
            const engine::GlyphRef glyph = fonts.glyphFor(engine::FontWeight::Bold, char32_t(c));
            gui.addGlyph({glyph.index, {x, 20}});
            x += fonts.advance(glyph, run.pixelSize);
        }
    };
    write("12.3 m");
    renderer->setGui(&gui, &fonts);
    renderer->setSkipUnchangedFrames(true);
    engine.setRenderer(renderer.get());
    const engine::PixelArea whole{0, 0, kWidth, kHeight};
    // Part: less than half the screen; Meshes: every mesh's place, but not the sky around them.
    enum class Drawn { Nothing, Part, Meshes, Whole, Swapped };
    // The cases run in order on one scene and their moves add up: the big box goes from x = -2.5
    // to -11.5 and returns to -3, not to where it began.
    const struct {
        const char* change;
        std::function<void()> apply;
        Drawn drawn;
    } cases[] = {
        {"the first frame", [] {}, Drawn::Whole},
        {"nothing", [] {}, Drawn::Nothing},
        {"the small box moves",
         [&] {
             right.translate({0.3f, -0.2f, 0});
         },
         Drawn::Part},
        {"the small box turns",
         [&] {
             right.setEulerAngles({0, 30, 10});
         },
         Drawn::Part},
        {"the big box leaves the view",
         [&] {
             left.translate({-9, 0, 0});
         },
         Drawn::Part},
        {"the big box comes back",
         [&] {
             left.translate({8.5f, 0, 0});
         },
         Drawn::Part},
        {"the rope moves sideways",
         [&] {
             rope.translate({0.2f, 0, 0});
         },
         Drawn::Part},
        {"the small block moves in front of the row",
         [&] {
             block.translate({0.4f, 0.1f, 0});
         },
         Drawn::Part},
        {"the row moves along itself",
         [&] {
             row.translate({0.3f, 0, 0});
         },
         Drawn::Part},
        {"a box comes in front of the sun",
         [&] {
             // Seen from the camera at z = -6 this is (-2.4, 1.44, 5.28), six times the sun's
             // direction, so the box covers its centre. Cases that move the camera must come after
             // this one.
             cloud.setPosition({-2.4f, 1.44f, -0.72f});
         },
         Drawn::Part},
        {"the box uncovers half the sun",
         [&] {
             // Half of the box's width of 0.6, which brings its edge to about the middle of the
             // sun.
             cloud.translate({0.3f, 0, 0});
         },
         Drawn::Part},
        {"the camera moves forward",
         [&] {
             camera->translate({0, 0, 0.3f});
         },
         Drawn::Meshes},
        {"the camera moves sideways",
         [&] {
             camera->translate({0.2f, 0, 0});
         },
         Drawn::Meshes},
        {"the camera turns",
         [&] {
             camera->setEulerAngles({0, 2, 0});
         },
         Drawn::Whole},
        {"a quad joins the GUI's list",
         [&] {
             gui.addQuad({30, 30, 8, 8}, {0, 1, 0, 1});
         },
         Drawn::Part},
        {"a text of the GUI's list changes", [&] { write("12.4 m"); }, Drawn::Part},
        {"the text grows", [&] { write("112.4 m"); }, Drawn::Part},
        {"the picture is not kept",
         [&] {
             // The box moves as well, so that there is something new to draw and the frame cannot
             // be skipped.
             renderer->keepPicture(false);
             right.translate({0.3f, 0, 0});
         },
         Drawn::Swapped},
        {"kept again after a swap",
         [&] {
             renderer->keepPicture(true);
             right.translate({-0.3f, 0, 0});
         },
         Drawn::Whole},
        {"a lost picture", [&] { renderer->redrawNextFrame(); }, Drawn::Whole},
    };
    renderer->keepPicture(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        frame();
        const std::span<const engine::PixelArea> areas = renderer->drawnAreas();
        int drawnPixels = 0;
        bool skyCornerDrawn = false;
        for (const engine::PixelArea& area : areas) {
            EXPECT_EQ(area.intersected(whole), area) << "within the screen";
            // Areas that overlap are counted twice, so the sum can only overstate what was drawn,
            // and staying below half the screen is a sound proof of a partial drawing.
            drawnPixels += area.width * area.height;
            // One pixel of open sky stands for all of it: an area that touches it means that more
            // than the changed things was drawn.
            skyCornerDrawn |= !area.intersected({0, kHeight - 1, 1, 1}).empty();
        }
        switch (c.drawn) {
            case Drawn::Nothing:
                EXPECT_FALSE(renderer->drewLastFrame());
                break;
            case Drawn::Part:
                EXPECT_LT(drawnPixels, kWidth * kHeight / 2);
                // A partial drawing must meet all the conditions for Meshes too; the limit on its
                // size is the only extra.
                [[fallthrough]];
            case Drawn::Meshes:
                EXPECT_TRUE(renderer->drewLastFrame());
                EXPECT_GT(drawnPixels, 0);
                EXPECT_FALSE(skyCornerDrawn);
                break;
            case Drawn::Whole:
                // ASSERT, because the next line reads the first element.
                ASSERT_EQ(areas.size(), 1u);
                EXPECT_EQ(areas[0], whole);
                break;
            case Drawn::Swapped:
                EXPECT_TRUE(renderer->drewLastFrame());
                // The frame was drawn, yet no areas are reported, since they describe changes to a
                // kept picture and there is none.
                EXPECT_TRUE(areas.empty());
                break;
        }
        // The window is read before render() draws the same scene afresh. Comparing after every
        // case catches a stale patch at the step that left it, not at the end.
        const engine::Image shown = renderer->readScreen();
        const engine::Image fresh = render();
        ASSERT_EQ(shown.rgba.size(), fresh.rgba.size());
        int differing = 0;
        for (std::size_t i = 0; i < shown.rgba.size(); ++i) {
            // Up to 2 steps of 255 per channel are let through for rounding; anything more counts
            // as a leftover or a missing piece.
            differing += std::abs(shown.rgba[i] - fresh.rgba[i]) > 2;
        }
        EXPECT_EQ(differing, 0) << "what the window shows is the whole frame";
    }
    engine.setRenderer(nullptr);
}
