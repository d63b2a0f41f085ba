/*
 * Plain data tying a level's name to its platform codes; the getter picks the codigoGoogleGames
 * one.
 */
#pragma once
// One online leaderboard of the game.
#include <cstdint>
#include <string>

struct Placar {
    std::string codigo;
    std::string nomeNivel;
    int32_t valor = 0;
    std::string codigoGoogleGames;
    std::string codigoGameCenter;

    const std::string& GetCodigoDaPlataformaSocial() const { return codigoGoogleGames; }
};
