/*
 * Binds each scene name to the function that builds it.
 */
#include "scenes/Cenas.h"

#include "platform/core/engine.h"

void RegistrarCenas() {
    engine::Engine::registerScene(CENA_INICIAL, CenaSplash);
    engine::Engine::registerScene(CENA_JOGO, CenaJogo);
}
