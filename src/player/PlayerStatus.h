#pragma once
// The character's balance, distance walked, standing time and fall.
#include "platform/core/ref.h"
#include "platform/physics/rigidbody.h"
#include "player/ScriptDoJogador.h"

class PlayerStatus : public ScriptDoJogador {
public:
    float distanciaPercorrida = 0;
    bool caiu = false;
    float zInicial = 0;
    float tempoParado = 0;
    float maxTempoParado = 0;
    // Past this balance to either side the character falls; the lean is measured against it.
    static constexpr float kLimiteDoEquilibrio = 50;

    float equilibrio = 0;
    float maxEquilibrio = kLimiteDoEquilibrio;
    float minEquilibrio = -kLimiteDoEquilibrio;

    void InfluenciarEquilibrio(float vl, bool ignorarMovimentacao);
    // The balance against the fixed limit, not against maxEquilibrio: -1 and 1 are the limits.
    float GetEquilibrioNormalizado() const { return equilibrio / kLimiteDoEquilibrio; }
    void Cair();

    bool Caiu() const { return caiu; }
    float GetDistanciaPercorrida() const { return distanciaPercorrida; }

    // Forward (z) velocity of the body, widened to double for the fixed thresholds.
    double VelocidadeFrontal() const;

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onTrigger(engine::Object& other) override;

private:
    engine::Ref<engine::RigidBody> corpo;

    void FecharTrechoParado();
};
