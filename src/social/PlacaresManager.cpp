/*
 * Keeps the table of leaderboards and reports scores to the one that belongs to a level. Creating
 * the manager also tells the local social service which leaderboard to show and how to write its
 * scores, so this happens on the first GetInstance call.
 */
#include "social/PlacaresManager.h"

#include <cstdint>

#include "platform/core/log.h"
#include "platform/services/culture.h"
#include "platform/services/social_service.h"
#include "zembra/config.h"

std::unique_ptr<PlacaresManager> PlacaresManager::instance;
const engine::StaticReset PlacaresManager::resetInstance([] { instance.reset(); });

PlacaresManager* PlacaresManager::GetInstance() {
    if (!instance) {
        instance = std::make_unique<PlacaresManager>();
    }
    return instance.get();
}

PlacaresManager::PlacaresManager()
    : listaPlacares{
          {{"P01", "Nuvem", 0, config::kLeaderboardBestDistance, "zembra.melhor_distancia"}}} {
    // The service's own leaderboard view shows the game's one leaderboard, in metres.
    engine::localSocial().setShownLeaderboard(
        {listaPlacares[0].GetCodigoDaPlataformaSocial(), "Best distance", [](int64_t pontos) {
             // Scores are whole tenths of a metre: 1234 points are 123.4 m. The conversion to
             // float comes before the division, or the tenth would be lost.
             return engine::Culture::formatN1(static_cast<float>(pontos) / 10) + " m";
         }});
}

// The pointer leads into the manager's own list, so it must not be kept beyond the manager; null
// when no leaderboard has that level name.
const Placar* PlacaresManager::Procurar(const std::string& nomeNivel) const {
    for (const Placar& placar : listaPlacares) {
        if (placar.nomeNivel == nomeNivel) {
            return &placar;
        }
    }
    return nullptr;
}

std::string PlacaresManager::GetCodDaPlataforma(const std::string& nomeNivel) {
    const Placar* placar = GetInstance()->Procurar(nomeNivel);
    return placar ? placar->GetCodigoDaPlataformaSocial() : std::string();
}

// Without a sign-in or a leaderboard for the level the score is dropped silently and not kept for
// later. The service's answer is only logged.
void PlacaresManager::AtualizarPlacar(const std::string& nomeNivel, int pontos) {
    if (!engine::social().isSignedIn()) {
        return;
    }
    const Placar* placar = Procurar(nomeNivel);
    if (!placar) {
        return;
    }
    engine::social().reportScore(
        static_cast<int64_t>(pontos), placar->GetCodigoDaPlataformaSocial(), [](bool sucesso) {
            engine::Log::info(sucesso ? "Reported score successfully" : "Failed to report score");
        });
}
