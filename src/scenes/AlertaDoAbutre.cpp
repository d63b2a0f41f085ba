/*
 * Draws a pulsing ring over the spawned vulture, fainter the nearer it is. onFrame advances the
 * beat; onGui asks Opacidade first, then projects the vulture's position to pixels and centres the
 * label there.
 */
#include "scenes/AlertaDoAbutre.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/gui/gui.h"
#include "scenes/PontoNaTela.h"
#include "screens/Utilidades.h"

namespace {

// The ring's size at its closest, as a share of the screen's shorter side, and its beat.
constexpr float kTamanho = 0.075f;
constexpr float kBatidasPorSegundo = 2.5f;
constexpr float kPulso = 0.12f;

}  // namespace

float AlertaDoAbutre::Opacidade() const {
    const GameManager* g = gm.get();
    const engine::Camera* cam = camera.get();
    const engine::Object* abutre = g ? g->inimigoInstanciado.get() : nullptr;
    if (!cam || !abutre || !abutre->activeInHierarchy()) {
        return 0;
    }
    const engine::Vector3 olho = cam->object().position();
    if (abutre->position().z < olho.z) {
        return 0;
    }
    const float distancia = glm::distance(abutre->position(), olho);
    // With the defaults, a vulture 16 units away gives (16 - 12) / (20 - 12) = 0.5; the two
    // distances must differ.
    return std::clamp((distancia - pertoSome) / (longeInteiro - pertoSome), 0.0f, 1.0f);
}

void AlertaDoAbutre::onFrame() {
    // fase is a fraction of one beat, so wrapping at 1 completes a sine turn and the ring's size
    // doesn't jump.
    fase = std::fmod(fase + engine::Time::deltaTime() * kBatidasPorSegundo, 1.0f);
}

void AlertaDoAbutre::onGui() {
    if (!engine::Gui::drawing()) {
        return;
    }
    const float opacidade = Opacidade();
    if (opacidade <= 0) {
        return;
    }
    // An opacity above 0 means gm, the camera and the vulture were all found, so they can be
    // dereferenced here.
    const std::optional<PontoNaTela> ponto =
        ProjetarNaTela(*camera, gm->inimigoInstanciado->position());
    if (!ponto) {
        return;
    }
    const engine::Engine& e = engine::Engine::current();
    const float lado = static_cast<float>(std::min(e.screenWidth(), e.screenHeight()));
    // On a 1080-pixel shorter side the ring swings between about 71 and 91 pixels.
    const float batida = 1 + kPulso * std::sin(2 * std::numbers::pi_v<float> * fase);
    const float tamanho = kTamanho * lado * batida;
    engine::Gui::setSkin(Utilidades::GetGUISkin().get());
    engine::Gui::setColour({1, 1, 1, opacidade});
    engine::Gui::label(
        {ponto->posicao.x - tamanho / 2, ponto->posicao.y - tamanho / 2, tamanho, tamanho}, "",
        "alerta_abutre");
    engine::Gui::setColour({1, 1, 1, 1});
}
