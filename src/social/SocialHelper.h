#pragma once
// The state of the connection to the social service as the screens see it. Sign-in belongs to
// the platform: the game requests none, so neither flag is ever set.
#include <memory>

#include "platform/core/statics.h"

class SocialHelper {
public:
    static bool conectando;
    static bool sincronizando;

    static SocialHelper* GetInstance();
    static bool Conectando() { return conectando; }
    static bool Sincronizando() { return sincronizando; }
    // The sign-in request: nothing to do on this platform.
    static void Logar() {}

private:
    static std::unique_ptr<SocialHelper> instance;
    static const engine::StaticReset resetStatics;
};
