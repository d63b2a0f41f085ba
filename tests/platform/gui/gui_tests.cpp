/*
 * Feeds pointer and key events to a Gui and checks what its controls return and which commands its
 * draw list then holds. The interface lambdas call static Gui functions, which act on the Gui
 * whose pass is open, and they run again in each pass, so clicks are added up and slider values
 * fed back. Presses, drags, focus and layouts persist from pass to pass, which makes the order of
 * frames within a test matter. The draw list shows the latest repaint, so a check after several
 * frames sees the last one. Skins are parsed from a short text where exact numbers are needed and
 * loaded from the assets elsewhere.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "gui_fixture.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"

using engine::Gui;
using engine::Rect;

namespace {

const Rect kButton{100, 100, 100, 50};

struct ClickCase {
    const char* name;
    std::vector<engine::InputEvent> events;  // one frame each
    bool clicked;
};

}  // namespace

TEST_F(GuiTest, ButtonClicksOnlyWhenPressAndReleaseAreOnIt) {
    const std::vector<ClickCase> cases = {
        {"press and release on it", {press(150, 120), release(150, 120)}, true},
        {"press elsewhere, release on it", {press(20, 20), release(150, 120)}, false},
        {"press on it, release elsewhere", {press(150, 120), release(20, 20)}, false},
        {"dragged off and back",
         {press(150, 120), drag(20, 20), drag(190, 140), release(190, 140)},
         true},
        {"dragged on from outside", {press(20, 20), drag(150, 120), release(150, 120)}, false},
        {"release without a press", {release(150, 120)}, false},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        int clicks = 0;
        // With a frame for each event, a repaint pass falls between press and release, and the
        // button has to remember the press across it.
        for (const engine::InputEvent& e : c.events) {
            frame({e}, [&] { clicks += Gui::button(kButton, "ok") ? 1 : 0; });
        }
        // The clicks of all passes are added up, so a click reported again in the repaint would
        // show as 2.
        EXPECT_EQ(clicks, c.clicked ? 1 : 0);
    }
}

TEST_F(GuiTest, DrawingOffTheControlsStillAnswerAndNothingIsDrawn) {
    gui.setDrawing(false);
    int clicks = 0;
    float value = 0;
    const auto ui = [&] {
        Gui::label({0, 0, 300, 40}, "Distance 12.3 m");
        clicks += Gui::button(kButton, "ok") ? 1 : 0;
        value = Gui::horizontalSlider({100, 300, 200, 40}, value, 0, 1);
    };
    frame({press(150, 120), release(150, 120)}, ui);
    // No thumb width is fixed here, so the exact value at x 299 is left open and only a place near
    // the right end is asked for.
    frame({press(290, 320), drag(299, 320), release(299, 320)}, ui);
    EXPECT_EQ(clicks, 1);
    EXPECT_GT(value, 0.9f);
    EXPECT_TRUE(drawn().commands().empty());
    gui.setDrawing(true);
    // The same lambda draws once the switch is back on, which shows that the empty list above came
    // from the switch and not from the lambda.
    frame({}, ui);
    EXPECT_FALSE(drawn().commands().empty());
}

TEST_F(GuiTest, ClickIsReportedInThePassOfTheRelease) {
    std::vector<std::string> passes;
    const auto ui = [&] {
        if (Gui::button(kButton, "ok")) {
            passes.push_back("click");
        }
    };
    const Event down = press(150, 120);
    const Event up = release(150, 120);
    pass(&down, ui);
    // The repaint between the two events must neither report a click nor forget the press.
    pass(nullptr, ui);
    EXPECT_TRUE(passes.empty());
    pass(&up, ui);
    EXPECT_EQ(passes, std::vector<std::string>{"click"});
    // The click belongs to one pass; a repaint straight after the release must not report it a
    // second time, or a screen would act twice on one tap.
    pass(nullptr, ui);
    EXPECT_EQ(passes.size(), 1u);
}

TEST_F(GuiTest, PressAndReleaseInOneFrameClick) {
    int clicks = 0;
    // Here no repaint separates the two events, so the press has to be taken up in the input pass
    // itself for the release pass to find it.
    frame({press(150, 120), release(150, 120)},
          [&] { clicks += Gui::button(kButton, "") ? 1 : 0; });
    EXPECT_EQ(clicks, 1);
}

TEST_F(GuiTest, LabelOverAButtonLetsTheClickThrough) {
    int clicks = 0;
    // The label and the box come after the button and cover (150, 120), but they are not controls
    // and so do not take the press as a second button would.
    frame({press(150, 120), release(150, 120)}, [&] {
        clicks += Gui::button(kButton, "") ? 1 : 0;
        Gui::label({110, 105, 80, 40}, "over it");
        Gui::box({110, 105, 80, 40}, "");
    });
    EXPECT_EQ(clicks, 1);
}

TEST_F(GuiTest, TopmostOfOverlappingButtonsTakesThePress) {
    int under = 0;
    int over = 0;
    // The point lies in both buttons. The lower one is called first, before the upper one has been
    // reached in that pass, so giving the press to the first button that contains it would pick
    // the wrong one.
    frame({press(150, 120), release(150, 120)}, [&] {
        under += Gui::button(kButton, "under") ? 1 : 0;
        over += Gui::button({0, 0, 400, 400}, "over") ? 1 : 0;
    });
    EXPECT_EQ(under, 0);
    EXPECT_EQ(over, 1);
}

TEST_F(GuiTest, EqualButtonsInOnePassAreTwoControls) {
    int first = 0;
    int second = 0;
    // Rectangle and text are the same, so only the order of the calls tells the two apart. The
    // later one lies on top and takes the click.
    frame({press(150, 120), release(150, 120)}, [&] {
        first += Gui::button(kButton, "") ? 1 : 0;
        second += Gui::button(kButton, "") ? 1 : 0;
    });
    // The sum catches a press that both controls answer, as would happen if they were taken for
    // one.
    EXPECT_EQ(first + second, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(GuiTest, GroupsOffsetInputAndDrawing) {
    // A button at (10, 10) in a group at (100, 200) sits at (110, 210) on the screen.
    const auto clickAt = [&](float x, float y) {
        int clicks = 0;
        frame({press(x, y), release(x, y)}, [&] {
            Gui::beginGroup({100, 200, 300, 300});
            // A nested group at (0, 0) adds no offset of its own; it checks that the outer offset
            // carries through to the inner group.
            Gui::beginGroup({0, 0, 300, 300});
            clicks += Gui::button({10, 10, 50, 50}, "") ? 1 : 0;
            Gui::endGroup();
            Gui::endGroup();
        });
        return clicks;
    };
    EXPECT_EQ(clickAt(115, 215), 1);
    // (15, 15) would hit the button if its rectangle were read without the group's offset.
    EXPECT_EQ(clickAt(15, 15), 0);
    const auto quads = commandsOf<engine::QuadCommand>();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].rect, (Rect{110, 210, 50, 50}));
}

TEST_F(GuiTest, GroupsClipDrawingAndPresses) {
    const auto ui = [&](int& clicks) {
        Gui::beginGroup({100, 100, 200, 200});
        // The inner group starts at 100 + 150 = 250 and would end at 350, but the outer one ends
        // at 300, which leaves 250 to 300 visible.
        Gui::beginGroup({150, 150, 100, 100});  // reaches 50 past the outer group
        clicks += Gui::button({0, 0, 100, 100}, "") ? 1 : 0;
        Gui::endGroup();
        Gui::endGroup();
    };
    int inside = 0;
    frame({press(260, 260), release(260, 260)}, [&] { ui(inside); });
    int clipped = 0;
    // (320, 320) is on the button, which spans 250 to 350, but outside the visible part, so the
    // press must miss.
    frame({press(320, 320), release(320, 320)}, [&] { ui(clipped); });
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(clipped, 0);

    const auto& commands = drawn().commands();
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(std::get<engine::PushClipCommand>(commands[0]).rect, (Rect{100, 100, 200, 200}));
    // The clip pushed for the inner group is already cut to the outer one: 50 wide, not 100.
    EXPECT_EQ(std::get<engine::PushClipCommand>(commands[1]).rect, (Rect{250, 250, 50, 50}));
    // The quad keeps its full size of 100; cutting it is left to the clip pushed before it.
    EXPECT_EQ(std::get<engine::QuadCommand>(commands[2]).rect, (Rect{250, 250, 100, 100}));
    EXPECT_TRUE(std::holds_alternative<engine::PopClipCommand>(commands[3]));
    EXPECT_TRUE(std::holds_alternative<engine::PopClipCommand>(commands[4]));
}

TEST_F(GuiTest, PointerIsMappedThroughTheMatrix) {
    struct Case {
        engine::Matrix4 matrix;
        engine::Vector2 point;  // screen pixels
        bool clicked;
    };
    // kButton covers virtual (100..200, 100..150).
    const std::vector<Case> cases = {
        {scaled(1.5f, 1.5f), {160, 160}, true},              // virtual (106.7, 106.7)
        {scaled(1.5f, 1.5f), {120, 120}, false},             // virtual (80, 80)
        {scaled(1.5f, 1.5f), {290, 220}, true},              // virtual (193.3, 146.7)
        {scaled(1.5f, 1.5f), {310, 160}, false},             // virtual (206.7, ...)
        {scaled(1.35f, 1.35f, {0, 96}), {140, 240}, true},   // virtual (103.7, 106.7)
        {scaled(1.35f, 1.35f, {0, 96}), {140, 200}, false},  // virtual (103.7, 77)
        {scaled(1.6875f, 1.5f), {330, 160}, true},           // virtual (195.6, 106.7)
    };
    // The pointer goes back through the matrix as (screen - offset) / scale, separately for each
    // axis. In the last case 330 / 1.6875 = 195.6 is on the button, while dividing by the vertical
    // 1.5 would give 220 and miss.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        int clicks = 0;
        frame({press(c.point.x, c.point.y), release(c.point.x, c.point.y)}, [&] {
            // Set inside the lambda, so that the press and release passes have the matrix too and
            // not just the repaint.
            Gui::setMatrix(c.matrix);
            clicks += Gui::button(kButton, "") ? 1 : 0;
        });
        EXPECT_EQ(clicks, c.clicked ? 1 : 0);
    }
}

TEST_F(GuiTest, IconRectangleIsRelativeToItsButton) {
    const engine::Skin skin = engine::Skin::load(engine::Paths::assets() / "gui/skin.txt");
    const auto iconButton = [&](engine::Matrix4 matrix) {
        frame({}, [&] {
            Gui::setSkin(&skin);
            Gui::setMatrix(matrix);
            Gui::beginGroup({1162, 8, 101, 101});
            Gui::button({0, 0, 101, 101}, "");
            Gui::label({32, 29, 36, 40}, "", "botao_pause");
            Gui::endGroup();
        });
        // The label is called last, so its picture is the last one in the list, whatever the
        // button drew before it.
        const auto pictures = commandsOf<engine::PictureCommand>();
        EXPECT_EQ(drawn().pictureName(pictures.back().picture), "botao_pause");
        return pictures.back().rect;
    };
    // The group's corner plus the label's own: 1162 + 32 = 1194 and 8 + 29 = 37.
    EXPECT_EQ(iconButton(engine::Matrix4(1.0f)), (Rect{1194, 37, 36, 40}));
    // Scaling applies to the summed position as well as to the size: 1194 * 1.5 = 1791 and 36 *
    // 1.5 = 54.
    const Rect big = iconButton(scaled(1.5f, 1.5f));
    EXPECT_FLOAT_EQ(big.x, 1791);
    EXPECT_FLOAT_EQ(big.y, 55.5f);
    EXPECT_FLOAT_EQ(big.width, 54);
    EXPECT_FLOAT_EQ(big.height, 60);
}

TEST_F(GuiTest, PictureBorderIsScaledToTheScreen) {
    const engine::Skin skin =
        engine::Skin::parse("panel picture=bg_amarelo border=20,10,20,10\n", "test");
    frame({}, [&] {
        Gui::setSkin(&skin);
        Gui::setMatrix(scaled(2, 1.5f));
        Gui::box({0, 0, 100, 100}, "", "panel");
    });
    const auto pictures = commandsOf<engine::PictureCommand>();
    ASSERT_EQ(pictures.size(), 1u);
    // The source border stays in the picture's own pixels, while the border on the screen follows
    // the matrix: the first and third numbers by 2, the second and fourth by 1.5.
    EXPECT_EQ(pictures[0].source, (engine::Border{20, 10, 20, 10}));
    EXPECT_EQ(pictures[0].border, (engine::Border{40, 15, 40, 15}));
    EXPECT_EQ(pictures[0].rect, (Rect{0, 0, 200, 150}));
}

// Fixes the thumb's width in a parsed skin, so that the value under the pointer can be worked out
// as (x - 10 - 100) / 180, where 10 is half the thumb and 100 the left end of the track.
class SliderTest : public GuiTest {
protected:
    // The track is 200 wide with a 20 wide thumb, so the thumb travels 180 pixels.
    const engine::Skin skin =
        engine::Skin::parse("slider fill=#000000\nslider_thumb fill=#ffffff width=20\n", "test");
    const Rect track{100, 100, 200, 20};
    float value = 0;

    void sliderFrame(std::initializer_list<Event> events) {
        frame(events, [&] {
            Gui::setSkin(&skin);
            // Each pass gets the value the last one returned, as a settings screen would do it, so
            // a drag builds up over passes and frames.
            value = Gui::horizontalSlider(track, value, 0, 1);
        });
    }
};

TEST_F(SliderTest, FollowsADragThatBeganOnTheThumb) {
    sliderFrame({press(110, 110)});  // the thumb's centre at value 0
    EXPECT_FLOAT_EQ(value, 0);
    // The press was in an earlier frame, so the slider must have kept hold of the drag through the
    // repaint: (200 - 10 - 100) / 180 = 0.5.
    sliderFrame({drag(200, 110)});
    EXPECT_FLOAT_EQ(value, 0.5f);
    sliderFrame({drag(200, 500)});  // leaving the track vertically keeps the drag
    EXPECT_FLOAT_EQ(value, 0.5f);
    // (900 - 10 - 100) / 180 is about 4.4, which has to stop at 1.
    sliderFrame({drag(900, 110), release(900, 110)});
    EXPECT_FLOAT_EQ(value, 1);
    // If the drag were still held, this move to x 110 would bring the value back to 0.
    sliderFrame({drag(110, 110)});  // released: no longer follows
    EXPECT_FLOAT_EQ(value, 1);
}

TEST_F(SliderTest, PressOnTheTrackJumpsTheThumbThere) {
    // At value 0 the thumb covers x 100 to 120, so this press lands on the bare track beside it.
    sliderFrame({press(245, 110)});
    EXPECT_FLOAT_EQ(value, 0.75f);  // the thumb centred on 245: (245 - 10 - 100) / 180
}

TEST_F(SliderTest, IgnoresADragThatBeganElsewhere) {
    sliderFrame({press(50, 50)});
    // Both moves cross the track and would set the value if the place of the press were not
    // remembered.
    sliderFrame({drag(200, 110), drag(250, 110)});
    sliderFrame({release(250, 110)});
    EXPECT_FLOAT_EQ(value, 0);
}

TEST_F(SliderTest, DrawsTheThumbAtTheValue) {
    value = 0.5f;
    sliderFrame({});
    const auto quads = commandsOf<engine::QuadCommand>();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].rect, track);
    // The thumb's left edge is 100 + 0.5 * 180 = 190. It comes after the track in the list and so
    // lies over it.
    EXPECT_EQ(quads[1].rect, (Rect{190, 100, 20, 20}));
}

TEST_F(SliderTest, ValuesOutsideTheRangeAreBroughtInside) {
    // NaN compares false with both ends, so a plain clamp would hand it through; it has to become
    // the lower end.
    const std::vector<std::pair<float, float>> cases = {
        {-1, 0}, {2, 1}, {0.25f, 0.25f}, {std::nanf(""), 0}};
    for (const auto& [given, kept] : cases) {
        value = given;
        // No events are sent: the value is brought into range just by calling the slider, not by
        // moving it.
        sliderFrame({});
        EXPECT_FLOAT_EQ(value, kept) << given;
    }
}

TEST_F(GuiTest, ColourMultipliesWhatIsDrawn) {
    const engine::Skin skin = engine::Skin::parse(
        "panel fill=#ff000080 picture=bg_amarelo normal=#ffffff size=20 text=#00ff00ff\n", "test");
    frame({}, [&] {
        Gui::setSkin(&skin);
        Gui::setColour({1, 1, 1, 0.5f});
        Gui::box({0, 0, 200, 50}, "Hi", "panel");
    });
    const auto quads = commandsOf<engine::QuadCommand>();
    const auto pictures = commandsOf<engine::PictureCommand>();
    const auto texts = commandsOf<engine::TextCommand>();
    ASSERT_EQ(quads.size(), 1u);
    ASSERT_EQ(pictures.size(), 1u);
    ASSERT_EQ(texts.size(), 1u);
    // The fill's own alpha, 80 in hex or 128 of 255, is multiplied by the 0.5 of the GUI colour,
    // which gives about 0.25. The picture and the text start from full alpha and so end at 0.5.
    EXPECT_NEAR(quads[0].colour.a, 128 / 255.0f * 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(pictures[0].colour.a, 0.5f);
    EXPECT_FLOAT_EQ(texts[0].colour.a, 0.5f);
    EXPECT_FLOAT_EQ(texts[0].colour.g, 1);

    // With alpha 0 nothing could be seen, so no commands are put in the list at all, not even
    // transparent ones.
    frame({}, [&] {
        Gui::setSkin(&skin);
        Gui::setColour({1, 1, 1, 0});
        Gui::box({0, 0, 200, 50}, "Hi", "panel");
    });
    EXPECT_TRUE(drawn().commands().empty());

    // The colour set in the frame before does not carry over; a pass starts with white.
    frame({}, [&] { EXPECT_EQ(Gui::colour(), engine::kWhite); });
}

TEST_F(GuiTest, TextStackIsDrawnInOrderWithTheShadowOffset) {
    const engine::Skin skin = engine::Skin::load(engine::Paths::assets() / "gui/skin.txt");
    const Rect rect{376, 24, 530, 110};
    frame({}, [&] {
        Gui::setSkin(&skin);
        Gui::setMatrix(scaled(1.5f, 1.5f));
        for (const char* style :
             {"texto100centro_sombra", "texto100centro_contorno", "texto100centro"}) {
            Gui::label(rect, "234.6 m", style);
        }
    });
    const auto texts = commandsOf<engine::TextCommand>();
    // One run per label, in the order of the calls, so the shadow is painted first and the plain
    // text last, on top.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].style, engine::GlyphStyle::Shadow);
    EXPECT_EQ(texts[1].style, engine::GlyphStyle::Outline);
    EXPECT_EQ(texts[2].style, engine::GlyphStyle::Plain);
    EXPECT_GT(texts[1].outline, 0);
    const engine::Style& shadow = skin.style("texto100centro_sombra");
    for (const auto& run : texts) {
        EXPECT_EQ(run.glyphCount, 6u);  // "234.6m": the blank draws nothing
        // Glyph sizes are in screen pixels, so 150 at scale 1.5 stands for a style size of 100.
        EXPECT_EQ(run.pixelSize, 150);
    }
    const auto shadowGlyphs = drawn().glyphs(texts[0]);
    const auto plainGlyphs = drawn().glyphs(texts[2]);
    for (size_t i = 0; i < plainGlyphs.size(); ++i) {
        // The shadow has to be the same glyphs moved aside. Its offset is written in the style's
        // units and grows with the matrix, hence the factor 1.5 below.
        EXPECT_EQ(shadowGlyphs[i].index, plainGlyphs[i].index);
        EXPECT_NEAR(shadowGlyphs[i].position.x - plainGlyphs[i].position.x,
                    shadow.shadowOffset.x * 1.5f, 1e-3);
        EXPECT_NEAR(shadowGlyphs[i].position.y - plainGlyphs[i].position.y,
                    shadow.shadowOffset.y * 1.5f, 1e-3);
    }
}

// A text wider than its rectangle is drawn at the largest size at which it fits (clear of half
// a button's rounded edges), in every layer of its stack alike; a text that fits keeps its size.
TEST_F(GuiTest, TextThatWouldOverflowShrinksToFit) {
    const engine::Skin skin = engine::Skin::load(engine::Paths::assets() / "gui/skin.txt");
    struct Case {
        const char* text;
        Rect rect;
        const char* style;  // and its _sombra companion; "" a button
        engine::Vector2 scale;
        bool shrinks;
    };
    const Case cases[] = {
        {"Configuraciones", {0, 20, 588, 120}, "texto70centro", {1, 1}, true},
        {"Configuraciones", {0, 20, 588, 120}, "texto70centro", {1.6875f, 1.5f}, true},
        {"Экономичный способ", {14, 18, 330, 38}, "texto32esquerda", {1, 1}, true},
        {"Weitere Spiele", {535, 8, 213, 69}, "", {1, 1}, true},
        {"Настройки", {0, 20, 588, 120}, "texto70centro", {1.35f, 1.35f}, false},
        {"Audio", {14, 18, 330, 38}, "texto32esquerda", {1, 1}, false},
        {"Rate", {8, 8, 213, 69}, "", {1, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.scale.x));
        const bool button = *c.style == '\0';
        // A label is measured against the plain style, and its shadow companion must come out at
        // the same size although it is a style of its own.
        const engine::Style& style = button ? skin.button() : skin.style(c.style);
        frame({}, [&] {
            Gui::setSkin(&skin);
            Gui::setMatrix(scaled(c.scale.x, c.scale.y));
            if (button) {
                Gui::button(c.rect, c.text);
            } else {
                Gui::label(c.rect, c.text, std::string(c.style) + "_sombra");
                Gui::label(c.rect, c.text, c.style);
            }
        });
        const auto runs = commandsOf<engine::TextCommand>();
        ASSERT_FALSE(runs.empty());
        // The font size follows the vertical scale and is rounded to whole pixels. A different
        // horizontal scale is treated as a stretch of the glyphs, 1.6875 / 1.5 = 1.125 in the
        // second case.
        const int asked = static_cast<int>(std::lround(style.fontSize * c.scale.y));
        // Layers shrunk to different sizes would no longer lie on top of each other, so all runs
        // must agree before the first can speak for them.
        for (const auto& run : runs) {
            EXPECT_EQ(run.pixelSize, runs.front().pixelSize);
        }
        const int size = runs.front().pixelSize;
        if (!c.shrinks) {
            EXPECT_EQ(size, asked);
            continue;
        }
        EXPECT_LT(size, asked);
        const Rect screen{c.rect.x * c.scale.x, c.rect.y * c.scale.y, c.rect.width * c.scale.x,
                          c.rect.height * c.scale.y};
        // Half of the left and right borders together is kept free. Borders of 20 each at a
        // horizontal scale of 1.5 would take 30 pixels from the width, and a style without a
        // border keeps it all.
        const float room = screen.width - (style.border.left + style.border.right) / 2 * c.scale.x;
        // Lays the text out again in a layout of its own with the same fonts, so the width is
        // measured apart from what the GUI drew or kept.
        const auto widest = [&](int pixelSize) {
            engine::TextLayout layout;
            layout.layout(gui.fonts(), c.text,
                          {screen, engine::Alignment::Left, false, engine::FontWeight::Bold,
                           pixelSize, c.scale.x / c.scale.y});
            return layout.widestLine();
        };
        EXPECT_LE(widest(size), room);
        // One pixel larger must no longer fit. Together with the line before, this pins the size
        // to the largest whole number that fits, so shrinking too far fails as well.
        EXPECT_GT(widest(size + 1), room);
        for (const auto& run : runs) {
            for (const auto& glyph : drawn().glyphs(run)) {
                EXPECT_GE(glyph.position.x, screen.x - 1);
                EXPECT_LE(glyph.position.x, screen.x + screen.width);
            }
        }
    }
}

TEST_F(GuiTest, OnlyTheRepaintPassDraws) {
    frame({}, [&] { Gui::label({0, 0, 100, 40}, "first"); });
    // Taken after a repaint, so that the event pass below can be seen neither to add to the list
    // nor to clear it.
    const size_t drawnBefore = drawn().commands().size();
    const Event down = press(5, 5);
    pass(&down, [&] {
        Gui::label({0, 0, 100, 40}, "first");
        Gui::box({0, 0, 100, 40}, "");
        Gui::button({0, 0, 100, 40}, "b");
    });
    EXPECT_EQ(drawn().commands().size(), drawnBefore);
}

TEST_F(GuiTest, CallsOutsideAPassDoNothing) {
    // No pass is open on any Gui here, so these static calls have nothing to act on and must
    // return quietly.
    Gui::label({0, 0, 100, 40}, "x");
    Gui::beginGroup({0, 0, 10, 10});
    EXPECT_FALSE(Gui::button({0, 0, 100, 40}, "x"));
    // The slider hands back the value it was given, so a caller that stores the result does not
    // lose its setting.
    EXPECT_FLOAT_EQ(Gui::horizontalSlider({0, 0, 100, 40}, 0.25f, 0, 1), 0.25f);
    EXPECT_TRUE(drawn().commands().empty());
}

TEST_F(GuiTest, UnbalancedGroupsAreReportedAndClosed) {
    frame({}, [&] {
        // One mistake of each kind in one frame: an end with no group open, then a group left open
        // at the end of the pass.
        Gui::endGroup();
        Gui::beginGroup({10, 10, 50, 50});
    });
    EXPECT_EQ(engine::Log::lines().size(), 1u);
    const auto& commands = drawn().commands();
    // The push of the open group and the pop added when the pass ends. The stray end adds no pop,
    // which would have upset the balance of clips.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<engine::PopClipCommand>(commands[1]));
    int clicks = 0;
    // If the group at (10, 10) were still open, the button would cover 10 to 30 and the press at
    // (5, 5) would miss it.
    frame({press(5, 5), release(5, 5)}, [&] { clicks += Gui::button({0, 0, 20, 20}, "") ? 1 : 0; });
    EXPECT_EQ(clicks, 1);  // the next pass starts without the left-over group
}

TEST_F(GuiTest, UnknownStyleIsReportedOnceAndDrawnAsTheLabel) {
    frame({}, [&] { Gui::label({0, 0, 100, 40}, "x", "no_such_style"); });
    // The second frame asks for the same missing style, and the log must still hold a single line,
    // or a screen would fill it at every frame.
    frame({}, [&] { Gui::label({0, 0, 100, 40}, "x", "no_such_style"); });
    EXPECT_EQ(engine::Log::lines().size(), 1u);
    // The list holds the last frame alone, so the count of 1 shows that the text is drawn even
    // when nothing is reported any more.
    EXPECT_EQ(commandsOf<engine::TextCommand>().size(), 1u);
}

TEST_F(GuiTest, ButtonTintFollowsThePointer) {
    const engine::Skin skin = engine::Skin::parse(
        "button fill=#ffffff normal=#ff0000 hover=#00ff00 active=#0000ff\n", "test");
    // The calls build on each other, since the pointer stays where the last one left it and a
    // press stays held. The fill is white, so the quad's colour is the tint itself.
    const auto tintAfter = [&](std::initializer_list<Event> events) {
        frame(events, [&] {
            Gui::setSkin(&skin);
            Gui::button(kButton, "");
        });
        return commandsOf<engine::QuadCommand>().at(0).colour;
    };
    EXPECT_EQ(tintAfter({}), (engine::Colour{1, 0, 0, 1}));
    // A move with no press behind it counts as hovering.
    EXPECT_EQ(tintAfter({drag(150, 120)}), (engine::Colour{0, 1, 0, 1}));
    EXPECT_EQ(tintAfter({press(150, 120)}), (engine::Colour{0, 0, 1, 1}));
    // The press is still held, but the pointer has left the button, so the tint goes back to
    // normal and not to active.
    EXPECT_EQ(tintAfter({drag(20, 20)}), (engine::Colour{1, 0, 0, 1}));
}

namespace {

// A component whose GUI pass draws one button, as a screen does.
class OneButton : public engine::Component {
public:
    int clicks = 0;
    // Adds up over all the passes the engine runs in a frame, so a click reported twice would be
    // noticed.
    void onGui() override { clicks += Gui::button(kButton, "") ? 1 : 0; }
};

}  // namespace

TEST_F(GuiTest, EngineRunsInputPassesBeforeTheRepaint) {
    engine::Engine eng;
    // The engine works on the fixture's own gui, which outlives it, so the draw list can be read
    // through the fixture afterwards.
    eng.setGui(&gui);
    auto& button = eng.createObject("screen").addComponent<OneButton>();
    engine::FrameInput input;
    input.events = {press(150, 120), release(150, 120)};
    eng.runFrame(input, 1.0 / 60);
    EXPECT_EQ(button.clicks, 1);
    // The button is called in three passes, two for the events and one for the repaint, yet draws
    // a single quad.
    EXPECT_EQ(commandsOf<engine::QuadCommand>().size(), 1u);
    // A frame without events must not repeat the click of the one before.
    eng.runFrame({}, 1.0 / 60);
    EXPECT_EQ(button.clicks, 1);
}

// Layouts are kept from pass to pass; whatever was drawn before, a text comes out exactly as a
// GUI that never drew anything lays it out: moved, changed, shrunk to fit, in another language.
TEST_F(GuiTest, AKeptLayoutDrawsAsAFreshOne) {
    const engine::Skin skin = engine::Skin::load(engine::Paths::assets() / "gui/skin.txt");
    struct Caso {
        Rect rect;
        const char* text;
        const char* language;
    };
    // The order is part of the test: each row meets what the rows before it left behind. The same
    // text comes back moved, narrowed and widened again, and one string is drawn under two
    // languages, where the same characters may need other glyphs.
    const std::vector<Caso> casos = {
        {{100, 100, 400, 80}, "12.3 m", ""},
        {{100, 100, 400, 80}, "12.4 m", ""},
        {{120, 100, 400, 80}, "12.4 m", ""},
        {{100, 100, 400, 80}, "12.3 m", ""},
        {{100, 100, 60, 80}, "12.3 m", ""},  // too wide: shrunk
        {{130, 90, 60, 80}, "12.3 m", ""},   // elsewhere, at the size found for the one before
        {{100, 100, 50, 80}, "12.3 m", ""},  // narrower: shrunk further
        {{100, 100, 400, 80}, "Пауза 一時停止", "ru"},
        {{100, 100, 400, 80}, "Пауза 一時停止", "ja"},
        {{100, 100, 400, 80}, "12.3 m", ""},
    };
    // Opens the pass on the Gui it is given, since the fixture's pass() would use its own. The
    // static calls between begin and end then go to that one.
    const auto glyphsOf = [&](Gui& g, const Caso& c) {
        Gui::setLanguage(c.language);
        g.beginPass(nullptr);
        Gui::setSkin(&skin);
        Gui::label(c.rect, c.text, "texto100centro");
        g.endPass();
        // Holds size, glyph and position of each glyph, which the test compares for equality
        // without a tolerance.
        std::vector<std::tuple<int, std::uint32_t, float, float>> out;
        for (const engine::DrawCommand& d : g.drawList().commands()) {
            if (const auto* run = std::get_if<engine::TextCommand>(&d)) {
                for (const engine::PlacedGlyph& p : g.drawList().glyphs(*run)) {
                    out.emplace_back(run->pixelSize, p.index, p.position.x, p.position.y);
                }
            }
        }
        return out;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.text) + " at x " + std::to_string(c.rect.x));
        const auto kept = glyphsOf(gui, c);
        // A new Gui for each row, so nothing kept from an earlier row can help it.
        Gui fresh;
        EXPECT_EQ(kept, glyphsOf(fresh, c));
        // Two empty results would be equal as well, so something must have been drawn.
        EXPECT_FALSE(kept.empty());
    }
    // The language is set through a static call and is not tied to this test's gui, so it is put
    // back for whatever runs next.
    Gui::setLanguage("");
}

namespace {

// A screen of controls for the keyboard: a row of three buttons (the middle one preferred), a
// button above them and a slider between.
class FocusTest : public GuiTest {
protected:
    static constexpr Rect kLeft{100, 500, 100, 100};
    static constexpr Rect kMiddle{300, 480, 150, 150};
    static constexpr Rect kRight{500, 500, 100, 100};
    static constexpr Rect kTop{300, 100, 200, 60};
    static constexpr Rect kSlider{300, 300, 62, 23};

    std::vector<Rect> clicked;
    float slider = 0;
    bool keyChangedSlider = false;

    // A key has no place on the screen, so the position is left at zero.
    static Event key(engine::Key k) { return {Event::Type::KeyDown, {0, 0}, k}; }

    void screen() {
        const auto button = [&](Rect r) {
            if (Gui::button(r, "")) {
                clicked.push_back(r);
            }
        };
        button(kTop);
        const float before = slider;
        slider = Gui::horizontalSlider(kSlider, slider, 0, 1);
        // The repaint after the key pass sees no change, so the flag is gathered with an or; a
        // plain assignment would lose it. A change by pointer does not set it.
        keyChangedSlider = keyChangedSlider || (slider != before && Gui::handlingKey());
        button(kLeft);
        // Applies to the button called next, so it has to stand directly before it.
        Gui::preferFocus();
        button(kMiddle);
        button(kRight);
    }
    void pressKey(engine::Key k) {
        // Emptied first, so that the list afterwards holds the clicks of this key alone.
        clicked.clear();
        frame({key(k)}, [&] { screen(); });
    }
    // With no focus this gives an empty rectangle, which equals none of the controls.
    Rect focused() const { return gui.focusedControl().value_or(Rect{}); }
};

}  // namespace

TEST_F(FocusTest, ArrowsMoveToTheNearestControlThatWayAndTabFollowsTheDrawingOrder) {
    // A first frame is needed before any key, because the GUI learns of its controls only as they
    // are called.
    frame({}, [&] { screen(); });
    EXPECT_EQ(focused(), kMiddle) << "the preferred control holds the focus first";
    const struct {
        engine::Key key;
        Rect focus;
    } steps[] = {
        {engine::Key::Right, kRight},   {engine::Key::Right, kRight},  // nothing further right
        {engine::Key::Left, kMiddle},   {engine::Key::Left, kLeft},   {engine::Key::Up, kSlider},
        {engine::Key::Up, kTop},        {engine::Key::Up, kTop},      {engine::Key::Down, kSlider},
        {engine::Key::Tab, kLeft},      {engine::Key::Tab, kMiddle},  {engine::Key::Tab, kRight},
        {engine::Key::Tab, kTop},  // wraps round
        {engine::Key::BackTab, kRight},
    };
    // Each step starts from the focus the one before left. From the left button, Up goes to the
    // slider at y 300 and not to the button at y 100. Tab follows the calls in screen(): top,
    // slider, left, middle, right, then top again.
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(engine::keyName(step.key)));
        pressKey(step.key);
        EXPECT_EQ(focused(), step.focus);
        EXPECT_TRUE(clicked.empty());
    }
}

TEST_F(FocusTest, PressKeysPressTheFocusedButtonOnly) {
    frame({}, [&] { screen(); });
    for (const engine::Key k : {engine::Key::Return, engine::Key::Space, engine::Key::GamepadA,
                                engine::Key::GamepadStart}) {
        SCOPED_TRACE(std::string(engine::keyName(k)));
        pressKey(k);
        // The whole list is compared, so a second click from the repaint or a click on another
        // button fails too.
        EXPECT_EQ(clicked, std::vector<Rect>{kMiddle});
    }
    // These keys are no press keys, and the focused button must leave them alone.
    for (const engine::Key k : {engine::Key::Escape, engine::Key::P}) {
        pressKey(k);
        EXPECT_TRUE(clicked.empty());
    }
}

// A focused slider takes Left and Right to its ends and flips between them on a press; those
// keys then do not move the focus.
TEST_F(FocusTest, AFocusedSliderChangesByKeys) {
    frame({}, [&] { screen(); });
    pressKey(engine::Key::Up);
    // The steps below make sense only with the slider focused, so the test stops here if the move
    // failed.
    ASSERT_EQ(focused(), kSlider);
    const struct {
        engine::Key key;
        float value;
    } steps[] = {
        {engine::Key::Right, 1},  {engine::Key::Right, 1},    {engine::Key::Left, 0},
        {engine::Key::Return, 1}, {engine::Key::GamepadA, 0},
    };
    // The value runs on from step to step: Right gives 1 and a second Right leaves it, Left gives
    // 0, then Return flips it to 1 and the gamepad button back to 0.
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(engine::keyName(step.key)));
        keyChangedSlider = false;
        const float before = slider;
        pressKey(step.key);
        EXPECT_EQ(slider, step.value);
        // A key that finds the slider already at that end must not count as a change, as with the
        // second Right.
        EXPECT_EQ(keyChangedSlider, before != step.value);
        EXPECT_EQ(focused(), kSlider);
    }
}

// The ring shows once a key moves or presses, around the focused control grown by the style's
// outline and over everything, and goes when the pointer is used; a pointer press also moves
// the focus to the control pressed.
TEST_F(FocusTest, TheRingShowsForKeysAndGoesForThePointer) {
    const engine::Skin skin = engine::Skin::load(engine::Paths::assets() / "gui/skin.txt");
    const auto ui = [&] {
        Gui::setSkin(&skin);
        Gui::setMatrix(scaled(1.5f, 1.5f));
        screen();
    };
    const auto ring = [&]() -> std::optional<engine::PictureCommand> {
        const auto pictures = commandsOf<engine::PictureCommand>();
        // The ring lies over everything and so has to be the last picture. The list is tested for
        // being empty first, since there is no last element to look at otherwise.
        if (pictures.empty() || drawn().pictureName(pictures.back().picture) != "foco") {
            return std::nullopt;
        }
        return pictures.back();
    };
    frame({}, ui);
    EXPECT_FALSE(ring()) << "no key yet";
    frame({key(engine::Key::Right)}, ui);
    ASSERT_TRUE(ring());
    // The outline is given in the style's units and grows with the matrix. It is added on all four
    // sides, hence once off the corner and twice onto the size. The right button's corner at x 500
    // is at 750 on the screen before that.
    const float grow = skin.focus().outline * 1.5f;
    EXPECT_EQ(ring()->rect,
              (Rect{kRight.x * 1.5f - grow, kRight.y * 1.5f - grow, kRight.width * 1.5f + 2 * grow,
                    kRight.height * 1.5f + 2 * grow}));
    // Ten pixels inside the left button on the screen, at (160, 760), because pointer events come
    // in screen pixels.
    frame({press(kLeft.x * 1.5f + 10, kLeft.y * 1.5f + 10)}, ui);
    EXPECT_FALSE(ring());
    // The focused rectangle is reported in screen pixels as well, after the matrix.
    EXPECT_EQ(focused(),
              (Rect{kLeft.x * 1.5f, kLeft.y * 1.5f, kLeft.width * 1.5f, kLeft.height * 1.5f}));
}

// Controls a component marks unfocusable, and controls under a modal overlay, never hold the
// focus; a focused control that is no longer drawn hands it to the preferred one.
TEST_F(FocusTest, OnlyControlsOnTopCanHoldTheFocus) {
    frame({}, [&] {
        Gui::setFocusable(false);
        Gui::button(kLeft, "");
    });
    EXPECT_FALSE(gui.focusedControl());

    // screen() does not make controls focusable again, yet they can be focused here: the setting
    // lasts for the pass it was made in.
    frame({}, [&] { screen(); });
    pressKey(engine::Key::Right);
    // The focus is put on a button that is not the preferred one, so that its later return to the
    // middle can be told from staying where it was.
    ASSERT_EQ(focused(), kRight);
    bool overlayClicked = false;
    const auto withOverlay = [&] {
        screen();
        Gui::modal();
        // The button stands before the or, so it is called in every pass; the other way round it
        // would be skipped once clicked and vanish from the screen.
        overlayClicked = Gui::button({700, 700, 50, 50}, "") || overlayClicked;
    };
    clicked.clear();
    // One frame with the overlay comes before the key, so that its button is known and holds the
    // focus when Return arrives.
    frame({}, withOverlay);
    frame({key(engine::Key::Return)}, withOverlay);
    EXPECT_TRUE(clicked.empty());
    EXPECT_TRUE(overlayClicked);

    frame({}, [&] { screen(); });
    // The overlay's button is gone, and the focus goes to the preferred control, not back to the
    // right button that held it before.
    EXPECT_EQ(focused(), kMiddle);
}
