/*
 * Turns the balance, forward speed and fall held in playerStatus into clip requests on animacao.
 * onStart has to run before the first frame, since it fills the state pointers that the frame
 * methods dereference. Parar and Andar share peDeApoio: stopping records the foot, and walking
 * resumes from the matching point of the stride.
 */
#include "player/AnimacoesJogador.h"

#include <cmath>

#include "platform/core/random.h"
#include "player/PlayerController.h"

void AnimacoesJogador::onStart() {
    andando = &animacao->state("andando");
    inclinaAEsquerda = &animacao->state("equilibrando_corpo_a_esquerda");
    inclinaADireita = &animacao->state("equilibrando_corpo_a_direita");
    startTask(GerarValoresDeEquilibrio());
}

void AnimacoesJogador::onFrame() {
    if (playerStatus->caiu) {
        // Requests the fade once rather than restarting it on each frame of the fall.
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
    andando->setSpeed(PlayerController::GetEixos().y);
    if (!andando->isPlaying()) {
        andando->setNormalizedTime(peDeApoio == 0 ? 0.5f : 0.0f);
        animacao->crossFade("andando");
    }
}

void AnimacoesJogador::Parar() {
    if (andando->isPlaying()) {
        // The middle half of the cycle stops on the left foot: t = 0.6 stores 0, so Andar later
        // restarts at 0.5.
        const float t = andando->normalizedTime();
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
        // A balance of -10 gives n = -0.2 and so a weight of 1.
        animacao->blend(*inclinaAEsquerda, std::fabs(n) * 5);
        animacao->blend(*inclinaADireita, 0);
    } else if (n > 0) {
        animacao->blend(*inclinaADireita, std::fabs(n) * 5);
        animacao->blend(*inclinaAEsquerda, 0);
    }
}

engine::Task AnimacoesJogador::GerarValoresDeEquilibrio() {
    // The fall is noticed only on waking, up to 4 seconds late.
    while (!playerStatus->caiu) {
        if (playerStatus->VelocidadeFrontal() < 0.1) {
            animacao->state("standing_pe_direito").setSpeed(engine::Random::range(0.25f, 2.0f));
            animacao->state("standing_pe_esquerdo").setSpeed(engine::Random::range(0.25f, 2.0f));
        }
        co_await engine::seconds(4);
    }
}
