// The visible wind: streaks as dense and as fast as the gust, ribbons on the pole streaming the
// way it leans, still while paused, not worked out at all while nobody sees the game, and never a
// draw from the game's random numbers.
#include <vector>

#include "game/GameManager.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/gui/gui.h"
#include "platform/gui/skin.h"
#include "platform/render/camera.h"
#include "scenes/FitasDaVara.h"
#include "scenes/VentoVisivel.h"
#include "screens/Utilidades.h"
#include "support/engine_test.h"

namespace {

class VentoTest : public EngineTest {
protected:
    engine::Gui gui;
    GameManager* gm = nullptr;
    VentoVisivel* vento = nullptr;

    VentoTest() {
        engine.setGui(&gui);
        engine.setScreenSize(1280, 720);
        Utilidades::SetGUISkin(std::make_shared<const engine::Skin>(
            engine::Skin::parse("rajada picture=rajada\n", "test skin")));
        // A run driver without a character blows nothing itself: the test sets its gust.
        gm = &engine.createObject("GameManager").addComponent<GameManager>();
        gm->setEnabled(true);
        engine::Object& olho = engine.createObject("Camera");
        olho.setPosition({0, 4.5f, -5.4f});
        olho.setEulerAngles({9, 0, 0});
        vento = &engine.createObject("Vento").addComponent<VentoVisivel>();
        vento->gm = gm;
        vento->camera = &olho.addComponent<engine::Camera>();
    }

    void Soprar(float rajada, double segundos) {
        gm->rajadaAtual = rajada;
        runFor(segundos);
    }

    // Streaks drawn in the last repaint: each is a halo and a core.
    int Desenhadas() const {
        int n = 0;
        for (const engine::DrawCommand& c : gui.drawList().commands()) {
            const auto* p = std::get_if<engine::PictureCommand>(&c);
            n += p && gui.drawList().pictureName(p->picture) == "rajada";
        }
        return n / 2;
    }
};

TEST_F(VentoTest, TheStreaksAreAsManyAndAsFastAsTheGustIsStrongAndFlyItsWay) {
    const float forte = VentoSuavizado::kRajadaForte;
    const struct {
        float rajada;
        int minimo;
        int maximo;
    } casos[] = {
        {0, 0, 0},
        {forte / 4, VentoVisivel::kMaxRajadas / 8, VentoVisivel::kMaxRajadas * 3 / 8},
        {-forte / 2, VentoVisivel::kMaxRajadas * 3 / 10, VentoVisivel::kMaxRajadas * 7 / 10},
        {forte * 3, VentoVisivel::kMaxRajadas * 4 / 5, VentoVisivel::kMaxRajadas},
    };
    float rapidezAnterior = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.rajada);
        Soprar(c.rajada, 4);
        EXPECT_GE(vento->Visiveis(), c.minimo);
        EXPECT_LE(vento->Visiveis(), c.maximo);
        // They rise in the view; a few drift off its edges before they fade.
        EXPECT_LE(Desenhadas(), vento->Visiveis());
        EXPECT_GE(Desenhadas(), vento->Visiveis() * 3 / 4);
        if (c.rajada != 0) {
            EXPECT_EQ(vento->Velocidade() > 0, c.rajada > 0);
            EXPECT_GT(std::abs(vento->Velocidade()), rapidezAnterior);
            rapidezAnterior = std::abs(vento->Velocidade());
        }
    }
    Soprar(0, 3);
    EXPECT_EQ(vento->Visiveis(), 0) << "calm air clears";
    EXPECT_EQ(Desenhadas(), 0);
}

TEST_F(VentoTest, NoStreakRisesWhileTheRunDriverIsOff) {
    gm->setEnabled(false);
    Soprar(VentoSuavizado::kRajadaForte, 3);
    EXPECT_EQ(vento->Visiveis(), 0);
}

TEST_F(VentoTest, APausedGameHoldsTheStreaksStill) {
    Soprar(VentoSuavizado::kRajadaForte, 2);
    const int antes = vento->Visiveis();
    ASSERT_GT(antes, 0);
    engine::Time::setTimeScale(0);
    frame();
    const std::vector<engine::DrawCommand> quadro = gui.drawList().commands();
    runFor(2);
    EXPECT_EQ(vento->Visiveis(), antes);
    ASSERT_EQ(gui.drawList().commands().size(), quadro.size());
    for (size_t i = 0; i < quadro.size(); ++i) {
        const auto* a = std::get_if<engine::PictureCommand>(&quadro[i]);
        const auto* b = std::get_if<engine::PictureCommand>(&gui.drawList().commands()[i]);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->rect, b->rect);
    }
}

// The run's gusts, the vulture's side and the scenery come from the game's sequence: a look
// that drew from it would change every run.
TEST_F(VentoTest, NothingOfTheWindIsWorkedOutWhileNobodySeesTheGame) {
    engine::Object& vara = engine.createObject("vara");
    FitasDaVara& fitas = PendurarFitas(vara, 3.2f, {});
    fitas.gm = gm;
    gui.setDrawing(false);
    Soprar(VentoSuavizado::kRajadaForte, 3);
    EXPECT_EQ(vento->Visiveis(), 0);
    EXPECT_EQ(fitas.fitas[0].amarrada->localRotation(), engine::identityRotation());
    // Seen again, it blows as before.
    gui.setDrawing(true);
    Soprar(VentoSuavizado::kRajadaForte, 3);
    EXPECT_GT(vento->Visiveis(), 0);
    EXPECT_NE(fitas.fitas[0].amarrada->localRotation(), engine::identityRotation());
}

TEST_F(VentoTest, TheGamesRandomNumbersAreUntouched) {
    engine::Random::seed(42);
    Soprar(VentoSuavizado::kRajadaForte, 3);
    ASSERT_GT(vento->Visiveis(), 0);
    const float depois = engine::Random::value();
    engine::Random::seed(42);
    EXPECT_EQ(engine::Random::value(), depois);
}

TEST_F(VentoTest, ThePolesRibbonsHangInCalmAirAndStreamTheWayTheWindLeans) {
    engine::Object& vara = engine.createObject("vara");
    vara.setPosition({0, 4, 0});
    const std::array<MalhaCompartilhada, 2> malhas{
        std::make_shared<const engine::Mesh>(MalhaDaFita(false)),
        std::make_shared<const engine::Mesh>(MalhaDaFita(true))};
    FitasDaVara& fitas = PendurarFitas(vara, 3.2f, malhas);
    fitas.gm = gm;
    ASSERT_EQ(fitas.fitas.size(), 2u);
    const engine::Object& amarrada = *fitas.fitas[1].amarrada;
    const auto pontaDaFita = [&] {
        return fitas.fitas[1].ponta->worldMatrix() * engine::Vector4(0, -kComprimentoDaFita, 0, 1);
    };
    const struct {
        float rajada;
        float lado;  // where the ribbon's end lies from its knot: 0 below it
    } casos[] = {{0, 0}, {VentoSuavizado::kRajadaForte, 1}, {-VentoSuavizado::kRajadaForte, -1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.rajada);
        Soprar(c.rajada, 4);
        const engine::Vector4 ponta = pontaDaFita();
        const engine::Vector3 no = amarrada.position();
        const float desvio = ponta.x - no.x;
        if (c.lado == 0) {
            EXPECT_LT(std::abs(desvio), 0.1f) << "hangs, with a little flutter";
            EXPECT_LT(ponta.y, no.y - 0.35f);
        } else {
            EXPECT_GT(desvio * c.lado, 0.2f) << "streams out";
        }
    }
}

}  // namespace
