/*
 * Eases a gust's strength and signed lean towards their targets, independently of frame rate.
 */
#include "scenes/VentoSuavizado.h"

#include <algorithm>
#include <cmath>

#include "game/GameManager.h"

namespace {

// Exponential smoothing over `constante` seconds.
float Aproximar(float atual, float alvo, float dt, float constante) {
    return alvo + (atual - alvo) * std::exp(-dt / constante);
}

}  // namespace

void VentoSuavizado::Atualizar(const GameManager* gm, float dt) {
    const float rajada = gm && gm->isActiveAndEnabled() ? gm->rajadaAtual : 0;
    // Size is taken before smoothing: gusts alternating between 12 and -12 keep the target at 1.
    forca = Aproximar(forca, std::min(std::abs(rajada) / kRajadaForte, 1.0f), dt, 0.3f);
    direcao = Aproximar(direcao, rajada, dt, 0.6f);
}
