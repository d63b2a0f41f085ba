/*
 * Rolls new values each time the object is enabled, then moves it vertically each frame if
 * yPosAnimado is set. Its look changes only when it is enabled again.
 */
#include "game/ObjetoDeCenario.h"

#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/time.h"

void ObjetoDeCenario::onEnable() {
    engine::Object& obj = object();
    if (yRotRandom) {
        const engine::Vector3 angulos = obj.eulerAngles();
        obj.setEulerAngles(
            {angulos.x, static_cast<float>(engine::Random::range(0, 360)), angulos.z});
    }
    if (yPosRandom) {
        engine::Vector3 p = obj.position();
        p.y = static_cast<float>(engine::Random::range(-5, 6));
        obj.setPosition(p);
    }
    if (yPosVelRandom) {
        yPosVel = engine::Random::range(yPosVel, 2 * yPosVel);
    }
    if (!detalhes.empty()) {
        // All details go off first, so that the one shown last time does not stay on.
        for (const auto& detalhe : detalhes) {
            if (detalhe) {
                detalhe->setActive(false);
            }
        }
        const int n = static_cast<int>(detalhes.size());
        // Values from n up show nothing, so about one time in three a detail appears: with 2
        // details, a runs from 0 to 5 and only 0 and 1 show one.
        const int a = engine::Random::range(0, 3 * n);
        if (a < n && detalhes[a]) {
            detalhes[a]->setActive(true);
        }
    }
}

void ObjetoDeCenario::onFrame() {
    if (yPosAnimado) {
        object().translate({0, yPosVel * engine::Time::deltaTime(), 0});
    }
}
