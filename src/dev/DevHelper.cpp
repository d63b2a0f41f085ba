/*
 * Keeps its object alive across scene changes once onStart has run.
 */
#include "dev/DevHelper.h"

#include "platform/core/object.h"

void DevHelper::onStart() {
    object().keepAcrossScenes();
}
