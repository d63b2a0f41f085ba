/*
 * Draws the run's overlay and drives pausing, the tutorial hints and the way out of a run. Plain
 * flags link the parts: frame and button code sets them, tasks change them over time, and each GUI
 * pass reads them to choose what to draw. Pausing swaps the playing view for the menu and stops
 * game time. Leaving sets saindo, which blocks further toggles while a black film thickens, then
 * loads the current scene again; the static GameManager::replay tells the menu there whether to
 * start a run at once.
 */
#include "screens/HUD.h"

#include <cmath>

#include "data/PlayerInfo.h"
#include "game/GameManager.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/gui/gui.h"
#include "screens/GUIRects.h"
#include "screens/TelaAtual.h"
#include "screens/Utilidades.h"
#include "text/Textos.h"

void HUD::onStart() {
    guiSkin = Utilidades::GetGUISkin();
    guiRects = &GUIRects::GetInstance();
    corpo = object().getComponent<engine::RigidBody>();
    PlayerInfo& registro = *PlayerInfo::GetInstance();
    recorde = registro.GetDistancia();
    // The flag is cleared when the hints are scheduled, not when they end, so a run cut short
    // still uses them up.
    if (registro.GetTutorial() == 1) {
        registro.SetTutorial(0);
        startTask(PiscarTutorial());
    }
}

void HUD::onEnable() {
    TelaAtual::Definir(Tela::Jogo);
}

bool HUD::Caiu() const {
    return !playerStatus || playerStatus->Caiu();
}

void HUD::onFrame() {
    if (Caiu()) {
        setEnabled(false);
        return;
    }
    if (engine::Input::keyDown(engine::Key::Escape)) {
        PauseToggle();
    }
    // The task clears tutAndar before its first wait, which keeps later frames from starting it
    // again while he keeps walking.
    if (mostrarTutorial && tutAndar && corpo && static_cast<double>(corpo->velocity().z) > 0.2) {
        startTask(DelayTutorialEquilibrar());
    }
}

void HUD::PauseToggle() {
    const GameManager* gm = GameManager::GetInstance();
    // A toggle during the exit fade would set the time scale back to 0 under a fade that counts
    // deltaTime.
    if ((gm && gm->FoiFimDeJogo()) || saindo) {
        return;
    }
    pausado = !pausado;
    TelaAtual::Definir(pausado ? Tela::Pausa : Tela::Jogo);
    if (pausado) {
        Utilidades::PausarTrilhaSonora();
        Utilidades::SomDePausa();
        engine::Time::setTimeScale(0);
    } else {
        engine::Time::setTimeScale(1);
        Utilidades::RetomarTrilhaSonora();
        Utilidades::SomDeDespausa();
    }
}

void HUD::AudioToggle() {
    PlayerInfo& registro = *PlayerInfo::GetInstance();
    if (engine::AudioListener::volume() != 0) {
        engine::AudioListener::setPaused(true);
        engine::AudioListener::setVolume(0);
        registro.SetAudio(0);
    } else {
        engine::AudioListener::setPaused(false);
        engine::AudioListener::setVolume(1);
        registro.SetAudio(1);
    }
}

// Only ever pauses: coming back to the app leaves the menu up, and the player resumes by hand.
void HUD::onAppPause(bool paused) {
    if (enabled() && paused && !pausado) {
        PauseToggle();
    }
}

void HUD::onGui() {
    Utilidades::AbrirGUI(guiSkin, *guiRects);
    // Taken before anything is drawn, so the tutorial image and the black film can change the
    // alpha and keep the original tint.
    const engine::Colour cor = engine::Gui::colour();
    // Checked here as well as in onFrame, because playerStatus is dereferenced below.
    if (Caiu()) {
        return;
    }
    if (pausado) {
        MenuDePausa();
    } else {
        Jogando(cor);
    }
    const std::initializer_list<std::string_view> estilos = {
        "texto100centro_sombra", "texto100centro_contorno", "texto100centro"};
    textoDistancia.Preparar(guiRects->lbDistanciaHUD, estilos);
    Utilidades::Texto(guiRects->lbDistanciaHUD,
                      textoDistancia.Texto(playerStatus->GetDistanciaPercorrida()), estilos);
    // Drawn last, so the film covers the menu and the distance too.
    if (saindo) {
        engine::Gui::setColour({cor.r, cor.g, cor.b, alfaFade});
        engine::Gui::box(guiRects->peliculaPreta, "", "tela_preta");
    }
}

