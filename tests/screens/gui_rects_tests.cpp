// The layout: the screen class chosen by the screen's shape, the transform onto the screen, the
// stored adjustment, and the named rectangles.
#include <string>

#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "screens/GUIRects.h"
#include "support/engine_test.h"

namespace {

// Sets a screen size, builds the shared layout for it and compares its canvas, matrix and
// rectangles with worked values. The layout chooses its class when it is first built and keeps it,
// so tests that go through several sizes call resetAll before each Layout. Layout sets the size
// before it asks for the instance for the same reason. NaTela sends a canvas point through the
// matrix to find where it lands on the screen.
engine::Vector2 NaTela(const GUIRects& layout, float x, float y) {
    const engine::Vector4 p = layout.matrix * engine::Vector4(x, y, 0, 1);
    return {p.x, p.y};
}

// A screen size and what it should give: the virtual canvas, the used height h, the top margin and
// the scales. escalaX is largura / widthFixo and escalaY is h / heightFixo. Landscape uses the
// full height. The tall portrait cases use the width times 1.333 or 1.6 and split the rest into
// equal margins: 1080x1920 gives h = 1080 x 1.6 = 1728 and offsetY = (1920 - 1728) / 2 = 96.
struct CasoDeTela {
    int largura;
    int altura;
    float widthFixo;
    float heightFixo;
    float h;
    float offsetY;
    float escalaX;
    float escalaY;
};

class GUIRectsTest : public EngineTest {
protected:
    GUIRects& Layout(int largura, int altura) {
        engine.setScreenSize(largura, altura);
        return GUIRects::GetInstance();
    }
};

TEST_F(GUIRectsTest, ChoosesTheClassAndTransformByTheScreenShape) {
    const CasoDeTela casos[] = {
        {1920, 1080, 1280, 720, 1080, 0, 1.5f, 1.5f},
        {2160, 1080, 1280, 720, 1080, 0, 1.6875f, 1.5f},
        {1280, 800, 1280, 720, 800, 0, 1, 800.0f / 720.0f},
        {1500, 1000, 1024, 768, 1000, 0, 1500.0f / 1024.0f, 1000.0f / 768.0f},  // exactly 1.5
        {1024, 768, 1024, 768, 768, 0, 1, 1},
        {1000, 1000, 768, 1024, 1000, 0, 1000.0f / 768.0f, 1000.0f / 1024.0f},  // square
        {768, 1024, 768, 1024, 1023.744f, 0.128f, 1, 0.99975f},
        {800, 1200, 768, 1024, 1066.4f, 66.8f, 800.0f / 768.0f, 1066.4f / 1024.0f},  // 2:3
        {1080, 1920, 800, 1280, 1728, 96, 1.35f, 1.35f},
        {800, 1280, 800, 1280, 1280, 0, 1, 1},
    };
    for (const CasoDeTela& c : casos) {
        SCOPED_TRACE(std::to_string(c.largura) + "x" + std::to_string(c.altura));
        engine::Statics::resetAll();
        const GUIRects& layout = Layout(c.largura, c.altura);
        EXPECT_EQ(layout.GetWidthFixo(), c.widthFixo);
        EXPECT_EQ(layout.GetHeightFixo(), c.heightFixo);
        EXPECT_EQ(layout.GetW(), static_cast<float>(c.largura));
        EXPECT_NEAR(layout.GetH(), c.h, 1e-3);
        EXPECT_EQ(layout.GetOffset().x, 0);
        EXPECT_NEAR(layout.GetOffset().y, c.offsetY, 1e-3);
        EXPECT_EQ(layout.GetOffset().z, 0);
        EXPECT_NEAR(layout.matrix[0][0], c.escalaX, 1e-5);
        EXPECT_NEAR(layout.matrix[1][1], c.escalaY, 1e-5);
        // A virtual point lands at offset + point x scale.
        const engine::Vector2 p = NaTela(layout, 100, 200);
        // For 1080x1920 the point (100, 200) lands at x = 135 and y = 96 + 200 x 1.35 = 366.
        EXPECT_NEAR(p.x, 100 * c.escalaX, 1e-3);
        EXPECT_NEAR(p.y, c.offsetY + 200 * c.escalaY, 1e-3);
    }
}

TEST_F(GUIRectsTest, LandscapeClassesWriteTheirDiagnosticLine) {
    const struct {
        int largura, altura;
        const char* linha;
    } casos[] = {{1280, 720, "720p"}, {1024, 768, "iPad landscape"}};
    for (const auto& c : casos) {
        engine::Statics::resetAll();
        // Cleared just before the layout is built, so the single line counted below comes from
        // building it.
        engine::Log::clear();
        Layout(c.largura, c.altura);
        ASSERT_EQ(engine::Log::lines().size(), 1u);
        EXPECT_EQ(engine::Log::lines()[0].text, c.linha);
    }
    // The two portrait classes are built without writing a line.
    for (const auto& [largura, altura] : {std::pair{768, 1024}, std::pair{800, 1280}}) {
        engine::Statics::resetAll();
        engine::Log::clear();
        Layout(largura, altura);
        EXPECT_TRUE(engine::Log::lines().empty());
    }
}

TEST_F(GUIRectsTest, StoredAdjustmentShrinksTheGuiAboutTheScreenCentre) {
    // Stored before Layout, since the adjustment is read while the layout is built. At 0.9 the
    // scale is 1.5 x 0.9 = 1.35, and the tenth left over is split between opposite sides: 192 / 2
    // = 96 across and 108 / 2 = 54 down.
    engine::settings().setFloat("ajusteTela", 0.9f);
    const GUIRects& layout = Layout(1920, 1080);
    EXPECT_EQ(layout.GetW(), 1920);  // the used area itself is unchanged
    EXPECT_EQ(layout.GetH(), 1080);
    EXPECT_NEAR(layout.GetOffset().x, 96, 1e-3);
    EXPECT_NEAR(layout.GetOffset().y, 54, 1e-3);
    EXPECT_NEAR(layout.matrix[0][0], 1.35f, 1e-5);
    EXPECT_NEAR(layout.matrix[1][1], 1.35f, 1e-5);
    // The far corner shows that the margins are equal: 96 + 1280 x 1.35 = 1824, which is 96 short
    // of 1920, and 1026 is 54 short of 1080.
    const engine::Vector2 canto = NaTela(layout, 1280, 720);
    EXPECT_NEAR(canto.x, 96 + 1728, 1e-2);
    EXPECT_NEAR(canto.y, 54 + 972, 1e-2);
}

TEST_F(GUIRectsTest, DamagedAdjustmentIsLoggedAndIgnored) {
    // A factor of 0 would collapse the GUI to a point and a negative one would mirror it, so both
    // must give the plain 1920 / 1280 = 1.5.
    for (const float valor : {0.0f, -1.0f}) {
        engine::Statics::resetAll();
        engine::settings().setFloat("ajusteTela", valor);
        const GUIRects& layout = Layout(1920, 1080);
        EXPECT_NEAR(layout.matrix[0][0], 1.5f, 1e-6);
        EXPECT_EQ(layout.GetOffset().x, 0);
        // Only the last line is checked, because a landscape layout also writes its diagnostic
        // line.
        ASSERT_FALSE(engine::Log::lines().empty());
        EXPECT_EQ(engine::Log::lines().back().level, engine::LogLine::Level::Error);
    }
}

TEST_F(GUIRectsTest, AdjustmentOfOneKeepsTheConstructorsMapping) {
    // This shape has a margin of 0.128 and a vertical scale just under 1, so a recalculation that
    // dropped either would show.
    GUIRects& layout = Layout(768, 1024);
    const engine::Matrix4 antes = layout.matrix;
    layout.AtualizarMatriz(1);
    EXPECT_EQ(layout.matrix, antes);
}

TEST_F(GUIRectsTest, ARotatedScreenKeepsTheFirstClassUntilRecreated) {
    GUIRects& layout = Layout(1280, 720);
    engine.setScreenSize(720, 1280);
    EXPECT_EQ(GUIRects::GetInstance().GetWidthFixo(), 1280);
    EXPECT_EQ(GUIRects::GetRatio(), 1280.0f / 720.0f);  // a landscape ratio stays cached

    // Rebuilds the layout in place from the new size: 720x1280 takes the 800x1280 canvas, with a
    // used height of 720 x 1.6 = 1152 and a vertical scale of 1152 / 1280 = 0.9.
    GUIRects::Recriar();
    EXPECT_EQ(&GUIRects::GetInstance(), &layout);  // same object, so held references follow
    EXPECT_EQ(layout.GetWidthFixo(), 800);
    EXPECT_EQ(layout.btJogar, (engine::Rect{324, 952, 154, 154}));
    EXPECT_NEAR(layout.matrix[1][1], 720.0f * 1.6f / 1280.0f, 1e-6);
}

TEST_F(GUIRectsTest, AMinimizedWindowKeepsTheLayout) {
    GUIRects& layout = Layout(1280, 720);
    const engine::Matrix4 antes = layout.matrix;
    // No shape can be worked out from 0x0, as the ratio would be 0 / 0, so Recriar must leave both
    // the matrix and the class as they were.
    engine.setScreenSize(0, 0);
    GUIRects::Recriar();
    EXPECT_EQ(layout.matrix, antes);
    EXPECT_EQ(layout.GetWidthFixo(), 1280);
}

TEST_F(GUIRectsTest, RectanglesFollowTheClass) {
    // One row for each class. Sizes stay the same and only positions change. The options group is
    // taller than the 720 canvas, running from -10 to 940, so it is not expected to fit.
    const struct {
        int largura, altura;
        engine::Rect btJogar, btPlacares, btConquistas, btOpcoes, grTelaDePontos, grTelaOpcoes;
    } casos[] = {
        {1280,
         720,
         {563, 540, 154, 154},
         {428, 567, 101, 101},
         {751, 567, 101, 101},
         {1170, 609, 101, 101},
         {322, 60, 640, 476},
         {346, -10, 588, 950}},
        {1024,
         768,
         {435, 588, 154, 154},
         {300, 615, 101, 101},
         {623, 615, 101, 101},
         {912, 652, 101, 101},
         {194, 70, 640, 476},
         {218, 20, 588, 950}},
        {768,
         1024,
         {308, 702, 154, 154},
         {173, 729, 101, 101},
         {493, 729, 101, 101},
         {651, 914, 101, 101},
         {66, 242, 640, 476},
         {92, 100, 588, 950}},
        {800,
         1280,
         {324, 952, 154, 154},
         {189, 979, 101, 101},
         {509, 979, 101, 101},
         {667, 1164, 101, 101},
         {82, 370, 640, 476},
         {106, 200, 588, 950}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.largura) + "x" + std::to_string(c.altura));
        engine::Statics::resetAll();
        const GUIRects& layout = Layout(c.largura, c.altura);
        EXPECT_EQ(layout.btJogar, c.btJogar);
        EXPECT_EQ(layout.btPlacares, c.btPlacares);
        EXPECT_EQ(layout.btConquistas, c.btConquistas);
        EXPECT_EQ(layout.btOpcoes, c.btOpcoes);
        EXPECT_EQ(layout.grTelaDePontos, c.grTelaDePontos);
        EXPECT_EQ(layout.grTelaOpcoes, c.grTelaOpcoes);
        // The veil reaches past the canvas on every side; both hints share one rectangle.
        const engine::Rect& veu = layout.peliculaPreta;
        EXPECT_LT(veu.x, 0);
        EXPECT_LT(veu.y, 0);
        EXPECT_GT(veu.x + veu.width, layout.GetWidthFixo());
        EXPECT_GT(veu.y + veu.height, layout.GetHeightFixo());
        EXPECT_EQ(layout.lbTutAndar, layout.lbTutGirar);
        EXPECT_EQ(layout.grTelaDePontos.width, 640);
        EXPECT_EQ(layout.grTelaOpcoes.height, 950);
    }
}

