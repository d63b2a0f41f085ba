// The main menu: what it draws and where, which presses act, the back key, the rating flag,
// the intro walk and the replay start.
#include <optional>
#include <string>

#include "cena_de_jogo.h"
#include "platform/services/social_service.h"
#include "platform/services/url_opener.h"
#include "social/SocialHelper.h"

namespace {

// These tests run the main menu inside the loaded game scene and judge it by the recorded
// drawings, the engine's state and the calls made to the store page and the social service.
// CarregarEEsperarMenu loads the scene and waits until the menu shows, while Carregar alone leaves
// it in the fade from black. Clicks and keys then go in as frame input, and the tests follow the
// menu as it opens another screen, quits, or fades out and hands over to the run. Some of the
// state is static and outlives a scene, so tests that load it several times put that state back
// between cases.
class MenuPrincipalTest : public CenaDeJogoTest {};

TEST_F(MenuPrincipalTest, DrawsEveryElementAtItsLayoutRectangle) {
    for (const auto& [largura, altura] : {std::pair{1280, 720}, std::pair{800, 1280}}) {
        SCOPED_TRACE(std::to_string(largura) + "x" + std::to_string(altura));
        TamanhoDaTela(largura, altura);
        CarregarEEsperarMenu();
        const GUIRects& r = GUIRects::GetInstance();
        // Turns an icon's rectangle, given relative to its button, into screen coordinates.
        const auto dentro = [](engine::Rect b, engine::Rect i) {
            return engine::Rect{b.x + i.x, b.y + i.y, i.width, i.height};
        };
        EXPECT_TRUE(MesmoRetangulo(OndeFoi("logo").at(0), r.logo));
        const auto botoes = OndeFoi("button");
        ASSERT_EQ(botoes.size(), 6u);  // rate, play, leaderboard, achievements, more, options
        EXPECT_TRUE(MesmoRetangulo(botoes[0], r.btAvaliar));
        EXPECT_TRUE(MesmoRetangulo(botoes[1], r.btJogar));
        EXPECT_TRUE(MesmoRetangulo(botoes[2], r.btPlacares));
        EXPECT_TRUE(MesmoRetangulo(botoes[3], r.btConquistas));
        EXPECT_TRUE(MesmoRetangulo(botoes[4], r.btMaisJogos));
        EXPECT_TRUE(MesmoRetangulo(botoes[5], r.btOpcoes));
        EXPECT_TRUE(
            MesmoRetangulo(OndeFoi("icone_jogar").at(0), dentro(r.btJogar, {51, 35, 69, 80})));
        EXPECT_TRUE(MesmoRetangulo(OndeFoi("icone_placares_google").at(0),
                                   dentro(r.btPlacares, {21, 26, 57, 45})));
        EXPECT_TRUE(MesmoRetangulo(OndeFoi("icone_conquistas_google").at(0),
                                   dentro(r.btConquistas, {30, 18, 41, 61})));
        EXPECT_TRUE(
            MesmoRetangulo(OndeFoi("icone_opcoes").at(0), dentro(r.btOpcoes, {25, 24, 51, 51})));
    }
}

TEST_F(MenuPrincipalTest, DrawsNothingWhileTheSceneFadesFromBlack) {
    Carregar();
    // Half a second is not enough for the fade to end, so the menu must still hold back its
    // drawing.
    runFor(0.5);
    EXPECT_TRUE(Gm()->IsFading());
    EXPECT_TRUE(Desenhos().empty());
}

TEST_F(MenuPrincipalTest, SignedOutHidesTheSocialButtonsOnly) {
    engine::localSocial().setSignedOutOverride(true);
    CarregarEEsperarMenu();
    // Of the six buttons the leaderboard and the achievements go. Play keeps index 1, right after
    // the rate button, so the others have not changed their order.
    EXPECT_EQ(OndeFoi("button").size(), 4u);
    EXPECT_FALSE(Desenhou("icone_placares_google"));
    EXPECT_FALSE(Desenhou("icone_conquistas_google"));
    EXPECT_TRUE(MesmoRetangulo(OndeFoi("button").at(1), GUIRects::GetInstance().btJogar));
}

TEST_F(MenuPrincipalTest, RateButtonFollowsTheStoredFlag) {
    const struct {
        const char* caso;
        // No value means the key is never written, as on a first start. Only a stored 1 counts as
        // rated; 2 still shows the button.
        std::optional<int> av;
        bool mostrado;
    } casos[] = {{"absent", std::nullopt, true}, {"other value", 2, true}, {"rated", 1, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case needs a fresh start: the rated flag is static and the settings carry over. The
        // skin is handed over again after the reset, and "av" is written before the scene loads,
        // because the menu has to find it there.
        engine::Statics::resetAll();
        engine::settings().openInMemory();
        Utilidades::SetGUISkin(skin);
        if (c.av) {
            engine::settings().setInt("av", *c.av);
        }
        CarregarEEsperarMenu();
        EXPECT_EQ(PlayerInfo::avaliouJogo, !c.mostrado);
        const auto botoes = OndeFoi("button");
        // Once rated, the first button drawn is play, so comparing it with the rate button's
        // rectangle tells whether the rate button is there. The empty check guards the index.
        EXPECT_EQ(!botoes.empty() && MesmoRetangulo(botoes[0], GUIRects::GetInstance().btAvaliar),
                  c.mostrado);
    }
}

TEST_F(MenuPrincipalTest, RatingRecordsTheFlagOpensTheStoreAndStaysGoneAfterAReload) {
    CarregarEEsperarMenu();
    Clicar(GUIRects::GetInstance().btAvaliar);
    EXPECT_TRUE(PlayerInfo::avaliouJogo);
    EXPECT_EQ(engine::settings().getInt("av"), 1);
    // The opener is only recording here, so the address can be checked without starting a browser.
    ASSERT_EQ(engine::UrlOpener::recorded().size(), 1u);
    EXPECT_NE(engine::UrlOpener::recorded()[0].find("details?id=com.varuto.zembra"),
              std::string::npos);
    EXPECT_EQ(Utilidades::s_aSrc->clip(), click);  // the action began with the click

    // A new scene must take the rating from what was kept: five buttons remain, with play moved up
    // to the front.
    CarregarEEsperarMenu();
    EXPECT_EQ(OndeFoi("button").size(), 5u);
    EXPECT_TRUE(MesmoRetangulo(OndeFoi("button").at(0), GUIRects::GetInstance().btJogar));
}

// The rating counts only once the store's page has opened. When the desktop cannot open it (no
// opener, or one that finds no browser and exits with an error) the button stays, nothing is
// stored, and a notice over the menu tells the player.
TEST_F(MenuPrincipalTest, RatingCountsOnlyWhenTheStorePageOpened) {
    struct Caso {
        const char* abridor;
        bool abriu;
    };
    // The first name is no program at all, while "false" and "true" are the standard commands that
    // exit at once with failure and with success.
    const Caso casos[] = {{"zembra-no-such-opener", false}, {"false", false}, {"true", true}};
    engine::UrlOpener::setRecordOnly(false);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.abridor);
        // Flag, stored value and notice are cleared for each case. A notice left from the case
        // before would end the wait below at once, before the new opener has given its result.
        PlayerInfo::avaliouJogo = false;
        engine::settings().setInt("av", 0);
        Aviso::Esconder();
        engine::UrlOpener::setOpenerProgram(c.abridor);
        CarregarEEsperarMenu();
        Clicar(GUIRects::GetInstance().btAvaliar);
        // The opener's result does not come with the click, so frames run until either outcome
        // shows: the flag on success, the notice on failure.
        EsperarAte([] { return PlayerInfo::avaliouJogo || Aviso::Atual(); });
        EXPECT_EQ(PlayerInfo::avaliouJogo, c.abriu);
        EXPECT_EQ(engine::settings().getInt("av", 0) == 1, c.abriu);
        EXPECT_EQ(Aviso::Atual() == TextosEnum::Pagina_nao_abriu, !c.abriu);
        frame();
        // The last drawing is the one on top: the notice's text if the page failed, otherwise the
        // menu's own last element, the options icon.
        EXPECT_EQ(Desenhos().back().estilo, c.abriu ? "icone_opcoes" : "texto40centro");
        const auto botoes = OndeFoi("button");
        EXPECT_EQ(MesmoRetangulo(botoes.at(0), GUIRects::GetInstance().btAvaliar), !c.abriu);
    }
}

