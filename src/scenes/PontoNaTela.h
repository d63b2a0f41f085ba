#pragma once
// Where a point of the world shows on the screen through a camera, in the GUI's screen pixels
// (origin top left, y down): for what the scene draws over itself in the GUI pass.
#include <optional>

#include "platform/core/math.h"

namespace engine {
class Camera;
}  // namespace engine

struct PontoNaTela {
    engine::Vector2 posicao;
    float distancia = 0;  // from the camera, scene units
};

// Nothing for a point behind the camera or nearer than its near plane.
std::optional<PontoNaTela> ProjetarNaTela(const engine::Camera& camera, engine::Vector3 ponto);
