#include "app/trace.h"

#include <array>
#include <cstdio>

#include "game/GameManager.h"
#include "player/PlayerStatus.h"
#include "screens/TelaAtual.h"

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

std::string ActiveScreen() {
    // In the order of Tela.
    static constexpr std::array<const char*, 10> kNomes{
        "splash", "menu",  "options", "intro",       "run",
        "paused", "score", "ad",      "leaderboard", "achievements"};
    return kNomes[static_cast<size_t>(TelaAtual::Get())];
}

std::string TraceLine(const engine::Engine& e) {
    char buffer[512];
    int n = std::snprintf(buffer, sizeof buffer,
                          "{\"frame\":%ld,\"time\":%.6f,\"gameTime\":%.6f,\"timeScale\":%g,"
                          "\"scene\":\"%s\",\"screen\":\"%s\"",
                          e.frameCount(), e.unscaledTime(), e.gameTime(), e.timeScale(),
                          e.sceneName().c_str(), ActiveScreen().c_str());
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
