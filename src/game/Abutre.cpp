/*
 * Moves the object by velocidade units a second at any frame rate.
 */
#include "game/Abutre.h"

#include "platform/core/object.h"
#include "platform/core/time.h"

void Abutre::onFrame() {
    object().translate(object().forward() * velocidade * engine::Time::deltaTime());
}
