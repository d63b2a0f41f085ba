/*
 * Keeps a single notice in static state: Mostrar stores the text and its start time, and Atual
 * drops the text once kDuracao has passed. onGui asks Atual whenever it draws, so expiry needs no
 * timer or update step.
 */
#include "screens/Aviso.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/statics.h"
#include "platform/gui/gui.h"
#include "screens/GUIRects.h"
#include "screens/Utilidades.h"

std::optional<TextosEnum> Aviso::s_texto;
double Aviso::s_inicio = 0;

namespace {

const engine::StaticReset resetStatics([] { Aviso::Esconder(); });

double Agora() {
    return engine::Engine::current().unscaledTime();
}

}  // namespace

void Aviso::Mostrar(TextosEnum texto) {
    s_texto = texto;
    s_inicio = Agora();
}

// s_inicio may stay stale, as it is read only while a text is set.
void Aviso::Esconder() {
    s_texto.reset();
}

std::optional<TextosEnum> Aviso::Atual() {
    if (s_texto && Agora() - s_inicio >= kDuracao) {
        s_texto.reset();
    }
    return s_texto;
}

void Aviso::onGui() {
    const std::optional<TextosEnum> texto = Atual();
    if (!texto) {
        return;
    }
    const GUIRects& r = GUIRects::GetInstance();
    engine::Gui::setSkin(Utilidades::GetGUISkin().get());
    engine::Gui::setMatrix(r.matrix);
    // After 3.2 s, 0.3 s remain and the alpha is 0.3 / 0.5 = 0.6; up to 3.0 s the quotient is at
    // least 1 and the clamp keeps the notice opaque.
    const double restante = kDuracao - (Agora() - s_inicio);
    Utilidades::SetAlfaDaCor(static_cast<float>(std::clamp(restante / kDesvanecer, 0.0, 1.0)));
    const float largura = std::min(r.GetWidthFixo() - 40, 720.0f);
    const engine::Rect caixa{(r.GetWidthFixo() - largura) / 2, r.GetHeightFixo() / 2 - 50, largura,
                             100};
    engine::Gui::box(caixa, "", "");
    Utilidades::Texto({caixa.x + 24, caixa.y, caixa.width - 48, caixa.height},
                      Textos::GetTexto(*texto), {"texto40centro_sombra", "texto40centro"});
}
