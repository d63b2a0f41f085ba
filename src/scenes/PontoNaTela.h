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

// A camera's view of the screen as it is now, for projecting many points in one pass.
class ProjecaoNaTela {
public:
    explicit ProjecaoNaTela(const engine::Camera& camera);
    // Nothing for a point behind the camera or nearer than its near plane.
    std::optional<PontoNaTela> Projetar(engine::Vector3 ponto) const;

private:
    engine::Matrix4 vistaEProjecao;
    engine::Vector3 olho;
    engine::Vector2 tela;
    float perto;
};

// The same for one point.
std::optional<PontoNaTela> ProjetarNaTela(const engine::Camera& camera, engine::Vector3 ponto);
