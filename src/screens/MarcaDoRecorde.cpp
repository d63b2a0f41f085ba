#include "screens/MarcaDoRecorde.h"

#include "data/PlayerInfo.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "screens/Utilidades.h"

void MarcaDoRecorde::onStart() {
    recorde = PlayerInfo::GetInstance()->GetDistancia();
    if (recorde <= 0) {
        object().setActive(false);
        return;
    }
    object().setPosition(inicio + engine::Vector3(0, 0, recorde));
}

void MarcaDoRecorde::onFrame() {
    if (passou || !playerStatus || playerStatus->Caiu() ||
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
        object().setEulerAngles({0, 720 * (1 - (1 - k) * (1 - k)), 0});
        co_await engine::nextFrame();
    }
}
