#pragma once
// A small game scene wired as the screens expect it: the fade overlay, the audio of
// Utilidades, the character with his body, status and overlay, the run driver, the camera, and
// the main menu with the options screen. It is registered as "Jogo", so reloads rebuild it.
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "data/PlayerInfo.h"
#include "game/GameManager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/retained_ui.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "player/CameraController.h"
#include "player/PlayerStatus.h"
#include "screen_test.h"
#include "screens/Aviso.h"
#include "screens/AvisoDeConquista.h"
#include "screens/HUD.h"
#include "screens/MenuOpcoes.h"
#include "screens/MenuPrincipal.h"
#include "screens/TelaDePontos.h"
#include "screens/Utilidades.h"

class CenaDeJogoTest : public ScreenTest {
protected:
    static engine::AudioClipPtr Clip(const char* nome, double segundos) {
        const int taxa = 100;
        return std::make_shared<const engine::AudioClip>(
            nome, taxa, std::vector<float>(static_cast<size_t>(segundos * taxa), 0.1f));
    }

    engine::AudioClipPtr musica = Clip("musica", 120);
    engine::AudioClipPtr gameover = Clip("gameover", 1.5);
    engine::AudioClipPtr click = Clip("click", 0.1);
    engine::AudioClipPtr fanfarra = Clip("recorde", 1);
    // Pausing has sounds of its own, so a button's click is not mistaken for them.
    engine::AudioClipPtr pausa = Clip("pausa", 0.1);
    engine::AudioClipPtr despausa = Clip("despausa", 0.1);
    int cargas = 0;

    CenaDeJogoTest() {
        engine.setPhysics(std::make_unique<engine::PhysicsWorld>());
        engine::Engine::registerScene("Jogo", [this](engine::Engine& e) { Construir(e); });
    }

    void Construir(engine::Engine& e) {
        ++cargas;
        engine::Object& overlay = e.createObject("Fade");
        auto& fade = overlay.addComponent<engine::CanvasGroup>();
        overlay.setActive(false);

        engine::Object& audio = e.createObject("Utilidades");
        auto& trilha = audio.addComponent<engine::AudioSource>();
        trilha.setClip(musica);
        trilha.setLoop(true);
        trilha.setPlayOnStart(true);
        auto& efeitos = audio.addComponent<engine::AudioSource>();
        auto& u = audio.addComponent<Utilidades>();
        u.somClickBotao = click;
        u.somPausa = pausa;
        u.somDespausa = despausa;
        u.somGameover = gameover;
        u.somRecorde = fanfarra;
        u.trilhaSonora = &trilha;
        u.aSrc = &efeitos;

        engine::Object& jogador = e.createObject("Jogador");
        jogador.setPosition(MenuPrincipal::kPosicaoOciosa);
        auto& corpo = jogador.addComponent<engine::RigidBody>();
        corpo.setUseGravity(false);
        corpo.setConstraints(engine::RigidBody::FreezeRotation |
                             engine::RigidBody::FreezePositionX |
                             engine::RigidBody::FreezePositionY);
        auto& status = jogador.addComponent<PlayerStatus>();
        auto& hud = jogador.addComponent<HUD>();
        hud.playerStatus = &status;

        engine::Object& camera = e.createObject("Camera");
        camera.setPosition({0, 4, -3});
        auto& cam = camera.addComponent<CameraController>();
        cam.jogador = &jogador;

        engine::Object& motor = e.createObject("GameManager");
        auto& gm = motor.addComponent<GameManager>();
        gm.fadeCanvasGroup = &fade;
        gm.playerStatus = &status;
        gm.nomeDoNivel = "Nuvem";
        gm.cenario = {"Cenario", {0, 0, 0}, engine::identityRotation(), nullptr};
        TelaDePontos::LigarAoFimDaCorrida(gm);

        engine::Object& menu = e.createObject("Menu");
        auto& opcoes = menu.addComponent<MenuOpcoes>();
        opcoes.setEnabled(false);
        auto& principal = menu.addComponent<MenuPrincipal>();
        principal.guiSkin = skin;
        principal.gm = &gm;
        principal.menuOpcoes = &opcoes;
        principal.personagem = &jogador;
        principal.camController = &cam;

        engine::Object& avisos = e.createObject("Aviso");
        avisos.addComponent<Aviso>();
        avisos.addComponent<AvisoDeConquista>();
    }

    // Frames until the condition holds: the desktop's URL opener is a real process, so real time
    // passes too (at most a few seconds).
    template <class Condicao>
    void EsperarAte(Condicao pronto) {
        for (int i = 0; i < 500 && !pronto(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            frame();
        }
    }

    // Loads the game scene and runs its first frame.
    void Carregar() {
        engine.loadScene("Jogo");
        frame();
    }
    // Loads it and waits for the fade from black, after which the menu shows.
    void CarregarEEsperarMenu() {
        Carregar();
        runFor(1.05);
    }

    template <class T>
    T* Achar(const char* objeto) const {
        engine::Object* o = engine.find(objeto);
        return o ? o->getComponent<T>() : nullptr;
    }
    MenuPrincipal* Menu() const { return Achar<MenuPrincipal>("Menu"); }
    MenuOpcoes* Opcoes() const { return Achar<MenuOpcoes>("Menu"); }
    HUD* Hud() const { return Achar<HUD>("Jogador"); }
    PlayerStatus* Status() const { return Achar<PlayerStatus>("Jogador"); }
    engine::RigidBody* Corpo() const { return Achar<engine::RigidBody>("Jogador"); }
    GameManager* Gm() const { return Achar<GameManager>("GameManager"); }
    TelaDePontos* Tela() const { return Achar<TelaDePontos>("GameManager"); }
    engine::AudioSource* Trilha() const { return Utilidades::s_trilhaSonora.get(); }
    engine::Object& Jogador() const { return *engine.find("Jogador"); }

    // A run under way: the scene reloaded for play again starts it by itself, and the menu has
    // finished its start once the fade from black is over.
    void ComecarCorrida() {
        GameManager::replay = true;
        Carregar();
        while (Menu() && engine.unscaledTime() < 100) {
            frame();
        }
    }
};
