/*
 * Projects world points to GUI pixels. The constructor reads the camera and the screen size once
 * and each projection reuses them, so an instance is stale once either changes.
 */
#include "scenes/PontoNaTela.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/render/camera.h"

ProjecaoNaTela::ProjecaoNaTela(const engine::Camera& camera) {
    const engine::Engine& e = engine::Engine::current();
    tela = {static_cast<float>(std::max(e.screenWidth(), 1)),
            static_cast<float>(std::max(e.screenHeight(), 1))};
    vistaEProjecao = camera.projection(tela.x / tela.y) * camera.view();
    olho = camera.object().position();
    perto = camera.nearClip;
}

std::optional<PontoNaTela> ProjecaoNaTela::Projetar(engine::Vector3 ponto) const {
    const engine::Vector4 clip = vistaEProjecao * engine::Vector4(ponto, 1);
    // Under a perspective projection w is the depth ahead of the eye; a positive near distance
    // keeps zero and negative w out of the division.
    if (clip.w < perto) {
        return std::nullopt;
    }
    const engine::Vector2 ndc = engine::Vector2(clip) / clip.w;
    // NDC y points up, so it is flipped: (0, 1) lands at the middle of the top edge.
    return PontoNaTela{{(ndc.x + 1) * 0.5f * tela.x, (1 - ndc.y) * 0.5f * tela.y},
                       glm::distance(ponto, olho)};
}

std::optional<PontoNaTela> ProjetarNaTela(const engine::Camera& camera, engine::Vector3 ponto) {
    return ProjecaoNaTela(camera).Projetar(ponto);
}
