// The score screen: what it draws and where, its fade-in, the back key and the buttons, and the
// way out through the black fade, an ad when one is ready, and the reload.
#include <string>

#include "ads/AnunciosHelper.h"
#include "cena_de_jogo.h"
#include "platform/services/ads_sdk.h"
#include "platform/services/social_service.h"
#include "platform/services/url_opener.h"

namespace {

// Opens the score screen over a started run and drives it with frames, clicks and keys through the
// fade-in, the count-up and the way out. Mostrar adds the screen to the run driver's object and
// fills it in; MostrarEEsperar also waits until it is fully shown. The checks read the screen's
// own fields, the draw list of the last repaint and the count of scene loads in cargas. Rectangles
// of the screen are relative to its group, so they pass through NoGrupo before they are clicked or
// compared.
class TelaDePontosTest : public CenaDeJogoTest {
protected:
    // Set anew by Mostrar and not owned here; the tests stop reading it once leaving has reloaded
    // the scene.
    TelaDePontos* tela = nullptr;

    // The ad state is static and outlives the fixture, so an ad still loaded or showing would
    // otherwise reach the next test.
    ~TelaDePontosTest() override { engine::AdSdk::reset(); }

    // The screen as the end of the run opens it, over a run whose menu is gone.
    void Mostrar(float d = 12.34f, float dr = 50, bool novo = false) {
        ComecarCorrida();
        Hud()->setEnabled(false);  // as after the fall
        tela = &Gm()->object().addComponent<TelaDePontos>();
        tela->Montar(d, dr, novo);
    }
    void MostrarEEsperar(float d = 12.34f, float dr = 50, bool novo = false) {
        Mostrar(d, dr, novo);
        // The wait also covers the badge's pop-in, because the layout test compares the badge's
        // settled rectangle straight after this.
        runFor(1.3);  // the fade-in and the count-up
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_GE(tela->alfa, 1);
    }

    // Moves a rectangle by the group's corner and keeps its size: in a group at (100, 50), an
    // element at (135, 375) lands at (235, 425).
    engine::Rect NoGrupo(engine::Rect e) const {
        const engine::Rect g = GUIRects::GetInstance().grTelaDePontos;
        return {g.x + e.x, g.y + e.y, e.width, e.height};
    }

