#include "game/GameManager.h"

#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"

bool GameManager::replay = false;
GameManager* GameManager::instance = nullptr;

namespace {
const engine::StaticReset resetStatics([] {
    GameManager::replay = false;
    GameManager::instance = nullptr;
});
}  // namespace

void GameManager::onCreate() {
    instance = this;
    ConstruirPools();
    setEnabled(false);
}

void GameManager::onDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

void GameManager::onEnable() {
    if (playerStatus) {
        playerStatus->object().sendMessage("Inicializar");
    }
}

engine::Vector3 GameManager::PosicaoDoJogador() const {
    return playerStatus->object().position();
}

void GameManager::onFrame() {
    if (!playerStatus) {
        return;
    }
    SoprarVento();
    if (PosicaoDoJogador().z - 5 > posUltimoCenarioColocado.z) {
        ColocarCenario();
    }
    if (!fimDeJogo && playerStatus->caiu) {
        FimDeJogo();
    }
    ReciclarInimigo();
    ManterOrigemPerto();
}

// One gust per frame would make the game depend on the frame rate: at 30 frames a second the
// smoothing would span twice the time and each gust push twice as long. So the gusts keep a
// clock of their own: a long frame takes several, a short one none, and a paused game none. A
// step is taken up to a quarter early, so that a frame clock wavering about the step still takes
// exactly one per frame.
void GameManager::SoprarVento() {
    tempoDoVento += engine::Time::deltaTime();
    while (tempoDoVento >= 0.75f * kPassoDoVento) {
        tempoDoVento -= kPassoDoVento;
        Rajada();
    }
}

void GameManager::Rajada() {
    if (forcaDoVento < maxForcaDoVento) {
        forcaDoVento += 2 * kPassoDoVento;
    }
    const float rajada = engine::Random::range(-forcaDoVento, forcaDoVento);
    rajadaAtual = SuavizarRajadaDeVento(rajada);
    playerStatus->InfluenciarEquilibrio(rajadaAtual * kPassoDoVento, false);
}

float GameManager::SuavizarRajadaDeVento(float sample) {
    if (qSamples == 0) {
        filter.assign(sizeFilter, 0.0f);
    }
    filterSum += sample - filter[posFilter];
    filter[posFilter] = sample;
    const int p = posFilter + 1;
    if (p > qSamples) {
        qSamples = p;
    }
    posFilter = p % sizeFilter;
    return filterSum / static_cast<float>(qSamples);
}

void GameManager::Iniciar() {
    startTask(InstanciarInimigos());
}

void GameManager::BeginFadeOut() {
    startTask(FadeOut());
}

void GameManager::BeginFadeIn(float fadeDuration) {
    startTask(FadeIn(fadeDuration));
}

bool GameManager::IsFading() const {
    if (!fadeCanvasGroup) {
        return false;
    }
    const float alpha = fadeCanvasGroup->alpha();
    return alpha > 0 && alpha < 1;
}

engine::Task GameManager::FadeOut() {
    engine::CanvasGroup& fade = *fadeCanvasGroup;
    fade.setAlpha(1);
    fade.object().setActive(true);
    if (replay) {
        co_await engine::seconds(0.5);
    }
    while (fade.alpha() > 0) {
        fade.setAlpha(fade.alpha() - engine::Time::deltaTime());
        co_await engine::endOfFrame();
    }
    fade.object().setActive(false);
}

engine::Task GameManager::FadeIn(float fadeDuration) {
    engine::CanvasGroup& fade = *fadeCanvasGroup;
    const float speed = 1 / fadeDuration;
    fade.object().setActive(true);
    while (fade.alpha() < 1) {
        fade.setAlpha(fade.alpha() + engine::Time::deltaTime() * speed);
        co_await engine::endOfFrame();
    }
}