// Without a mouse: Return or the gamepad's A starts a run at once, the arrows reach every
// button, and the leaderboard opened from the keyboard closes with the back key while Return
// under it presses nothing.
TEST_F(MenuPrincipalTest, TheKeyboardAndGamepadWorkTheMenu) {
    for (const engine::Key tecla : {engine::Key::Return, engine::Key::GamepadA}) {
        SCOPED_TRACE(std::string(engine::keyName(tecla)));
        CarregarEEsperarMenu();
        frame(key(tecla));
        EXPECT_TRUE(Menu()->iniciando);
    }

    CarregarEEsperarMenu();
    const GUIRects& r = GUIRects::GetInstance();
    // The focused control comes in window coordinates while the layout has its own, so the corner
    // goes back through the inverse matrix and the size is divided by the scale. At a scale of 2,
    // a width of 200 becomes 100. With no focus the result is an empty rectangle, which matches no
    // button.
    const auto focado = [&] {
        const engine::Matrix4 inversa = glm::inverse(r.matrix);
        const engine::Rect f = gui.focusedControl().value_or(engine::Rect{});
        const engine::Vector4 a = inversa * engine::Vector4(f.x, f.y, 0, 1);
        return engine::Rect{a.x, a.y, f.width / r.matrix[0][0], f.height / r.matrix[1][1]};
    };
    EXPECT_TRUE(MesmoRetangulo(focado(), r.btJogar));
    frame(key(engine::Key::Left));
    EXPECT_TRUE(MesmoRetangulo(focado(), r.btPlacares));
    frame(key(engine::Key::Return));
    EXPECT_EQ(engine::social().openView(), engine::SocialView::Leaderboard);
    frame();
    // With the leaderboard open, Return must not reach the menu below it: the view stays as it is
    // and no run starts.
    frame(key(engine::Key::Return));
    EXPECT_EQ(engine::social().openView(), engine::SocialView::Leaderboard);
    EXPECT_FALSE(Menu()->iniciando);
    // The back key is used up by closing the view, so the same press must not also quit the game.
    frame(key(engine::Key::Escape));
    EXPECT_EQ(engine::social().openView(), engine::SocialView::None);
    EXPECT_EQ(engine.quitRequested(), false);
    frames(2);
    frame(key(engine::Key::Tab));
    frame(key(engine::Key::BackTab));
    EXPECT_TRUE(MesmoRetangulo(focado(), r.btJogar)) << "the focus came back to play";
}

