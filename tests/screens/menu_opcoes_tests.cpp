// The options screen: switches snapped and applied at the release, the record saved on closing
// only when something changed, the language steps, and where everything is drawn.
#include <string>

#include "cena_de_jogo.h"
#include "platform/audio/audio_listener.h"
#include "text/IdiomaHelper.h"
#include "text/Textos.h"

namespace {

// These tests drive the options screen through the whole game scene, opened from the main menu as
// a player would. Abrir must run before anything touches opcoes, because it loads the scene and
// fetches the pointer. A test then writes the switch values or sends clicks and keys, and a
// release makes the screen snap the switches, apply them to the engine and put them in the
// in-memory record. Closing the screen is what writes that record to the settings under "pix", so
// the tests look there to tell a change that was applied from one that was saved.
class MenuOpcoesTest : public CenaDeJogoTest {
protected:
    MenuOpcoes* opcoes = nullptr;

    // Goes through the menu's own button, so the screen gets the same opening steps as in play.
    // The last frame lets the screen draw itself before a test looks at it or clicks on it.
    void Abrir() {
        CarregarEEsperarMenu();
        Clicar(GUIRects::GetInstance().btOpcoes);
        opcoes = Opcoes();
        ASSERT_TRUE(opcoes->enabled());
        frame();
    }

    // A release anywhere on the screen.
    void Soltar() {
        // The frame holds a release with no press before it, which shows that the screen reacts to
        // the release alone, wherever it lands.
        engine::FrameInput in;
        in.events.push_back({engine::InputEvent::Type::PointerUp, {5, 5}});
        frame(in);
    }

    // The result is dereferenced at once, so nome must be a name for which GUIRects has a
    // rectangle.
    static engine::Rect Nomeado(const char* nome) { return *GUIRects::Retangulo(nome); }
};

TEST_F(MenuOpcoesTest, ReleaseSnapsEverySwitchAtHalfWay) {
    Abrir();
    const struct {
        float posicao;
        float valor;
    } casos[] = {{0.5f, 0}, {0.5001f, 1}, {0.49f, 0}, {0.9f, 1}, {0.1f, 0}, {1, 1}, {0, 0}};
    // Half way itself falls to off: 0.5 gives 0 and 0.5001 gives 1. The screen stays open across
    // the cases and the expected value alternates between 0 and 1, so a release that did nothing
    // would fail in the next case.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.posicao);
        opcoes->audioSlider = c.posicao;
        opcoes->tutorialSlider = c.posicao;
        opcoes->modoEconomicoSlider = c.posicao;
        Soltar();
        EXPECT_EQ(opcoes->audioSlider, c.valor);
        EXPECT_EQ(opcoes->tutorialSlider, c.valor);
        EXPECT_EQ(opcoes->modoEconomicoSlider, c.valor);
        EXPECT_EQ(engine::AudioListener::volume(), c.valor);
        // The economy switch works two settings at once: on means 30 frames a second and a screen
        // that may sleep, off means 60 and a screen kept awake. A position of 0.9 snaps to 1 and
        // so expects 30 and false.
        EXPECT_EQ(engine.targetFrameRate(), c.valor == 1 ? 30 : 60);
        EXPECT_EQ(engine.screenNeverSleeps(), c.valor == 0);
        const PlayerInfo& registro = *PlayerInfo::GetInstance();
        EXPECT_EQ(registro.GetAudio(), static_cast<int>(c.valor));
        EXPECT_EQ(registro.GetTutorial(), static_cast<int>(c.valor));
        EXPECT_EQ(registro.GetModoEconomico(), static_cast<int>(c.valor));
    }
    EXPECT_FALSE(engine::settings().hasKey("pix"));  // nothing is stored before closing
}

TEST_F(MenuOpcoesTest, AReleaseAppliesThePlatformSettingsEvenWithoutAChange) {
    Abrir();
    // These three values match no switch position, so they can only go away if the release applies
    // the settings again. The switches are left alone, which is why alterouValores must stay
    // false.
    engine.setTargetFrameRate(1);
    engine.setScreenNeverSleeps(false);
    engine::AudioListener::setVolume(0.3f);
    Soltar();
    EXPECT_EQ(engine.targetFrameRate(), 60);
    EXPECT_TRUE(engine.screenNeverSleeps());
    EXPECT_EQ(engine::AudioListener::volume(), 1);
    EXPECT_FALSE(opcoes->alterouValores);
}

