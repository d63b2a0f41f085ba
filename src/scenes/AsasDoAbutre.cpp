/*
 * Advances a phase by each frame's delta time and turns its sine into one angle that both wings
 * share with opposite signs.
 */
#include "scenes/AsasDoAbutre.h"

#include <cmath>
#include <numbers>

#include "platform/core/object.h"
#include "platform/core/time.h"

void AsasDoAbutre::onCreate() {
    if (!asaEsquerda) {
        asaEsquerda = object().findChild("asa.E");
    }
    if (!asaDireita) {
        asaDireita = object().findChild("asa.D");
    }
}

float AsasDoAbutre::Angulo() const {
    // With the default values this swings between 8 - 28 = -20 and 8 + 28 = 36 degrees.
    return elevacao + amplitude * std::sin(fase);
}

void AsasDoAbutre::onFrame() {
    constexpr float kVolta = 2 * std::numbers::pi_v<float>;
    // Wrapping at a full turn keeps the float small and precise without changing its sine.
    fase = std::fmod(fase + kVolta * batidasPorSegundo * engine::Time::deltaTime(), kVolta);
    const float angulo = Angulo();
    // Turning about +z lifts +x: the right wing turns by the angle, the left one against it.
    if (engine::Object* asa = asaEsquerda.get()) {
        asa->setLocalRotation(engine::quaternionFromEuler({0, 0, -angulo}));
    }
    if (engine::Object* asa = asaDireita.get()) {
        asa->setLocalRotation(engine::quaternionFromEuler({0, 0, angulo}));
    }
}
