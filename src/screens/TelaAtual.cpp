/*
 * Answers with the screen in front: an open ad first, then an open view of the social service, and
 * only then the value last given to Definir, which stays untouched beneath them.
 */
#include "screens/TelaAtual.h"

#include "platform/core/statics.h"
#include "platform/services/ads_sdk.h"
#include "platform/services/social_service.h"

Tela TelaAtual::s_tela = Tela::Splash;

namespace {
// Puts the stored screen back to its starting value.
const engine::StaticReset resetStatics([] { TelaAtual::Definir(Tela::Splash); });
}  // namespace

Tela TelaAtual::Get() {
    if (engine::AdSdk::isShowing()) {
        return Tela::Anuncio;
    }
    switch (engine::social().openView()) {
        case engine::SocialView::Leaderboard:
            return Tela::Placar;
        case engine::SocialView::Achievements:
            return Tela::Conquistas;
        case engine::SocialView::None:
            break;
    }
    return s_tela;
}

void TelaAtual::Definir(Tela tela) {
    s_tela = tela;
}
