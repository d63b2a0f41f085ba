#pragma once
// Chooses the character's clips every frame: walking, standing on either foot, leaning with the
// balance, and falling.
#include "platform/animation/animation.h"
#include "platform/core/ref.h"
#include "player/PlayerStatus.h"
#include "player/ScriptDoJogador.h"

class AnimacoesJogador : public ScriptDoJogador {
public:
    engine::Ref<engine::Animation> animacao;
    engine::Ref<PlayerStatus> playerStatus;
    int peDeApoio = 0;

    void onStart() override;
    void onFrame() override;

private:
    // The clips asked for every frame, found by name once.
    engine::AnimationState* andando = nullptr;
    engine::AnimationState* inclinaAEsquerda = nullptr;
    engine::AnimationState* inclinaADireita = nullptr;

    engine::Task GerarValoresDeEquilibrio();
    void Andar();
    void Parar();
    void Inclinar();
};