    void CriarAnunciosComUmPronto() {
        engine::Object& o = engine.createObject("Anuncios");
        o.addComponent<AnunciosHelper>().RequisitarAnuncio();
        // The request does not finish at once; these frames give the ad time to load.
        runFor(0.4);
        ASSERT_TRUE(AnunciosHelper::GetInstance()->TemAnuncioCarregado());
    }
};

TEST_F(TelaDePontosTest, DrawsEveryElementAtItsRectangleInTheGroup) {
    for (const auto& [largura, altura] : {std::pair{1280, 720}, std::pair{800, 1280}}) {
        SCOPED_TRACE(std::to_string(largura) + "x" + std::to_string(altura));
        TamanhoDaTela(largura, altura);
        MostrarEEsperar(12.34f, 50, true);
        // The icon rows are written as button corner plus icon offset: the home button at (135,
        // 375) with its icon at (30, 29) gives (165, 404) within the group.
        const struct {
            const char* estilo;
            // Which drawing of the style is meant, counted from 0 in drawing order: texto40centro
            // is first the label at x 4, then the one at x 318.
            int vez;
            engine::Rect rect;
        } esperados[] = {
            {"texto100centro_sombra", 0, {0, 2, 636, 120}},
            {"texto100centro_contorno", 0, {0, 2, 636, 120}},
            {"texto100centro", 0, {0, 2, 636, 120}},
            {"bg_amarelo", 0, {0, 124, 640, 209}},
            {"texto40centro", 0, {4, 172, 317, 38}},
            {"texto60centro", 0, {6, 236, 312, 68}},
            {"texto40centroVermelho", 0, {318, 134, 315, 38}},
            {"texto40centro", 1, {318, 172, 315, 38}},
            {"texto60centro", 1, {320, 236, 312, 68}},
            {"icone_conquistas_google", 0, {535 + 30, 375 + 18, 41, 61}},
            {"botao_home", 0, {135 + 30, 375 + 29, 40, 38}},
            {"botao_replay", 0, {269 + 31, 375 + 32, 38, 34}},
            {"icone_twitter", 0, {402 + 28, 375 + 32, 44, 36}},
            {"icone_placares_google", 0, {2 + 21, 375 + 26, 57, 45}},
        };
        for (const auto& e : esperados) {
            SCOPED_TRACE(e.estilo);
            const auto onde = OndeFoi(e.estilo);
            ASSERT_GT(onde.size(), static_cast<size_t>(e.vez));
            EXPECT_TRUE(MesmoRetangulo(onde[e.vez], NoGrupo(e.rect)));
        }
        // Each text is a stack in one rectangle, the shadow first.
        const auto nomes = EstilosDesenhados();
        EXPECT_EQ(std::vector<std::string>(nomes.begin(), nomes.begin() + 3),
                  (std::vector<std::string>{"texto100centro_sombra", "texto100centro_contorno",
                                            "texto100centro"}));
        // The badge has a text style of its own but shares the shadow of texto40centro. Shadow 0
        // belongs to the label at x 4, so the badge's is number 1.
        EXPECT_TRUE(
            MesmoRetangulo(OndeFoi("texto40centro_sombra").at(1), NoGrupo({318, 134, 315, 38})));
    }
}

TEST_F(TelaDePontosTest, ButtonsSignedInAndSignedOut) {
    for (const bool conectado : {true, false}) {
        SCOPED_TRACE(conectado ? "signed in" : "signed out");
        engine::localSocial().setSignedOutOverride(!conectado);
        MostrarEEsperar();
        std::vector<float> xs;
        for (const engine::Rect& b : OndeFoi("button")) {
            xs.push_back(std::round(b.x - GUIRects::GetInstance().grTelaDePontos.x));
            EXPECT_NEAR(b.y - GUIRects::GetInstance().grTelaDePontos.y, 375, 0.01);
        }
        // Sorted so that the drawing order does not matter, and rounded above because the
        // positions went through the matrix and back. Signed out, the leaderboard button at 2 and
        // the achievements button at 535 are gone and the other three keep their places.
        std::sort(xs.begin(), xs.end());
        EXPECT_EQ(xs, conectado ? (std::vector<float>{2, 135, 269, 402, 535})
                                : (std::vector<float>{135, 269, 402}));
    }
}

TEST_F(TelaDePontosTest, TheDistanceCountsUpAndANewBestIsCelebratedAsItArrives) {
    Mostrar(12.34f, 12.34f, true);
    runFor(0.3);
    // At 0.3 s the fade-in is not over yet, so the count runs alongside it rather than after it.
    EXPECT_GT(tela->distanciaMostrada, 2);
    EXPECT_LT(tela->distanciaMostrada, 12.34f);
    EXPECT_FALSE(Desenhou("texto40centroVermelho")) << "the badge waits for the count";
    runFor(0.7);
    EXPECT_FLOAT_EQ(tela->distanciaMostrada, 12.34f);
    ASSERT_TRUE(Desenhou("texto40centroVermelho"));
    EXPECT_GT(OndeFoi("texto40centroVermelho").at(0).width, 315) << "it pops in";
    // The interface sounds share one source, so its current clip tells which of them was started
    // last.
    const engine::AudioSource* efeitos = Utilidades::s_aSrc.get();
    ASSERT_NE(efeitos, nullptr);
    EXPECT_EQ(efeitos->clip(), fanfarra);
    runFor(0.4);
    EXPECT_TRUE(
        MesmoRetangulo(OndeFoi("texto40centroVermelho").at(0), NoGrupo({318, 134, 315, 38})));
}

TEST_F(TelaDePontosTest, NoBadgeWithoutANewRecord) {
    MostrarEEsperar(12.34f, 50, false);
    EXPECT_FALSE(Desenhou("texto40centroVermelho"));
}

TEST_F(TelaDePontosTest, FadesInOverAThirdOfASecondWithEverythingAtItsOpacity) {
    Mostrar();
    EXPECT_GT(tela->alfa, 0);  // the first step came within Montar
    frame();
    // Read after the frame, so it is the opacity that the drawings of this same frame were made
    // with.
    const float alfa = tela->alfa;
    for (const auto& d : Desenhos()) {
        EXPECT_NEAR(d.alfa, alfa, 1e-4) << d.estilo;
    }
    // Starts at 1 for the frame already run above. Twenty frames for a third of a second is an
    // opacity step of about 0.05 a frame; the cap of 60 ends the loop if the fade stalls.
    int quadros = 1;
    while (tela->alfa < 1 && quadros < 60) {
        frame();
        ++quadros;
    }
    EXPECT_NEAR(quadros, 20, 1);
}

TEST_F(TelaDePontosTest, BackKeyIsIgnoredWhileFadingInAndLeavesOnceShown) {
    Mostrar();
    frame(key(engine::Key::Escape));
    EXPECT_FALSE(tela->saindo);
    // Longer than the fade of a third of a second, so the second press meets a fully shown screen.
    runFor(0.4);
    frame(key(engine::Key::Escape));
    EXPECT_TRUE(tela->saindo);
    EXPECT_TRUE(Desenhos().empty());
    EXPECT_FALSE(GameManager::replay);
}

TEST_F(TelaDePontosTest, HomeWhileFadingInLeavesAtOnceAndReloadsAfterTheFade) {
    Mostrar();
    const int antes = cargas;
    // Unlike the back key, the buttons already work during the fade-in.
    Clicar(NoGrupo(GUIRects::btHomeTelaDePontos));
    EXPECT_TRUE(tela->saindo);
    EXPECT_FALSE(GameManager::replay);
    EXPECT_EQ(Utilidades::s_aSrc->clip(), click);
    frame();
    EXPECT_TRUE(Desenhos().empty());
    EXPECT_TRUE(Gm()->IsFading());
    frame(key(engine::Key::Escape));  // has no effect any more
    Clicar(NoGrupo(GUIRects::btReplayTelaDePontos));
    // Still false, so the click on play again came too late to change the choice made with home.
    EXPECT_FALSE(GameManager::replay);
    // The two waits bracket the black fade: three frames plus 0.4 s after the click the scene is
    // still the old one, and 0.15 s later it has been loaded again.
    runFor(0.4);
    EXPECT_EQ(cargas, antes);
    runFor(0.15);
    EXPECT_EQ(cargas, antes + 1);
}

TEST_F(TelaDePontosTest, PlayAgainSetsReplayBeforeLeaving) {
    MostrarEEsperar();
    Clicar(NoGrupo(GUIRects::btReplayTelaDePontos));
    // The flag is static, so it survives the reload and can tell the next scene to start a run.
    EXPECT_TRUE(GameManager::replay);
    EXPECT_TRUE(tela->saindo);
}

TEST_F(TelaDePontosTest, ShareOpensThePostComposerWithTheDistance) {
    MostrarEEsperar(12.34f);
    Clicar(NoGrupo(GUIRects::btTwitterTelaDePontos));
    ASSERT_EQ(engine::UrlOpener::recorded().size(), 1u);
    // A search limited to position 0 is a test for a prefix. The distance 12.34 is written with
    // one decimal, and the text after it is left open.
    EXPECT_EQ(engine::UrlOpener::recorded()[0].rfind(
                  "https://twitter.com/intent/tweet?text=I+have+just+walked+12.3+meters", 0),
              0u);
    EXPECT_FALSE(tela->saindo);
}

// The focus starts on play again: Return or the gamepad's A plays the next run.
TEST_F(TelaDePontosTest, TheFocusStartsOnPlayAgain) {
    MostrarEEsperar();
    frame(key(engine::Key::GamepadA));
    EXPECT_TRUE(GameManager::replay);
    EXPECT_TRUE(tela->saindo);
}

// A share the desktop cannot open is told over the score screen, which stays.
TEST_F(TelaDePontosTest, AShareThatCannotOpenIsToldOverTheScreen) {
    engine::UrlOpener::setRecordOnly(false);
    // With recording off, the share really starts a program; "false" is the Unix command that does
    // nothing but exit with a failure.
    engine::UrlOpener::setOpenerProgram("false");
    MostrarEEsperar();
    Clicar(NoGrupo(GUIRects::btTwitterTelaDePontos));
    // The failure is known only after the program has ended, so the test waits for the notice
    // instead of expecting it in the frame of the click.
    EsperarAte([] { return Aviso::Atual().has_value(); });
    EXPECT_EQ(Aviso::Atual(), TextosEnum::Pagina_nao_abriu);
    frame();
    const auto desenhos = Desenhos();
    ASSERT_GE(desenhos.size(), 3u);
    // The notice is the last thing drawn and so lies on top: its box is third from the end, its
    // text last.
    EXPECT_EQ(desenhos[desenhos.size() - 3].estilo, "box");
    EXPECT_EQ(desenhos.back().estilo, "texto40centro");
    EXPECT_TRUE(Desenhou("icone_twitter"));
    EXPECT_FALSE(tela->saindo);
}

TEST_F(TelaDePontosTest, SocialButtonsOpenTheServicesViewsWhichTakeTheBackKey) {
    MostrarEEsperar();
    Clicar(NoGrupo(GUIRects::btPlacaresTelaDePontos));
    EXPECT_EQ(engine::social().openView(), engine::SocialView::Leaderboard);
    frame(key(engine::Key::Escape));
    EXPECT_EQ(engine::social().openView(), engine::SocialView::None);
    // The press that closed the view must not also count as the back key of the score screen.
    EXPECT_FALSE(tela->saindo);
    frame();
    Clicar(NoGrupo(GUIRects::btConquistasTelaDePontos));
    EXPECT_EQ(engine::social().openView(), engine::SocialView::Achievements);
}

TEST_F(TelaDePontosTest, WithAnAdReadyTheSceneReloadsOnlyWhenTheAdCloses) {
    CriarAnunciosComUmPronto();
    MostrarEEsperar();
    const int antes = cargas;
    Clicar(NoGrupo(GUIRects::btHomeTelaDePontos));
    runFor(0.55);
    ASSERT_TRUE(engine::AdSdk::isShowing());
    // One handler waits for the ad to close; that handler, not the end of the fade, brings on the
    // reload.
    EXPECT_EQ(AnunciosHelper::GetInstance()->AoFechar.Quantidade(), 1);
    runFor(2);
    EXPECT_EQ(cargas, antes);         // held black under the ad
    frame(key(engine::Key::Escape));  // closes the ad
    frames(2);
    EXPECT_EQ(cargas, antes + 1);
    // The ad helper is still there after the reload, so a handler left on it would outlive the
    // screen that added it.
    EXPECT_EQ(AnunciosHelper::GetInstance()->AoFechar.Quantidade(), 0);
    EXPECT_EQ(AnunciosHelper::GetInstance()->AoFalharAoAbrir.Quantidade(), 0);
}

TEST_F(TelaDePontosTest, AnAdThatFailsToOpenStillReloadsTheScene) {
    CriarAnunciosComUmPronto();
    // Another ad already on the screen makes the screen's ad fail to open.
    engine::AdSdk::loadInterstitial("outro", {}, [](auto anuncio, auto) { anuncio->show(); });
    // The other ad shows itself from its load callback and has to be up before the score screen
    // tries to show its own.
    runFor(0.4);
    ASSERT_TRUE(engine::AdSdk::isShowing());
    MostrarEEsperar();
    const int antes = cargas;
    Clicar(NoGrupo(GUIRects::btHomeTelaDePontos));
    runFor(0.6);
    // The reload comes although nobody closed the ad on the screen, so it follows from the failure
    // to open.
    EXPECT_EQ(cargas, antes + 1);
    EXPECT_TRUE(NoLog("Interstitial ad failed to open full screen content"));
}

TEST_F(TelaDePontosTest, NothingIsDrawnWhileTheRunDriverFades) {
    MostrarEEsperar();
    // The fade is started on the run driver directly, without leaving the screen, so the empty
    // draw list is due to the fade alone.
    Gm()->BeginFadeIn(0.5f);
    frame();
    EXPECT_TRUE(Desenhos().empty());
}

}  // namespace