TEST_F(MenuPrincipalTest, MoreGamesOpensThePublishersPage) {
    CarregarEEsperarMenu();
    Clicar(GUIRects::GetInstance().btMaisJogos);
    ASSERT_EQ(engine::UrlOpener::recorded().size(), 1u);
    EXPECT_NE(engine::UrlOpener::recorded()[0].find("Varuto"), std::string::npos);
}

TEST_F(MenuPrincipalTest, ButtonsActOnlyUntilARunIsBeingStarted) {
    CarregarEEsperarMenu();
    const GUIRects& r = GUIRects::GetInstance();
    Clicar(r.btJogar);
    MenuPrincipal* menu = Menu();
    ASSERT_TRUE(menu->iniciando);
    const float alfa = menu->alfa;
    EXPECT_LT(alfa, 1);

    Clicar(r.btOpcoes);  // drawn, but does not act
    EXPECT_FALSE(Opcoes()->enabled());
    EXPECT_FALSE(Desenhou("bg_amarelo"));
    Clicar(r.btAvaliar);
    EXPECT_FALSE(PlayerInfo::avaliouJogo);
    Clicar(r.btJogar);  // a second start would fade twice as fast
    // The fade loses 3 * kFrame in each frame, and each click above takes one frame. The three
    // clicks since alfa was read therefore cost 9 * kFrame, and a second start would have taken
    // more.
    EXPECT_NEAR(menu->alfa, alfa - 3 * 3 * kFrame, 1e-4);  // one step in each of 3 frames
}

