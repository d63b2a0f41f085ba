#pragma once
// The game's leaderboards (one: the best distance on the level "Nuvem") and the posting of each
// finished run's score, in tenths of a scene unit, while the player is signed in.
#include <array>
#include <memory>
#include <string>

#include "platform/core/statics.h"
#include "social/Placar.h"

class PlacaresManager {
public:
    using Lista = std::array<Placar, 1>;

    static PlacaresManager* GetInstance();
    // The service id of the first leaderboard of that level; empty when there is none.
    static std::string GetCodDaPlataforma(const std::string& nomeNivel);

    PlacaresManager();

    const Lista& GetPlacares() const { return listaPlacares; }
    void AtualizarPlacar(const std::string& nomeNivel, int pontos);

private:
    static std::unique_ptr<PlacaresManager> instance;
    static const engine::StaticReset resetInstance;

    Lista listaPlacares;

    const Placar* Procurar(const std::string& nomeNivel) const;
};
