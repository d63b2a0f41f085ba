#pragma once
// The main menu of the game scene: the logo and buttons over the idle character, the options
// screen, the store's pages and the social service's views, and the intro walk that starts a
// run. After a play-again reload it skips the walk and starts the run by itself.
#include <memory>

#include "game/GameManager.h"
#include "platform/animation/animation.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/task.h"
#include "platform/gui/skin.h"
#include "player/CameraController.h"
#include "screens/MenuOpcoes.h"

class GUIRects;

class MenuPrincipal : public engine::Component {
public:
    static constexpr engine::Vector3 kPosicaoOciosa{0.577f, 3.299f, -0.079f};

    std::shared_ptr<const engine::Skin> guiSkin;
    engine::Ref<GameManager> gm;
    GUIRects* guiRects = nullptr;
    engine::Ref<MenuOpcoes> menuOpcoes;
    engine::Ref<engine::Object> personagem;
    engine::Ref<CameraController> camController;
    engine::Ref<engine::Animation> animacaoJogador;
    float alfa = 1;
    bool iniciando = false;
    engine::Vector3 posPersFinal = GameManager::kPosicaoDeLargada;

    void Avaliar();
    void MaisJogos();

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onGui() override;
    // Whatever comes after the menu runs at the full rate.
    void onDisable() override;

private:
    // The menu's only motion is the walker's idle sway: fewer frames keep its look, and a press
    // or a key wakes the frame loop at once.
    void AjustarTaxaDeQuadros() const;
    engine::Task IniciarPartida();
    void RegistrarAvaliacao();

    bool OpcoesAbertas() const;
    void ColocarPersonagem(engine::Vector3 posicao);
    void Botoes();
};
