/*
 * Keeps one static pair of axes shared by all instances and readable without one, while speed,
 * status and the body found at creation belong to the instance.
 */
#pragma once
// Turns touches into walking and the sideways tilt into balance.
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "player/PlayerStatus.h"
#include "player/ScriptDoJogador.h"

class PlayerController : public ScriptDoJogador {
public:
    static engine::Vector2 eixos;
    static engine::Vector2 GetEixos() { return eixos; }

    int velocidade = 10;
    engine::Ref<PlayerStatus> playerStatus;

    void onCreate() override;
    void onFrame() override;
    void onPhysics() override;

private:
    engine::Ref<engine::RigidBody> corpo;
};
