// The overlay of a run: pause and resume, the app going to the background, the sound switch,
// the pause menu's replay and home, the first run's tutorial, and what is drawn where.
#include <cmath>
#include <string>

#include "cena_de_jogo.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/time.h"

namespace {

// Drives the overlay with keys, clicks and background events, then checks its fields, the clock,
// the music and the recorded draws. Correr reloads the scene, waits for the run to start and only
// then fetches the overlay, so it comes before other steps and again for each new run, because a
// reload builds another HUD. The time scale, the profile and the replay flag are static or shared,
// not fields of that HUD. After a click the tests run another frame before they look at the
// changed picture.
class HUDTest : public CenaDeJogoTest {
protected:
    HUD* hud = nullptr;

    void Correr() {
        ComecarCorrida();
        hud = Hud();
        ASSERT_TRUE(hud->enabled());
    }

    // One frame's input with exactly one of the two flags set: true for leaving the app, false for
    // coming back.
    static engine::FrameInput Fundo(bool fundo) {
        engine::FrameInput in;
        in.background = fundo;
        in.foreground = !fundo;
        return in;
    }
};

TEST_F(HUDTest, PauseFreezesTimeAndTheMusicResumesWhereItStopped) {
    Correr();
    runFor(1);
    const double tempoDaMusica = Trilha()->time();
    frame(key(engine::Key::Escape));
    EXPECT_TRUE(hud->pausado);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_FALSE(Trilha()->isPlaying());
    // The music plays on for the frame that pauses it, so the stored position is one kFrame past
    // the one read before.
    EXPECT_NEAR(Utilidades::tempoTrilha, tempoDaMusica + kFrame, 1e-3);
    const double jogo = engine.gameTime();
    // Frames go on while the time scale is 0, but game time must not move.
    runFor(2);
    EXPECT_EQ(engine.gameTime(), jogo);

    frame(key(engine::Key::Escape));
    EXPECT_FALSE(hud->pausado);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_TRUE(Trilha()->isPlaying());
    // The tolerance is shorter than a frame, so the music has to restart from the stored position
    // itself.
    EXPECT_NEAR(Trilha()->time(), Utilidades::tempoTrilha, 1e-3);
}

TEST_F(HUDTest, PauseAndResumeButtons) {
    Correr();
    const GUIRects& r = GUIRects::GetInstance();
    // The icon sits inside the button at its own inset and size. The play icon that replaces it
    // has different ones, so each is checked separately.
    EXPECT_TRUE(MesmoRetangulo(OndeFoi("botao_pause").at(0),
                               {r.btPauseToggle.x + 32, r.btPauseToggle.y + 29, 36, 40}));
    Clicar(r.btPauseToggle);
    EXPECT_TRUE(hud->pausado);
    frame();
    EXPECT_TRUE(MesmoRetangulo(OndeFoi("botao_play").at(0),
                               {r.btPauseToggle.x + 36, r.btPauseToggle.y + 28, 34, 43}));
    Clicar(r.btPauseToggle);
    EXPECT_FALSE(hud->pausado);
}

// In a run Space and Return press nothing (Space walks); paused, Return presses the focused
// resume button.
TEST_F(HUDTest, TheRunKeepsItsKeysAndThePauseMenuTakesThem) {
    Correr();
    for (const engine::Key tecla :
         {engine::Key::Space, engine::Key::Return, engine::Key::Right, engine::Key::GamepadA}) {
        frame(key(tecla));
        EXPECT_FALSE(hud->pausado) << engine::keyName(tecla);
    }
    // With nothing focused during the run, Return has no button to press.
    EXPECT_FALSE(gui.focusedControl());
    frame(key(engine::Key::Escape));
    ASSERT_TRUE(hud->pausado);
    // Gives the pause menu a frame on screen, with its resume button focused, before Return
    // arrives.
    frame();
    frame(key(engine::Key::Return));
    EXPECT_FALSE(hud->pausado);
}

TEST_F(HUDTest, GoingToTheBackgroundPausesOnceAndComingBackDoesNotResume) {
    Correr();
    frame(Fundo(true));
    EXPECT_TRUE(hud->pausado);
    frame(Fundo(false));
    EXPECT_TRUE(hud->pausado);
    frame(Fundo(true));  // already paused: stays paused
    EXPECT_TRUE(hud->pausado);
    // If the background event toggled the pause, the second trip would have set the scale back to
    // 1.
    EXPECT_EQ(engine::Time::timeScale(), 0);
}

TEST_F(HUDTest, PauseIsRefusedAfterTheEndOfTheRunAndDuringTheFadeOut) {
    Correr();
    // Set directly, without a fall, so the overlay stays enabled and only this flag can refuse the
    // pause.
    Gm()->fimDeJogo = true;
    frame(key(engine::Key::Escape));
    EXPECT_FALSE(hud->pausado);
    Gm()->fimDeJogo = false;

    frame(key(engine::Key::Escape));
    Clicar(GUIRects::GetInstance().btHomeMenuPausa);
    ASSERT_TRUE(hud->saindo);
    EXPECT_EQ(engine::Time::timeScale(), 1);  // the game runs again under the veil
    frame(key(engine::Key::Escape));
    frame(Fundo(true));
    // While leaving, pausado stays true although the clock runs, so it cannot be read as time
    // being stopped. Neither Escape nor the background may set the scale back to 0.
    EXPECT_TRUE(hud->pausado);
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(HUDTest, AfterTheFallNothingIsDrawnAndTheOverlayStops) {
    Correr();
    Status()->caiu = true;
    frame();
    EXPECT_FALSE(hud->enabled());
    EXPECT_FALSE(Desenhou("texto100centro"));
    EXPECT_FALSE(Desenhou("button"));
    // The disabled overlay must ignore the background event too.
    frame(Fundo(true));
    EXPECT_FALSE(hud->pausado);
}

TEST_F(HUDTest, ReplayAndHomeFadeToBlackAndReload) {
    for (const bool replay : {true, false}) {
        SCOPED_TRACE(replay ? "replay" : "home");
        Correr();
        const GUIRects& r = GUIRects::GetInstance();
        // Read after Correr, which loads the scene itself, so the difference counts only the
        // reload made by the button.
        const int antes = cargas;
        frame(key(engine::Key::Escape));
        EXPECT_EQ(Utilidades::s_aSrc->clip(), pausa);
        Clicar(replay ? r.btReplayMenuPausa : r.btHomeMenuPausa);
        EXPECT_EQ(GameManager::replay, replay);
        EXPECT_EQ(Utilidades::s_aSrc->clip(), click);
        EXPECT_TRUE(Utilidades::s_aSrc->isPlaying());
        frame();
        const auto veu = Desenhos().back();
        EXPECT_EQ(veu.estilo, "tela_preta");
        EXPECT_TRUE(MesmoRetangulo(veu.rect, r.peliculaPreta));
        EXPECT_NEAR(veu.alfa, 2 * kFrame, 1e-3);  // the first step came while still paused
        EXPECT_TRUE(Desenhou("botao_home"));      // the pause menu stays under the veil
        Clicar(replay ? r.btReplayMenuPausa : r.btHomeMenuPausa);  // a second press: one fade
        // Each running frame adds 2 x kFrame, so one more step makes 4 x kFrame. A second press
        // that restarted the fade or added another would give a different value.
        EXPECT_NEAR(hud->alfaFade, 4 * kFrame, 1e-3);
        // At 2 a second the veil is full after half a second. It stands near 0.07 here, so 0.45 s
        // brings it to about 0.97, and the next 0.1 s takes it past 1 and reloads.
        runFor(0.45);
        EXPECT_EQ(cargas, antes);
        runFor(0.1);
        EXPECT_EQ(cargas, antes + 1);
        GameManager::replay = false;
    }
}

TEST_F(HUDTest, SoundSwitchMutesAndPausesTheListener) {
    Correr();
    const GUIRects& r = GUIRects::GetInstance();
    frame(key(engine::Key::Escape));
    EXPECT_TRUE(Desenhou("botao_audio_on"));
    Clicar(r.btAudioToggle);
    EXPECT_EQ(Utilidades::s_aSrc->clip(), click);
    // The volume, the listener's pause and the profile's value are separate states, and one press
    // must change all three, in both directions.
    EXPECT_EQ(engine::AudioListener::volume(), 0);
    EXPECT_TRUE(engine::AudioListener::paused());
    EXPECT_EQ(PlayerInfo::GetInstance()->GetAudio(), 0);
    frame();
    EXPECT_TRUE(MesmoRetangulo(OndeFoi("botao_audio_off").at(0),
                               {r.btAudioToggle.x + 35, r.btAudioToggle.y + 28, 36, 42}));
    Clicar(r.btAudioToggle);
    EXPECT_EQ(engine::AudioListener::volume(), 1);
    EXPECT_FALSE(engine::AudioListener::paused());
    EXPECT_EQ(PlayerInfo::GetInstance()->GetAudio(), 1);
    EXPECT_FALSE(engine::settings().hasKey("pix"));  // the end of the run saves it
}

TEST_F(HUDTest, PauseMenuShowsTheRecordOnlyWhenThereIsOne) {
    // A record of 0 means there is none, so both the trophy and its text are left out.
    for (const float recorde : {0.0f, 1234.56f}) {
        SCOPED_TRACE(recorde);
        PlayerInfo::GetInstance()->distancia = recorde;
        Correr();
        frame(key(engine::Key::Escape));
        const GUIRects& r = GUIRects::GetInstance();
        EXPECT_EQ(hud->recorde, recorde);
        EXPECT_EQ(Desenhou("icone_trofeu"), recorde > 0);
        EXPECT_EQ(Desenhou("texto40centro"), recorde > 0);
        if (recorde > 0) {
            EXPECT_TRUE(MesmoRetangulo(OndeFoi("icone_trofeu").at(0), r.trofeuMenuPausa));
            EXPECT_TRUE(MesmoRetangulo(OndeFoi("texto40centro").at(0), r.recordeMenuPausa));
        }
        EXPECT_TRUE(MesmoRetangulo(OndeFoi("box").at(0), r.peliculaPreta));
        EXPECT_TRUE(MesmoRetangulo(OndeFoi("texto60centro").at(0), r.lbJogoEmPausa));
        // Resumes so that the next case starts with the clock running.
        frame(key(engine::Key::Escape));
    }
}

TEST_F(HUDTest, DistanceIsAStackOfThreeStylesAtItsLabel) {
    for (const auto& [largura, altura] : {std::pair{1280, 720}, std::pair{800, 1280}}) {
        TamanhoDaTela(largura, altura);
        Correr();
        const GUIRects& r = GUIRects::GetInstance();
        const auto nomes = EstilosDesenhados();
        ASSERT_GE(nomes.size(), 3u);
        // Only the last three draws are compared, because the button comes earlier. Their order
        // matters: the shadow goes first and the plain text last, on top of the others.
        EXPECT_EQ(std::vector<std::string>(nomes.end() - 3, nomes.end()),
                  (std::vector<std::string>{"texto100centro_sombra", "texto100centro_contorno",
                                            "texto100centro"}));
        for (const char* estilo :
             {"texto100centro_sombra", "texto100centro_contorno", "texto100centro"}) {
            EXPECT_TRUE(MesmoRetangulo(OndeFoi(estilo).at(0), r.lbDistanciaHUD));
        }
        EXPECT_TRUE(MesmoRetangulo(OndeFoi("button").at(0), r.btPauseToggle));
    }
}

TEST_F(HUDTest, TutorialOfTheFirstRunWithItsTimings) {
    GameManager::replay = true;
    Carregar();
    // Waits for the overlay and not for the menu to go, so the delays below count from the
    // overlay's first frames.
    while (!Hud()->enabled()) {
        frame();
    }
    hud = Hud();
    frame();
    EXPECT_EQ(PlayerInfo::GetInstance()->GetTutorial(), 0);  // in memory, until the next save
    EXPECT_FALSE(hud->mostrarTutorial);
    // Brackets the one second delay before the first hint: still hidden after 0.9 s, shown after
    // 0.15 s more.
    runFor(0.9);
    EXPECT_FALSE(hud->mostrarTutorial);
    runFor(0.15);
    ASSERT_TRUE(hud->mostrarTutorial);
    EXPECT_TRUE(hud->tutAndar);
    const GUIRects& r = GUIRects::GetInstance();
    EXPECT_TRUE(MesmoRetangulo(OndeFoi("texto40centro").at(0), r.lbTutAndar));
    EXPECT_TRUE(MesmoRetangulo(OndeFoi("dedo_touch").at(0), r.lbTutAndarImg));
    // The finger blinks with the game time: alpha 1 - |r - 1|, r the time wrapped into [0, 2).
    const double t = engine.gameTime();
    // At t = 3.3 the wrapped time is 1.3 and the alpha 1 - 0.3 = 0.7. The tolerance of 0.02 covers
    // about one frame of change.
    const double fase = t - 2 * std::floor(t / 2);
    EXPECT_NEAR(hud->alfaTutorial, 1 - std::abs(fase - 1), 0.02);
    // Only the finger blinks; its alpha must not carry over to anything else drawn in the frame.
    for (const auto& d : Desenhos()) {
        EXPECT_NEAR(d.alfa, d.estilo == "dedo_touch" ? hud->alfaTutorial : 1, 1e-4) << d.estilo;
    }

    // A pause holds the hint where it is.
    frame(key(engine::Key::Escape));
    // Longer than any of the tutorial's delays, so a timer that ran on during the pause would
    // show.
    runFor(5);
    EXPECT_TRUE(hud->tutAndar);
    EXPECT_FALSE(Desenhou("dedo_touch"));
    frame(key(engine::Key::Escape));

    // Moving forward ends the walking hint. The balance hint follows a second later, which 0.95 s
    // and then 0.1 s bracket.
    Corpo()->setVelocity({0, 0, 0.25f});
    frame();
    EXPECT_FALSE(hud->tutAndar);
    EXPECT_FALSE(hud->tutEquilibrar);
    runFor(0.95);
    EXPECT_FALSE(hud->tutEquilibrar);
    runFor(0.1);
    EXPECT_TRUE(hud->tutEquilibrar);
    frame();
    EXPECT_TRUE(MesmoRetangulo(OndeFoi("device").at(0), r.lbTutGirarImg));
    EXPECT_TRUE(MesmoRetangulo(OndeFoi("texto40centro").at(0), r.lbTutGirar));
    // The balance hint lasts three seconds from about 1 s after the movement. This wait ends near
    // 3.97 s, just before it goes, and 0.15 s more passes the end.
    runFor(2.9);
    EXPECT_TRUE(hud->mostrarTutorial);
    runFor(0.15);
    EXPECT_FALSE(hud->mostrarTutorial);
    frame();
    EXPECT_FALSE(Desenhou("device"));

    // A second run of the same process shows none.
    Correr();
    // Twice the first hint's delay, so a tutorial that came back would be visible by now.
    runFor(2);
    EXPECT_FALSE(hud->mostrarTutorial);
}

// The hints show the controls of the machine: a finger and a tilted phone wherever there is a
// touch screen or an accelerometer, the mouse, Space and the arrow keys where there is neither.
TEST_F(HUDTest, TheTutorialShowsTheControlsTheMachineHas) {
    struct Caso {
        bool toque;
        bool acelerometro;
        const char* andar;
        const char* equilibrar;
    };
    for (const Caso& c :
         {Caso{true, true, "dedo_touch", "device"}, Caso{false, true, "dedo_touch", "device"},
          Caso{true, false, "dedo_touch", "device"},
          Caso{false, false, "mouse_espaco", "setas_teclado"}}) {
        SCOPED_TRACE(testing::Message()
                     << "touch " << c.toque << ", accelerometer " << c.acelerometro);
        // Set again for each case, because a run that shows the tutorial sets the flag to 0.
        PlayerInfo::GetInstance()->SetTutorial(1);
        GameManager::replay = true;
        Carregar();
        engine::FrameInput maquina;
        maquina.touchScreen = c.toque;
        maquina.accelerometer = c.acelerometro;
        // The flags belong to one frame's input, so they are sent with each frame, 60 to the
        // second: quadros(1.5) runs 90.
        const auto quadros = [&](double segundos) {
            for (int i = 0; i < segundos * 60; ++i) {
                frame(maquina);
            }
        };
        quadros(2);
        EXPECT_TRUE(Desenhou(c.andar));
        Corpo()->setVelocity({0, 0, 0.25f});
        // Long enough to pass the one second gap, yet well inside the three seconds the balance
        // hint stays up.
        quadros(1.5);
        EXPECT_TRUE(Desenhou(c.equilibrar));
    }
}

}  // namespace