// True only when the two share some area. The comparisons are strict, so rectangles that merely
// touch do not overlap: one ending at x = 10 and one starting there give 10 < 10, which is false.
bool Sobrepoem(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// On every screen shape the menu's play row lies wholly on the canvas, clear of the logo and of
// the other menu buttons: leaderboard left, play in the middle, achievements right, on one level.
TEST_F(GUIRectsTest, MenuButtonRowIsOnTheCanvasInEveryClass) {
    const struct {
        int largura, altura;
    } telas[] = {{1280, 720}, {1920, 1080}, {1024, 768}, {768, 1024}, {800, 1280}};
    for (const auto& tela : telas) {
        SCOPED_TRACE(std::to_string(tela.largura) + "x" + std::to_string(tela.altura));
        engine::Statics::resetAll();
        const GUIRects& r = Layout(tela.largura, tela.altura);
        const engine::Rect canvas{0, 0, r.GetWidthFixo(), r.GetHeightFixo()};
        const engine::Rect linha[] = {r.btPlacares, r.btJogar, r.btConquistas};
        for (const engine::Rect& botao : linha) {
            EXPECT_GE(botao.x, canvas.x);
            EXPECT_GE(botao.y, canvas.y);
            // The canvas starts at 0, so its width and height are also its right and bottom edges.
            EXPECT_LE(botao.x + botao.width, canvas.width);
            EXPECT_LE(botao.y + botao.height, canvas.height);
            for (const engine::Rect& outro : {r.logo, r.btAvaliar, r.btMaisJogos, r.btOpcoes}) {
                EXPECT_FALSE(Sobrepoem(botao, outro));
            }
            // Centres are compared because the heights differ: at 1280x720 play is centred on 540
            // + 77 = 617 and the leaderboard on 567 + 50.5 = 617.5.
            EXPECT_NEAR(botao.y + botao.height / 2, r.btJogar.y + r.btJogar.height / 2, 1);
        }
        EXPECT_LE(r.btPlacares.x + r.btPlacares.width, r.btJogar.x);
        EXPECT_LE(r.btJogar.x + r.btJogar.width, r.btConquistas.x);
        // The portrait classes use the whole tolerance: 308 + 77 = 385 against 768 / 2 = 384.
        EXPECT_NEAR(r.btJogar.x + r.btJogar.width / 2, canvas.width / 2, 1);
    }
}

TEST_F(GUIRectsTest, NamedRectanglesIncludeElementsInsideScreenGroups) {
    // Called for its effect: the lookups below are static and answer for the class built here.
    Layout(1280, 720);
    EXPECT_EQ(GUIRects::Retangulo("btJogar"), (engine::Rect{563, 540, 154, 154}));
    // The group's corner is added to the element's place inside it, so the result is on the
    // canvas: {322, 60} and {135, 375} give {457, 435}.
    EXPECT_EQ(GUIRects::Retangulo("btHomeTelaDePontos"),
              (engine::Rect{322 + 135, 60 + 375, 101, 101}));
    // Two inner offsets are added here, giving x = 346 + 65 + 376 = 787 and y = -10 + 200 + 18 =
    // 208.
    EXPECT_EQ(GUIRects::Retangulo("sliderAudioOpcoes"),
              (engine::Rect{346 + 65 + 376, -10 + 200 + 18, 62, 23}));
    EXPECT_EQ(GUIRects::Retangulo("btIdiomaSeguinteOpcoes"),
              (engine::Rect{346 + 530, -10 + 490, 58, 62}));
    EXPECT_FALSE(GUIRects::Retangulo("btNada").has_value());
    // The list and the lookup must agree, so each listed name has to resolve. Adding or removing a
    // named rectangle changes the count.
    const auto nomes = GUIRects::NomesDosRetangulos();
    EXPECT_EQ(nomes.size(), 34u);
    for (const std::string_view nome : nomes) {
        EXPECT_TRUE(GUIRects::Retangulo(nome).has_value()) << nome;
    }
}

}  // namespace
