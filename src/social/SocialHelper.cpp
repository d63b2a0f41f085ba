/*
 * Creates the one helper on first request and hands out a pointer that stays valid until the
 * registered reset drops it and clears both flags.
 */
#include "social/SocialHelper.h"

bool SocialHelper::conectando = false;
bool SocialHelper::sincronizando = false;
std::unique_ptr<SocialHelper> SocialHelper::instance;
const engine::StaticReset SocialHelper::resetStatics([] {
    instance.reset();
    conectando = false;
    sincronizando = false;
});

SocialHelper* SocialHelper::GetInstance() {
    if (!instance) {
        instance = std::make_unique<SocialHelper>();
    }
    return instance.get();
}
