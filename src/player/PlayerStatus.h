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
    float equilibrio = 0;
    float maxEquilibrio = 50;
    float minEquilibrio = -50;

    void InfluenciarEquilibrio(float vl, bool ignorarMovimentacao);
    float GetEquilibrioNormalizado() const { return equilibrio / 50.0f; }
    void Cair();

    bool Caiu() const { return caiu; }
    float GetDistanciaPercorrida() const { return distanciaPercorrida; }
    float GetTempoParado() const { return tempoParado; }
    float GetMaxTempoParado() const { return maxTempoParado; }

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