// The replay and menu buttons act once: a second press during the fade would start a second
// fade and reload.
void HUD::MenuDePausa() {
    const GUIRects& r = *guiRects;
    engine::Gui::box(r.peliculaPreta, "", "");
    if (recorde > 0) {
        engine::Gui::label(r.trofeuMenuPausa, "", "icone_trofeu");
        Utilidades::Texto(r.recordeMenuPausa, textoRecorde.Texto(recorde),
                          {"texto40centro_sombra", "texto40centro"});
    }
    if (Utilidades::GetBotaoComIcone(r.btPauseToggle, Icones::play)) {
        PauseToggle();
    }
    Utilidades::BotaoComClick(
        r.btReplayMenuPausa, Icones::replay,
        [this] {
            // Set before the scene reloads; the home button leaves it alone, so that path ends at
            // the menu.
            GameManager::replay = true;
            startTask(VoltarAoMenu());
        },
        !saindo);
    Utilidades::BotaoComClick(
        r.btHomeMenuPausa, Icones::home, [this] { startTask(VoltarAoMenu()); }, !saindo);
    const bool somLigado = engine::AudioListener::volume() != 0;
    Utilidades::BotaoComClick(r.btAudioToggle, somLigado ? Icones::audioOn : Icones::audioOff,
                              [this] { AudioToggle(); });
    Utilidades::Texto(r.lbJogoEmPausa, Textos::GetTexto(TextosEnum::Jogo_em_pausa),
                      {"texto60centro_sombra", "texto60centro"});
}

void HUD::Jogando(const engine::Colour& cor) {
    const GUIRects& r = *guiRects;
    // The run keeps its keys: Space and the arrows walk and lean, they do not press or move a
    // focus.
    engine::Gui::setFocusable(false);
    if (Utilidades::GetBotaoComIcone(r.btPauseToggle, Icones::pause)) {
        PauseToggle();
    }
    if (!mostrarTutorial) {
        return;
    }
    // A desktop with neither touch screen nor accelerometer teaches its own controls.
    const bool teclado = !engine::Input::hasTouchScreen() && !engine::Input::hasAccelerometer();
    if (tutAndar) {
        Utilidades::Texto(
            r.lbTutAndar,
            Textos::GetTexto(teclado ? TextosEnum::TUT_Andar_Teclado : TextosEnum::TUT_Andar),
            {"texto40centro_sombra", "texto40centro"});
        engine::Gui::setColour({cor.r, cor.g, cor.b, alfaTutorial});
        engine::Gui::label(r.lbTutAndarImg, "", teclado ? "mouse_espaco" : "dedo_touch");
        engine::Gui::setColour({cor.r, cor.g, cor.b, 1});
    } else if (tutEquilibrar) {
        Utilidades::Texto(r.lbTutGirar,
                          Textos::GetTexto(teclado ? TextosEnum::TUT_Equilibrar_Teclado
                                                   : TextosEnum::TUT_Equilibrar),
                          {"texto40centro_sombra", "texto40centro"});
        engine::Gui::label(r.lbTutGirarImg, "", teclado ? "setas_teclado" : "device");
    }
}

engine::Task HUD::PiscarTutorial() {
    co_await engine::seconds(1);
    mostrarTutorial = true;
    tutAndar = true;
    while (mostrarTutorial) {
        const double t = engine::Time::timePrecise();
        // Folds the time into 0 to 2, and the next line turns that into a triangle wave: t = 10.5
        // gives r = 0.5 and alpha 0.5, t = 11 gives alpha 1, t = 11.5 gives 0.5 again.
        const double r = t - 2 * std::floor(t / 2);
        alfaTutorial = static_cast<float>(1 - std::abs(r - 1));
        co_await engine::nextFrame();
    }
}

// One second without a hint, then three with the balance hint. Clearing mostrarTutorial at the end
// hides the hints and also ends the loop in PiscarTutorial.
engine::Task HUD::DelayTutorialEquilibrar() {
    tutAndar = false;
    co_await engine::seconds(1);
    tutEquilibrar = true;
    co_await engine::seconds(3);
    mostrarTutorial = false;
}

engine::Task HUD::VoltarAoMenu() {
    saindo = true;
    // The pause menu starts this task with the scale at 0. pausado stays true, so the menu remains
    // drawn beneath the fade.
    engine::Time::setTimeScale(1);
    while (alfaFade < 1) {
        // Adds 2 per second, so black is full after about half a second; the last step may pass 1.
        alfaFade += 2 * engine::Time::deltaTime();
        co_await engine::nextFrame();
    }
    engine::Engine& motor = engine::Engine::current();
    motor.loadScene(motor.sceneName());
}
