/*
 * The splash is one coroutine driven by the frame clock. onCreate applies the stored settings,
 * onStart starts FadeInFadeOut, and each step passes through DefinirPreenchimento, whose clamped
 * value both feeds the bar and ends the loops.
 */
#include "screens/Splash.h"

#include <algorithm>

#include "ads/AnunciosHelper.h"
#include "data/PlayerInfo.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "screens/TelaAtual.h"

void Splash::onCreate() {
    TelaAtual::Definir(Tela::Splash);
    const PlayerInfo& registro = *PlayerInfo::GetInstance();
    engine::Engine& motor = engine::Engine::current();
    const bool economico = registro.GetModoEconomico() == 1;
    motor.setTargetFrameRate(economico ? 30 : 60);
    motor.setScreenNeverSleeps(!economico);
    engine::AudioListener::setVolume(registro.GetAudio() == 1 ? 1.0f : 0.0f);
    DefinirPreenchimento(0);
}

void Splash::onStart() {
    startTask(FadeInFadeOut());
}

void Splash::DefinirPreenchimento(float valor) {
    preenchimento = std::clamp(valor, 0.0f, 1.0f);
    if (barra) {
        barra->setFillAmount(preenchimento);
    }
}

engine::Task Splash::FadeInFadeOut() {
    const auto passo = [this] {
        DefinirPreenchimento(preenchimento + engine::Time::deltaTime() / duracaoSplash);
    };
    // With duracaoSplash at 3, the fill reaches 0.15 after about 0.45 s, and the ad is requested
    // then, not on the first frame.
    while (preenchimento < 0.15f) {
        passo();
        co_await engine::endOfFrame();
    }
    if (AnunciosHelper* anuncios = AnunciosHelper::GetInstance()) {
        anuncios->RequisitarAnuncio();
    }
    // The clamp stops the fill at exactly 1, which ends this loop.
    while (preenchimento < 1) {
        passo();
        co_await engine::endOfFrame();
    }
    engine::Engine::current().loadScene("Jogo");
}
