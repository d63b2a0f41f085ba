#pragma once
// The overlay of a run: the distance, the pause button and pause menu, the first run's
// tutorial hints, and the fade to black that leads back to the menu or into a new run. It sits
// on the character and starts with the character's other run components.
#include <memory>

#include "platform/core/ref.h"
#include "platform/core/task.h"
#include "platform/gui/colour.h"
#include "platform/gui/skin.h"
#include "platform/physics/rigidbody.h"
#include "player/PlayerStatus.h"
#include "player/ScriptDoJogador.h"
#include "screens/Utilidades.h"

class GUIRects;

class HUD : public ScriptDoJogador {
public:
    engine::Ref<PlayerStatus> playerStatus;
    bool pausado = false;
    std::shared_ptr<const engine::Skin> guiSkin;
    GUIRects* guiRects = nullptr;
    float recorde = 0;
    float alfaFade = 0;
    bool saindo = false;
    bool mostrarTutorial = false;
    bool tutAndar = false;
    bool tutEquilibrar = false;
    float alfaTutorial = 0;

    void PauseToggle();
    void AudioToggle();

    void onEnable() override;
    void onStart() override;
    void onFrame() override;
    void onGui() override;
    void onAppPause(bool paused) override;

private:
    engine::Ref<engine::RigidBody> corpo;
    DistanciaEscrita textoDistancia;
    DistanciaEscrita textoRecorde;

    // A character that has fallen, or is missing, ends the overlay.
    bool Caiu() const;
    engine::Task PiscarTutorial();
    engine::Task DelayTutorialEquilibrar();
    engine::Task VoltarAoMenu();

    void MenuDePausa();
    void Jogando(const engine::Colour& cor);
};