// The idle menu (and the options over it) only sways: a window runs it at a quarter of the frame
// rate; the walk to the line and the run get the full rate back.
TEST_F(MenuPrincipalTest, TheIdleMenuAsksForAQuarterOfTheFramesUntilARunStarts) {
    CarregarEEsperarMenu();
    // With the usual target of 60 this is 15 frames a second. Comparing with the target keeps the
    // test right if the target changes.
    EXPECT_EQ(engine.frameRateNow(), engine.targetFrameRate() / 4);
    const GUIRects& r = GUIRects::GetInstance();
    Clicar(r.btOpcoes);
    frame();
    EXPECT_EQ(engine.frameRateNow(), engine.targetFrameRate() / 4);
    // The options are switched off directly, and a frame passes so that the menu is back before
    // play is clicked.
    Opcoes()->setEnabled(false);
    frame();
    Clicar(r.btJogar);
    frame();
    EXPECT_EQ(engine.frameRateNow(), engine.targetFrameRate());
}

TEST_F(MenuPrincipalTest, OptionsButtonOpensTheOptionsScreenInsteadOfTheMenu) {
    CarregarEEsperarMenu();
    Clicar(GUIRects::GetInstance().btOpcoes);
    EXPECT_TRUE(Opcoes()->enabled());
    frame();
    EXPECT_FALSE(Desenhou("logo"));
    EXPECT_TRUE(Desenhou("seta_esquerda"));
}

TEST_F(MenuPrincipalTest, BackKeyQuitsClosesOptionsOrIsIgnored) {
    enum class Estado { Ocioso, Opcoes, Iniciando, Conectando, VistaSocial };
    const struct {
        const char* caso;
        Estado estado;
        bool sai;
        // False in every row: the back key closes the options when they are open, and in the other
        // states it must not open them.
        bool opcoesAbertas;
    } casos[] = {
        {"options open", Estado::Opcoes, false, false},
        {"intro walk", Estado::Iniciando, false, false},
        {"connecting", Estado::Conectando, false, false},
        {"social view open", Estado::VistaSocial, false, false},
        {"idle", Estado::Ocioso, true, false},  // last: quitting cannot be undone
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        CarregarEEsperarMenu();
        const GUIRects& r = GUIRects::GetInstance();
        switch (c.estado) {
            case Estado::Ocioso:
                break;
            case Estado::Opcoes:
                Clicar(r.btOpcoes);
                break;
            case Estado::Iniciando:
                Clicar(r.btJogar);
                break;
            case Estado::Conectando:
                // The state is set by hand, as no real connection is made. It is static, so it is
                // put back after the case.
                SocialHelper::conectando = true;
                break;
            case Estado::VistaSocial:
                Clicar(r.btPlacares);
                ASSERT_TRUE(engine::social().isViewOpen());
                break;
        }
        frame(key(engine::Key::Escape));
        EXPECT_EQ(engine.quitRequested(), c.sai);
        // Opcoes() is tested first because it may return null; a missing screen counts as closed.
        EXPECT_EQ(Opcoes() && Opcoes()->enabled(), c.opcoesAbertas);
        SocialHelper::conectando = false;
        engine::localSocial().setOpenView(engine::SocialView::None);
    }
}

