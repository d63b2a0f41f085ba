/*
 * Tracks a run until the fall: distance from the starting z, the longest stretch of standing
 * still, and balance against two limits. Other scripts can push the balance, and the frame update
 * checks it. Leaving the limits or touching an object tagged Inimigo leads to Cair, whose flag
 * stops further updates.
 */
#include "player/PlayerStatus.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/time.h"

void PlayerStatus::onCreate() {
    corpo = object().getComponent<engine::RigidBody>();
    distanciaPercorrida = 0;
    tempoParado = 0;
    maxTempoParado = 0;
}

void PlayerStatus::onStart() {
    zInicial =
        static_cast<float>(object().position().z + engine::Engine::current().originOffset().z);
}

double PlayerStatus::VelocidadeFrontal() const {
    return corpo ? static_cast<double>(corpo->velocity().z) : 0.0;
}

void PlayerStatus::InfluenciarEquilibrio(float vl, bool ignorarMovimentacao) {
    // Above a forward speed of 0.1 the push counts double: vl 3 adds 6, but 3 when standing or
    // when movement is ignored.
    if (!ignorarMovimentacao && VelocidadeFrontal() > 0.1) {
        equilibrio += 2 * vl;
    } else {
        equilibrio += vl;
    }
}

void PlayerStatus::onFrame() {
    if (caiu) {
        return;
    }
    // In world units: the origin's moves are added back exactly, in double.
    const double z = object().position().z + engine::Engine::current().originOffset().z;
    distanciaPercorrida = static_cast<float>(z - zInicial);
    if (VelocidadeFrontal() > 0.2) {
        FecharTrechoParado();
        tempoParado = 0;
    } else {
        tempoParado += engine::Time::deltaTime();
    }
    if (equilibrio < minEquilibrio || equilibrio > maxEquilibrio) {
        Cair();
    }
}

void PlayerStatus::FecharTrechoParado() {
    if (tempoParado > maxTempoParado) {
        maxTempoParado = tempoParado;
    }
}

void PlayerStatus::Cair() {
    if (caiu) {
        return;
    }
    caiu = true;
    // onFrame returns early from now on, so a stretch still running, say 4 s against a maximum of
    // 3, must be closed here.
    FecharTrechoParado();
    if (!corpo) {
        return;
    }
    corpo->setUseGravity(true);
    corpo->setConstraints(engine::RigidBody::None);
    const float n = GetEquilibrioNormalizado();
    corpo->addForce({130 * n, 130, 0});
    corpo->addTorque({0, 20 * n, 0});
}

void PlayerStatus::onTrigger(engine::Object& other) {
    if (other.tag() != "Inimigo") {
        return;
    }
    engine::Log::info("derrubado pelo inimigo");
    Cair();
}
