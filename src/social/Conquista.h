#pragma once
// One entry of the achievement catalogue.
#include <cstdint>
#include <string>

#include "social/TipoConquista.h"

struct Conquista {
    std::string codigo;
    std::string nomeNivel;
    // DISTANCIA: the distance to reach; EQUILIBRIO: the balancing time, in whole seconds.
    int32_t valor = 0;
    // EQUILIBRIO: the least distance of the run.
    int32_t extra = 0;
    std::string codigoGoogleGames;
    std::string codigoGameCenter;
    TipoConquista tipo = TipoConquista::INDEFINIDO;

    const std::string& GetCodigoDaPlataformaSocial() const { return codigoGoogleGames; }
};
