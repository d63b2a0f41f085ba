/*
 * Chooses the player's animation each frame from the player's status: a fall overrides everything,
 * otherwise forward speed decides between walking and standing, and the lean is blended in on top.
 * peDeApoio carries the foot chosen at the last stop into the next stand or walk. Alongside, a
 * task begun in onStart() varies the standing animations' speeds until the fall.
 */
#include "player/AnimacoesJogador.h"

#include <cmath>

#include "platform/core/random.h"
#include "player/PlayerController.h"

void AnimacoesJogador::onStart() {
    startTask(GerarValoresDeEquilibrio());
}

void AnimacoesJogador::onFrame() {
    if (playerStatus->caiu) {
        // The check keeps the fade from being started again every frame.
        if (!animacao->isPlaying("caindo")) {
            animacao->crossFade("caindo", 0.75f);
        }
        return;
    }
    if (playerStatus->VelocidadeFrontal() > 0.1) {
        Andar();
    } else {
        Parar();
    }
    Inclinar();
}

void AnimacoesJogador::Andar() {
    engine::AnimationState& andando = animacao->state("andando");
    andando.setSpeed(PlayerController::GetEixos().y);
    if (!animacao->isPlaying("andando")) {
        // Mirrors the choice in Parar(): 0 stands for the middle of the cycle and 1 for its ends,
        // so walking resumes from the matching half.
        andando.setNormalizedTime(peDeApoio == 0 ? 0.5f : 0.0f);
        animacao->crossFade("andando");
    }
}

void AnimacoesJogador::Parar() {
    if (animacao->isPlaying("andando")) {
        const float t = animacao->state("andando").normalizedTime();
        // A time of 0.1 or 0.9 gives 1; 0.5 gives 0, as do the exact limits 0.25 and 0.75.
        if (t < 0.25f || t > 0.75f) {
            peDeApoio = 1;
            animacao->crossFade("standing_pe_direito");
        } else {
            peDeApoio = 0;
            animacao->crossFade("standing_pe_esquerdo");
        }
        return;
    }
    animacao->crossFade(peDeApoio == 0 ? "standing_pe_esquerdo" : "standing_pe_direito");
}

void AnimacoesJogador::Inclinar() {
    const float n = playerStatus->GetEquilibrioNormalizado();
    // The lean on the other side fades out as well: left at its last weight it would cancel the
    // lean of this side once the balance has crossed zero.
    if (n < 0) {
        // A balance of -0.1 asks for weight 0.5, and -0.2 for 1. At exactly 0 neither branch runs
        // and both blends keep their last targets.
        animacao->blend("equilibrando_corpo_a_esquerda", std::fabs(n) * 5);
        animacao->blend("equilibrando_corpo_a_direita", 0);
    } else if (n > 0) {
        animacao->blend("equilibrando_corpo_a_direita", std::fabs(n) * 5);
        animacao->blend("equilibrando_corpo_a_esquerda", 0);
    }
}

engine::Task AnimacoesJogador::GerarValoresDeEquilibrio() {
    while (!playerStatus->caiu) {
        // Speeds are drawn anew only while standing; the fall is noticed at the next wake-up, up
        // to four seconds later.
        if (playerStatus->VelocidadeFrontal() < 0.1) {
            animacao->state("standing_pe_direito").setSpeed(engine::Random::range(0.25f, 2.0f));
            animacao->state("standing_pe_esquerdo").setSpeed(engine::Random::range(0.25f, 2.0f));
        }
        co_await engine::seconds(4);
    }
}
