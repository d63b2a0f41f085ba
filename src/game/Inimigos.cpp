// The vulture of the run driver: placed ahead a while after the start, moved ahead again once it
// has passed the character.
#include <glm/geometric.hpp>

#include "game/GameManager.h"
#include "platform/core/object.h"
#include "platform/core/random.h"

engine::Task GameManager::InstanciarInimigos() {
    co_await engine::seconds(intervaloEntreInimigos);
    // The character may be gone after the wait, and PosicaoDoJogador needs it.
    if (!inimigoInstanciado && playerStatus) {
        ColocarInimigo(PosicaoDoJogador() + engine::Vector3(0, 0, 40));
    }
}

void GameManager::ColocarInimigo(engine::Vector3 posOrigem) {
    // The integer range leaves out its upper end, so 0 and 1 choose the side: around x 0 the
    // vulture comes at -1.5 or 1.5.
    const float offset = engine::Random::range(0, 2) == 0 ? -1.5f : 1.5f;
    const engine::Vector3 alvo{posOrigem.x + offset, 3.5f, posOrigem.z};
    if (!inimigoInstanciado) {
        engine::Object& abutre =
            engine::Engine::current().instantiate(modeloInimigo, alvo, engine::identityRotation());
        // Turned round only on creation; a later placement just moves it and keeps this rotation.
        abutre.rotate({0, 180, 0});
        inimigoInstanciado = &abutre;
    } else {
        inimigoInstanciado->setPosition(alvo);
    }
}

void GameManager::ReciclarInimigo() {
    if (!inimigoInstanciado || fimDeJogo) {
        return;
    }
    const engine::Vector3 jogador = PosicaoDoJogador();
    const engine::Vector3 abutre = inimigoInstanciado->position();
    // Both tests must hold: with the character at z 100, a vulture at z 94 goes to z 140.
    if (abutre.z < jogador.z && glm::distance(abutre, jogador) > 5) {
        ColocarInimigo(jogador + engine::Vector3(0, 0, 40));
    }
}
