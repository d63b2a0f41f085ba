/*
 * Swings two-segment ribbons with the smoothed wind. PendurarFitas builds the objects and
 * registers each pair, leaving gm for the caller to set. Each seen frame, onFrame updates the
 * wind, then derives from it a steady lean shared by both ribbons and a flutter that differs
 * between them.
 */
#include "scenes/FitasDaVara.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/render/mesh_renderer.h"

namespace {

constexpr float kInclinacaoMaxima = 65;
constexpr float kTremorCalmo = 5;
constexpr float kTremorForte = 22;
constexpr float kBatidasCalmas = 1.2f;
constexpr float kBatidasFortes = 6;
// The tip lags the tied segment and bends a little further.
constexpr float kAtrasoDaPonta = 1.2f;
constexpr float kCurvaDaPonta = 0.4f;
// The two ribbons flutter out of step.
constexpr float kDefasagem = 2.1f;

engine::Quaternion GiroLateral(float graus) {
    // Turning about +z carries the hanging -y end towards +x.
    return engine::quaternionFromEuler({0, 0, graus});
}

}  // namespace

float FitasDaVara::Inclinacao() const {
    // Half of kRajadaForte leans the ribbons 32.5 degrees; stronger gusts than kRajadaForte stay
    // at 65.
    return kInclinacaoMaxima *
           std::clamp(vento.Direcao() / VentoSuavizado::kRajadaForte, -1.0f, 1.0f);
}

void FitasDaVara::onFrame() {
    if (!object().engine().seen()) {
        return;
    }
    constexpr float kVolta = 2 * std::numbers::pi_v<float>;
    const float dt = engine::Time::deltaTime();
    // Must come before Forca and Inclinacao, which both read the wind this updates.
    vento.Atualizar(gm.get(), dt);
    const float forca = vento.Forca();
    // The phase is accumulated rather than computed from total time, so a change of wind alters
    // the flutter's speed without a jump.
    fase = std::fmod(
        fase + kVolta * (kBatidasCalmas + (kBatidasFortes - kBatidasCalmas) * forca) * dt, kVolta);
    const float tremor = kTremorCalmo + (kTremorForte - kTremorCalmo) * forca;
    const float inclinacao = Inclinacao();
    float defasagem = 0;
    for (const Fita& f : fitas) {
        if (engine::Object* o = f.amarrada.get()) {
            o->setLocalRotation(GiroLateral(inclinacao + tremor * std::sin(fase + defasagem)));
        }
        if (engine::Object* o = f.ponta.get()) {
            // The tip is a child of the tied segment, so its rotation adds to the parent's: at
            // full lean, 65 + 0.4 * 65 = 91 degrees before the flutter.
            o->setLocalRotation(GiroLateral(kCurvaDaPonta * inclinacao +
                                            tremor * std::sin(fase + defasagem - kAtrasoDaPonta)));
        }
        defasagem += kDefasagem;
    }
}

FitasDaVara& PendurarFitas(engine::Object& vara, float comprimento,
                           const std::array<MalhaCompartilhada, 2>& malhas) {
    engine::Engine& e = vara.engine();
    FitasDaVara& fitas = vara.addComponent<FitasDaVara>();
    for (const float lado : {-1.0f, 1.0f}) {
        engine::Object& amarrada = e.createObject("fita", &vara);
        // A 3.2-long pole puts the ribbons at x = -1.56 and 1.56, just inside its ends.
        amarrada.setLocalPosition({lado * (comprimento / 2 - 0.04f), -0.03f, 0});
        amarrada.addComponent<engine::MeshRenderer>(malhas[0], engine::Material::Matte);
        engine::Object& ponta = e.createObject("fita.ponta", &amarrada);
        ponta.setLocalPosition({0, -kComprimentoDaFita, 0});
        ponta.addComponent<engine::MeshRenderer>(malhas[1], engine::Material::Matte);
        fitas.fitas.push_back({&amarrada, &ponta});
    }
    return fitas;
}
