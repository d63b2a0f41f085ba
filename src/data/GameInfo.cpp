/*
 * Compares the store target with the exact text "AMAZON"; SAMSUNG is never returned.
 */
#include "data/GameInfo.h"

#include "platform/services/store.h"

PlataformaAndroid GameInfo::GetPlataformaAndroid() {
    return engine::Store::target() == "AMAZON" ? PlataformaAndroid::AMAZON
                                               : PlataformaAndroid::GOOGLE_PLAY;
}