TEST_F(MenuOpcoesTest, DraggingASwitchIsSnappedAtTheNextRelease) {
    Abrir();
    const engine::Rect trilho = Nomeado("sliderTutorialOpcoes");
    ASSERT_EQ(opcoes->tutorialSlider, 1);
    // The frame tick runs before the GUI passes: a press and release in one frame moves the
    // switch, and the release of that frame still finds the value of the pass before.
    frame(Clique(engine::Vector2{trilho.x + 20, trilho.center().y}));
    // The GUI pass has moved the switch to somewhere below half, but the record still says 1,
    // since the tick that handles releases ran earlier in that frame. The next release snaps the
    // value to 0 and records it.
    EXPECT_GT(opcoes->tutorialSlider, 0);
    EXPECT_LT(opcoes->tutorialSlider, 0.5f);
    EXPECT_EQ(PlayerInfo::GetInstance()->GetTutorial(), 1);
    Soltar();
    EXPECT_EQ(opcoes->tutorialSlider, 0);
    EXPECT_EQ(PlayerInfo::GetInstance()->GetTutorial(), 0);
    // One unit inside the right end, so the press still lands on the track and gives a value above
    // half.
    frame(Clique(engine::Vector2{trilho.x + trilho.width - 1, trilho.center().y}));
    Soltar();
    EXPECT_EQ(opcoes->tutorialSlider, 1);
}

// The focus starts on the audio switch: Return flips it, Left and Right set it, and each change
// takes effect at once as a release would; the back key closes the screen and saves.
TEST_F(MenuOpcoesTest, SwitchesWorkFromTheKeyboard) {
    Abrir();
    const struct {
        engine::Key tecla;
        float volume;
    } passos[] = {
        {engine::Key::Return, 0},   {engine::Key::Right, 1}, {engine::Key::Left, 0},
        {engine::Key::GamepadA, 1}, {engine::Key::Left, 0},
    };
    // Each step builds on the one before: the switch opens at 1, Return flips it to 0, Right sets
    // 1, Left sets 0, the gamepad's A flips it to 1 and Left ends at 0.
    for (const auto& p : passos) {
        SCOPED_TRACE(std::string(engine::keyName(p.tecla)));
        frame(key(p.tecla));
        EXPECT_EQ(opcoes->audioSlider, p.volume);
        EXPECT_EQ(engine::AudioListener::volume(), p.volume);
    }
    // Two steps down lead from the audio switch past the tutorial switch to the economy switch.
    frame(key(engine::Key::Down));
    frame(key(engine::Key::Down));
    frame(key(engine::Key::Right));
    EXPECT_EQ(opcoes->modoEconomicoSlider, 1);
    EXPECT_EQ(engine.targetFrameRate(), 30);
    frame(key(engine::Key::Escape));
    EXPECT_FALSE(opcoes->enabled());
    EXPECT_EQ(PlayerInfo::GetInstance()->GetAudio(), 0);
    EXPECT_EQ(PlayerInfo::GetInstance()->GetModoEconomico(), 1);
}

TEST_F(MenuOpcoesTest, ClosingSavesOnlyWhenSomethingChanged) {
    // The record needs a language beforehand. With none, closing would store the language in use,
    // and the check that nothing was saved would fail.
    PlayerInfo::GetInstance()->SetIdioma("en");
    Abrir();
    frame(key(engine::Key::Escape));  // the menu's back key closes the screen
    EXPECT_FALSE(opcoes->enabled());
    EXPECT_FALSE(engine::settings().hasKey("pix"));

    Clicar(GUIRects::GetInstance().btOpcoes);
    frame();
    opcoes->audioSlider = 0;
    Soltar();
    opcoes->audioSlider = 1;  // and back: the record is as it was, but it is saved
    Soltar();
    Clicar(GUIRects::GetInstance().btVoltar);
    EXPECT_FALSE(opcoes->enabled());
    // The space in front of the s makes the search match a whole attribute name and not the end of
    // a longer one.
    EXPECT_NE(engine::settings().getString("pix").find(" s=\"1\""), std::string::npos);
    EXPECT_FALSE(opcoes->alterouValores);
}

TEST_F(MenuOpcoesTest, ALanguageStepIsShownAtOnceAndSavedOnClosing) {
    Abrir();
    const std::string antes = IdiomaHelper::GetIdiomaString();
    Clicar(Nomeado("btIdiomaSeguinteOpcoes"));
    EXPECT_EQ(IdiomaHelper::GetIdiomaString(), "pt");
    EXPECT_EQ(Textos::GetTexto(TextosEnum::Configuracoes), "Configurações");
    EXPECT_FALSE(engine::settings().hasKey("pix"));
    // The first step back undoes the step forward, from pt to en, and the second goes from en to
    // ja. The language read before the steps is compared below to prove that starting point.
    Clicar(Nomeado("btIdiomaAnteriorOpcoes"));
    Clicar(Nomeado("btIdiomaAnteriorOpcoes"));
    EXPECT_EQ(IdiomaHelper::GetIdiomaString(), "ja");
    EXPECT_EQ(antes, "en");

    Clicar(GUIRects::GetInstance().btVoltar);
    EXPECT_EQ(PlayerInfo::GetInstance()->GetIdioma(), "ja");
    EXPECT_NE(engine::settings().getString("pix").find(" i=\"ja\""), std::string::npos);
}

