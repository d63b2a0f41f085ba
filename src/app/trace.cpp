#include "app/trace.h"

#include <cstdio>

#include "game/GameManager.h"
#include "platform/services/ads_sdk.h"
#include "platform/services/social_service.h"
#include "player/PlayerStatus.h"
#include "screens/HUD.h"
#include "screens/MenuOpcoes.h"
#include "screens/MenuPrincipal.h"
#include "screens/TelaDePontos.h"

namespace {

template <class T>
T* Encontrar(const engine::Engine& e) {
    for (const auto& o : e.objects()) {
        if (T* c = o->getComponent<T>(); c && !o->isDestroyed()) {
            return c;
        }
    }
    return nullptr;
}

}  // namespace

std::string ActiveScreen(const engine::Engine& e) {
    if (engine::AdSdk::isShowing()) {
        return "ad";
    }
    switch (engine::social().openView()) {
        case engine::SocialView::Leaderboard:
            return "leaderboard";
        case engine::SocialView::Achievements:
            return "achievements";
        case engine::SocialView::None:
            break;
    }
    if (e.sceneName() != "Jogo") {
        return "splash";
    }
    if (Encontrar<TelaDePontos>(e)) {
        return "score";
    }
    if (const HUD* hud = Encontrar<HUD>(e); hud && hud->isActiveAndEnabled()) {
        return hud->pausado ? "paused" : "run";
    }
    if (const MenuOpcoes* opcoes = Encontrar<MenuOpcoes>(e); opcoes && opcoes->enabled()) {
        return "options";
    }
    if (const MenuPrincipal* menu = Encontrar<MenuPrincipal>(e)) {
        // A replay starts its run without the walk.
        return menu->iniciando ? (GameManager::replay ? "run" : "intro") : "menu";
    }
    return "run";
}

std::string TraceLine(const engine::Engine& e) {
    char buffer[512];
    int n = std::snprintf(buffer, sizeof buffer,
                          "{\"frame\":%ld,\"time\":%.6f,\"gameTime\":%.6f,\"timeScale\":%g,"
                          "\"scene\":\"%s\",\"screen\":\"%s\"",
                          e.frameCount(), e.unscaledTime(), e.gameTime(), e.timeScale(),
                          e.sceneName().c_str(), ActiveScreen(e).c_str());
    std::string line(buffer, n);
    if (const PlayerStatus* status = Encontrar<PlayerStatus>(e)) {
        n = std::snprintf(buffer, sizeof buffer,
                          ",\"z\":%.6f,\"balance\":%.6f,\"fallen\":%s,\"distance\":%.6f",
                          status->object().position().z, status->equilibrio,
                          status->caiu ? "true" : "false", status->distanciaPercorrida);
        line.append(buffer, n);
    }
    if (const GameManager* gm = GameManager::GetInstance(); gm && e.sceneName() == "Jogo") {
        int ativos = 0;
        for (const engine::Object* o : gm->poolObjCenario) {
            ativos += o->activeSelf() ? 1 : 0;
        }
        n = std::snprintf(buffer, sizeof buffer, ",\"wind\":%.6f,\"track\":%.1f,\"scenery\":%d",
                          gm->forcaDoVento, gm->posUltimoCenarioColocado.z, ativos);
        line.append(buffer, n);
        if (gm->inimigoInstanciado) {
            const engine::Vector3 abutre = gm->inimigoInstanciado->position();
            n = std::snprintf(buffer, sizeof buffer, ",\"vultureZ\":%.6f,\"vultureX\":%.6f",
                              abutre.z, abutre.x);
            line.append(buffer, n);
        }
    }
    line += '}';
    return line;
}
