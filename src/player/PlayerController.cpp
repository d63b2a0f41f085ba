/*
 * Samples touch and acceleration every frame into the static axes, which feed the balance in the
 * frame update and the forward speed in the physics update. After a fall the axes are still
 * refreshed but no longer act.
 */
#include "player/PlayerController.h"

#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"

engine::Vector2 PlayerController::eixos{0, 0};

namespace {
const engine::StaticReset resetEixos([] { PlayerController::eixos = {0, 0}; });
}  // namespace

void PlayerController::onCreate() {
    corpo = object().getComponent<engine::RigidBody>();
}

void PlayerController::onFrame() {
    const int toques = engine::Input::touchCount();
    const engine::Vector3 aceleracao = engine::Input::acceleration();
    eixos.x = aceleracao.x * 30;
    eixos.y = toques != 0 ? 1.0f : 0.0f;
    if (playerStatus->caiu) {
        return;
    }
    playerStatus->equilibrio += 2 * eixos.x * engine::Time::deltaTime();
}

void PlayerController::onPhysics() {
    if (playerStatus->caiu || !corpo) {
        return;
    }
    // Sideways and vertical velocity are overwritten with zero too, until the fall.
    corpo->setVelocity(
        {0, 0, engine::Time::fixedDeltaTime() * static_cast<float>(velocidade) * eixos.y});
}