TEST_F(MenuOpcoesTest, ClosingStoresTheLanguageInUseWhenTheRecordHasNone) {
    Abrir();
    ASSERT_EQ(PlayerInfo::GetInstance()->GetIdioma(), "");
    // No switch was moved, so the empty language in the record is the reason this closing saves.
    frame(key(engine::Key::Escape));
    EXPECT_EQ(PlayerInfo::GetInstance()->GetIdioma(), IdiomaHelper::GetIdiomaString());
    EXPECT_TRUE(engine::settings().hasKey("pix"));
}

TEST_F(MenuOpcoesTest, ReopeningShowsTheRecordsValues) {
    Abrir();
    opcoes->audioSlider = 0.3f;  // left mid-drag when closed
    // No release came after the 0.3, so it was never snapped or recorded. On reopening the audio
    // switch shows the record's 1, while the economy switch picks up the value set in the record
    // in the meantime.
    frame(key(engine::Key::Escape));
    PlayerInfo::GetInstance()->SetModoEconomico(1);
    Clicar(GUIRects::GetInstance().btOpcoes);
    EXPECT_EQ(opcoes->audioSlider, 1);
    EXPECT_EQ(opcoes->modoEconomicoSlider, 1);
    EXPECT_EQ(opcoes->tutorialSlider, 1);
}

TEST_F(MenuOpcoesTest, DrawsEveryElementAtItsRectangle) {
    // One wide and one tall screen, as the layout depends on the size. The size is set before
    // Abrir so that the scene is loaded and laid out for it.
    for (const auto& [largura, altura] : {std::pair{1280, 720}, std::pair{800, 1280}}) {
        SCOPED_TRACE(std::to_string(largura) + "x" + std::to_string(altura));
        TamanhoDaTela(largura, altura);
        Abrir();
        const GUIRects& r = GUIRects::GetInstance();
        const engine::Rect g = r.grTelaOpcoes;
        // Moves a rectangle given relative to the options group to its place on the screen,
        // leaving its size as it is.
        const auto em = [&g](engine::Rect e) {
            return engine::Rect{g.x + e.x, g.y + e.y, e.width, e.height};
        };
        EXPECT_TRUE(MesmoRetangulo(OndeFoi("box").at(0), r.peliculaPreta));
        EXPECT_TRUE(MesmoRetangulo(OndeFoi("texto70centro_sombra").at(0), em({0, 20, 588, 120})));
        EXPECT_TRUE(MesmoRetangulo(OndeFoi("texto70centro_contorno").at(0), em({0, 20, 588, 120})));
        EXPECT_TRUE(MesmoRetangulo(OndeFoi("texto70centro").at(0), em({0, 20, 588, 120})));
        EXPECT_TRUE(MesmoRetangulo(OndeFoi("texto32direita").at(0), em({70, 165, 452, 40})));
        const auto paineis = OndeFoi("bg_amarelo");
        ASSERT_EQ(paineis.size(), 4u);
        // The tops of the three switch rows, 80 apart, and of the language row, which stands lower
        // to leave room for its heading at 450.
        const float linhas[] = {200, 280, 360, 490};
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(MesmoRetangulo(paineis[i], em({65, linhas[i], 460, 62})));
        }
        const auto textos = OndeFoi("texto32esquerda");
        ASSERT_EQ(textos.size(), 3u);
        // The label of the second row, set 14 in and 18 down from the panel's corner: 79 and 298
        // within the group.
        EXPECT_TRUE(MesmoRetangulo(textos[1], em({65 + 14, 280 + 18, 330, 38})));
        EXPECT_TRUE(MesmoRetangulo(OndeFoi("slider").at(2), Nomeado("sliderModoEconomicoOpcoes")));
        EXPECT_TRUE(MesmoRetangulo(OndeFoi("texto40centro").at(0), em({80, 450, 460, 40})));
        // The language name reaches past its row and is clipped by it.
        EXPECT_TRUE(
            MesmoRetangulo(OndeFoi("texto32centro").at(0), em({65 + 14, 490 + 16, 460, 38})));
        const auto botoes = OndeFoi("button");
        // In drawing order: previous language, next language, back. The indexes below rely on it.
        ASSERT_EQ(botoes.size(), 3u);
        EXPECT_TRUE(MesmoRetangulo(botoes[0], em({0, 490, 58, 62})));
        EXPECT_TRUE(MesmoRetangulo(botoes[1], em({530, 490, 58, 62})));
        EXPECT_TRUE(MesmoRetangulo(botoes[2], r.btVoltar));
        EXPECT_TRUE(MesmoRetangulo(OndeFoi("seta_esquerda").at(0),
                                   {r.btVoltar.x + 23, r.btVoltar.y + 32, 51, 36}));
        frame(key(engine::Key::Escape));
    }
}

}  // namespace
