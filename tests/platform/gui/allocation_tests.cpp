// A steady GUI frame must not touch the heap: the draw list, layout and caches keep their storage.
#include <functional>
#include <string>

#include "gui_fixture.h"
#include "platform/core/paths.h"
#include "support/allocation_counter.h"

using engine::Gui;
using engine::Rect;

TEST_F(GuiTest, SteadyFrameAllocatesNothing) {
    // Loaded before either count is read, so the work of parsing the skin is not taken for the
    // work of a frame.
    const engine::Skin skin = engine::Skin::load(engine::Paths::assets() / "gui/skin.txt");
    float slider = 0;
    const auto screen = [&] {
        Gui::setSkin(&skin);
        Gui::setMatrix(scaled(1.35f, 1.35f, {0, 96}));
        Gui::setColour({1, 1, 1, 0.8f});
        Gui::box({-110, -90, 1500, 900}, "");
        Gui::beginGroup({346, -10, 588, 950});
        for (const char* style :
             {"texto70centro_sombra", "texto70centro_contorno", "texto70centro"}) {
            Gui::label({0, 20, 588, 120}, "Настройки 設定 Options", style);
        }
        Gui::beginGroup({65, 200, 460, 62});
        Gui::box({0, 0, 460, 62}, "", "bg_amarelo");
        Gui::label({14, 18, 330, 38}, "Toque na tela para andar, equilibre-se", "texto40centro");
        slider = Gui::horizontalSlider({376, 18, 62, 23}, slider, 0, 1);
        Gui::endGroup();
        Gui::button({0, 490, 58, 62}, "<");
        Gui::beginGroup({1162, 8, 101, 101});
        Gui::button({0, 0, 101, 101}, "");
        Gui::label({32, 29, 36, 40}, "", "botao_pause");
        Gui::endGroup();
        Gui::endGroup();
    };
    const long cold = testing_support::allocations();
    // The warm-up sends the same three events as the measured frame, so the input passes and the
    // repaint have both run before the count is taken.
    for (int i = 0; i < 3; ++i) {
        frame({press(600, 500), drag(640, 500), release(640, 500)}, screen);
    }
    // A counter that never moved would also satisfy the zero below, so it has to be seen rising
    // first.
    EXPECT_GT(testing_support::allocations(), cold);  // the first frames fill the caches
    const long before = testing_support::allocations();
    frame({press(600, 500), drag(640, 500), release(640, 500)}, screen);
    EXPECT_EQ(testing_support::allocations() - before, 0);
    // A frame that drew nothing would allocate nothing either, so the measured one must have
    // filled the draw list.
    EXPECT_GT(drawn().commands().size(), 10u);
}

// A number that grows into characters not drawn before (here a narrow no-break space between
// the thousands) is probed and shaped anew in the frame it changes, which allocates. Laid out
// beforehand with prepareLabel, which draws nothing, that frame allocates nothing.
TEST_F(GuiTest, ANumberPreparedBeforeItGrowsIsDrawnWithoutAllocating) {
    const engine::Skin skin = engine::Skin::load(engine::Paths::assets() / "gui/skin.txt");
    const Rect rect{0, 0, 400, 120};
    std::string shown;
    std::string prepared;
    // Made once: the frames measured build no std::function.
    const std::function<void()> screen = [&] {
        Gui::setSkin(&skin);
        if (!prepared.empty()) {
            Gui::prepareLabel(rect, prepared, "texto100centro");
        }
        Gui::label(rect, shown, "texto100centro");
    };
    // The layouts kept for texts drawn lately fill up, as a changing number fills them.
    for (int n = 100; n < 200; ++n) {
        shown = std::to_string(n) + ",5 m";
        frame({}, screen);
    }
    const size_t runsOfALabel = commandsOf<engine::TextCommand>().size();
    struct Caso {
        const char* longer;
        bool prepared;
    };
    for (const Caso c : {Caso{"1\u202f234,5 m", false}, Caso{"5\u202f678,9 m", true}}) {
        SCOPED_TRACE(c.longer);
        prepared = c.prepared ? c.longer : "";
        frame({}, screen);
        EXPECT_EQ(commandsOf<engine::TextCommand>().size(), runsOfALabel);
        prepared.clear();
        shown = c.longer;
        const long before = testing_support::allocations();
        frame({}, screen);
        if (c.prepared) {
            EXPECT_EQ(testing_support::allocations() - before, 0);
        } else {
            EXPECT_GT(testing_support::allocations() - before, 0);
        }
    }
}