TEST_F(MenuPrincipalTest, ConnectionLabelReplacesTheButtons) {
    // Set before the scene loads, so the menu finds it from its first frame on.
    SocialHelper::sincronizando = true;
    CarregarEEsperarMenu();
    // Comparing the whole list also proves that the logo and the buttons are absent: only the
    // label and its shadow may be drawn.
    EXPECT_EQ(EstilosDesenhados(),
              (std::vector<std::string>{"texto60centro_sombra", "texto60centro"}));
    EXPECT_TRUE(
        MesmoRetangulo(OndeFoi("texto60centro").at(0), GUIRects::GetInstance().lbConectando));
}

TEST_F(MenuPrincipalTest, IntroWalkEndsAtTheStartAndEnablesTheRunInItsLastFrame) {
    CarregarEEsperarMenu();
    const engine::Vector3 inicio = MenuPrincipal::kPosicaoOciosa;
    const engine::Vector3 fim = GameManager::kPosicaoDeLargada;
    EXPECT_EQ(Jogador().position(), inicio);
    Clicar(GUIRects::GetInstance().btJogar);
    // Starts at 1 because the click has already run one frame.
    int quadros = 1;
    float parcela = 0;
    // The menu removes itself when the walk is done, which ends the loop. The limit of 60 keeps a
    // menu that never leaves from hanging the test.
    while (Menu() && quadros < 60) {
        EXPECT_FALSE(Gm()->enabled());
        // Read before each frame, so after the loop it holds the last place seen while the menu
        // still existed. The walk is at about 0.82 of the way then, and the final frame covers the
        // rest in one step to land exactly on the start.
        parcela = (Jogador().position().x - inicio.x) / (fim.x - inicio.x);
        frame();
        ++quadros;
    }
    ASSERT_EQ(Menu(), nullptr);   // the menu removed itself
    // At 60 frames a second a step of the fade is 3 / 60 = 0.05, so going from 1 to 0 takes 20
    // steps.
    EXPECT_NEAR(quadros, 21, 1);  // 20 steps of the fade, then the step that finds it done
    EXPECT_NEAR(parcela, 0.82f, 0.03f);
    EXPECT_EQ(Jogador().position(), fim);
    EXPECT_TRUE(Gm()->enabled());
    EXPECT_TRUE(Hud()->enabled());
    EXPECT_FALSE(GameManager::replay);
}

TEST_F(MenuPrincipalTest, ReplaySkipsTheWalkAndStartsTheRunAfterHalfASecond) {
    // Must be set before the scene loads, since the menu decides at its start whether to skip the
    // walk.
    GameManager::replay = true;
    Carregar();
    EXPECT_EQ(Jogador().position(), GameManager::kPosicaoDeLargada);
    ASSERT_NE(Menu(), nullptr);
    EXPECT_TRUE(Menu()->iniciando);
    // The screen holds black before the fade: the menu must not show itself over it.
    for (int i = 0; i < 27; ++i) {
        frame();
        EXPECT_FALSE(Desenhou("logo")) << "frame " << i;
        EXPECT_FALSE(Desenhou("icone_jogar")) << "frame " << i;
    }
    // The 27 frames make 0.45 seconds, just short of the half second. The next 0.1 carries the
    // time past it, and the run must be on.
    EXPECT_FALSE(Gm()->enabled());
    runFor(0.1);
    EXPECT_TRUE(Gm()->enabled());
    EXPECT_TRUE(GameManager::replay);  // until the fade from black has ended
    EXPECT_EQ(Jogador().position(), GameManager::kPosicaoDeLargada);
    // By now the fade from black is over as well, so the menu is gone and the replay flag is
    // cleared for the next load.
    runFor(1.1);
    EXPECT_EQ(Menu(), nullptr);
    EXPECT_FALSE(GameManager::replay);
}

}  // namespace
