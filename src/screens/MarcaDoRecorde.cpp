/*
 * Waits for the walked distance to exceed the stored best, then plays a sound, spins the flag in a
 * task and shows a word for a short time. Setting passou switches onFrame from watching the
 * distance to counting time, and onGui derives the word's place and alpha from that count.
 */
#include "screens/MarcaDoRecorde.h"

#include <algorithm>

#include "data/PlayerInfo.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/gui/gui.h"
#include "screens/GUIRects.h"
#include "screens/Utilidades.h"
#include "text/Textos.h"

void MarcaDoRecorde::onStart() {
    recorde = PlayerInfo::GetInstance()->GetDistancia();
    if (recorde <= 0) {
        object().setActive(false);
        return;
    }
    object().setPosition(inicio + engine::Vector3(0, 0, recorde));
}

void MarcaDoRecorde::onFrame() {
    if (passou) {
        desdeQuePassou += engine::Time::deltaTime();
        return;
    }
    // Strictly greater: equalling the best distance is not a record.
    if (!playerStatus || playerStatus->Caiu() ||
        playerStatus->GetDistanciaPercorrida() <= recorde) {
        return;
    }
    passou = true;
    Utilidades::SomDeRecorde();
    startTask(Girar());
}

// Two turns in a second, slowing to a stop.
engine::Task MarcaDoRecorde::Girar() {
    constexpr float kDuracao = 1;
    float t = 0;
    while (t < kDuracao) {
        t += engine::Time::deltaTime();
        const float k = t < kDuracao ? t / kDuracao : 1;
        // Fast at first, then slowing: at k = 0.5 the flag has turned 720 * 0.75 = 540 degrees,
        // which leaves 180 for the second half.
        object().setEulerAngles({0, 720 * (1 - (1 - k) * (1 - k)), 0});
        co_await engine::nextFrame();
    }
}

// Under the overlay's distance, while the run goes on and is not paused.
void MarcaDoRecorde::onGui() {
    if (!passou || desdeQuePassou >= kDuracaoDoAviso || engine::Time::timeScale() == 0 ||
        !playerStatus || playerStatus->Caiu()) {
        return;
    }
    const GUIRects& r = GUIRects::GetInstance();
    Utilidades::AbrirGUI(Utilidades::GetGUISkin(), r);
    // It drops into place as it fades in: moved, not resized, so its glyphs keep one size.
    const float entrada = std::min(desdeQuePassou / kEntradaDoAviso, 1.0f);
    // The word starts 30 units high; halfway through the entry it is 0.25 * 30 = 7.5 above its
    // place.
    const float queda = (1 - entrada) * (1 - entrada) * 30;
    const engine::Rect lugar{r.lbDistanciaHUD.x,
                             r.lbDistanciaHUD.y + r.lbDistanciaHUD.height - queda,
                             r.lbDistanciaHUD.width, 80};
    // The smaller ramp wins: full alpha from 0.25 to 1.5 seconds, then falling, with 0.5 left at
    // 1.75.
    Utilidades::SetAlfaDaCor(std::min(
        entrada, std::clamp((kDuracaoDoAviso - desdeQuePassou) / kDesvanecerDoAviso, 0.0f, 1.0f)));
    Utilidades::Texto(lugar, Textos::GetTexto(TextosEnum::Recorde),
                      {"texto60centro_sombra", "texto60centro_contorno", "texto60centroDourado"});
}
