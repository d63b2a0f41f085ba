#include "scenes/PontoNaTela.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/render/camera.h"

std::optional<PontoNaTela> ProjetarNaTela(const engine::Camera& camera, engine::Vector3 ponto) {
    const engine::Engine& e = engine::Engine::current();
    const float largura = static_cast<float>(std::max(e.screenWidth(), 1));
    const float altura = static_cast<float>(std::max(e.screenHeight(), 1));
    const engine::Vector4 clip =
        camera.projection(largura / altura) * camera.view() * engine::Vector4(ponto, 1);
    if (clip.w < camera.nearClip) {
        return std::nullopt;
    }
    const engine::Vector2 ndc = engine::Vector2(clip) / clip.w;
    return PontoNaTela{{(ndc.x + 1) * 0.5f * largura, (1 - ndc.y) * 0.5f * altura},
                       glm::distance(ponto, camera.object().position())};
}
