/*
 * Records the scene's rotation and its distance from the character before moving the camera to the
 * menu pose, then switches itself off. Once it is enabled, a task eases rotation and position
 * together until the rotation nearly matches the recorded one, and then sets the flag that lets
 * the frame update place the camera directly.
 */
#include "player/CameraController.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/core/object.h"
#include "platform/core/time.h"

void CameraController::onCreate() {
    engine::Object& camera = object();
    rotFixa = camera.rotation();
    distanciaFixa = glm::distance(camera.position(), jogador->position());
    camera.setEulerAngles(cameraMenuRot);
    camera.setPosition(jogador->position() + cameraMenuOffset);
    setEnabled(false);
}

void CameraController::onStart() {
    startTask(CorrigirCamera());
}

engine::Vector3 CameraController::PosicaoDeJogo() const {
    const engine::Vector3 p = jogador->position();
    return {p.x, 4.0f, p.z - distanciaFixa};
}

engine::Task CameraController::CorrigirCamera() {
    engine::Object& camera = object();
    for (;;) {
        // q and -q are the same rotation; the magnitude of the dot product tells how close they
        // are.
        if (std::fabs(glm::dot(camera.rotation(), rotFixa)) > 0.999999f) {
            camera.setRotation(rotFixa);
            corrigiuCamera = true;
            co_return;
        }
        // At 60 frames a second t is about 0.083. The clamp keeps a frame longer than 0.2 s from
        // overshooting.
        const float t = std::clamp(engine::Time::deltaTime() * 5, 0.0f, 1.0f);
        camera.setRotation(glm::slerp(camera.rotation(), rotFixa, t));
        camera.setPosition(camera.position() + (PosicaoDeJogo() - camera.position()) * t);
        co_await engine::nextFrame();
    }
}

void CameraController::onFrame() {
    if (corrigiuCamera) {
        object().setPosition(PosicaoDeJogo());
    }
}
