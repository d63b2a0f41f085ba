// The end of the run: music off, game-over sound, the best distance stored, and a second later
// the score posted, the achievements checked and the score screen opened. The sounds and the
// screen are the screen layer's, reached through what the scene wired up.
#include "data/PlayerInfo.h"
#include "game/GameManager.h"
#include "platform/services/social_service.h"
#include "social/ConquistasManager.h"
#include "social/PlacaresManager.h"

void GameManager::FimDeJogo() {
    fimDeJogo = true;
    if (aoFimDeJogo) {
        aoFimDeJogo();
    }
    startTask(CalcularPontos());
}

engine::Task GameManager::CalcularPontos() {
    const float distancia = playerStatus->distanciaPercorrida;
    const float tempoEquilibrando = playerStatus->maxTempoParado;
    bool novoRecorde = false;

    PlayerInfo& registro = *PlayerInfo::GetInstance();
    if (distancia > registro.GetDistancia()) {
        if (registro.GetDistancia() > 0) {
            novoRecorde = true;
        }
        registro.SetMaiorDistancia(distancia, false);
    }
    registro.Salvar();

    co_await engine::seconds(1);

    if (engine::social().isSignedIn()) {
        const int pontos = static_cast<int>(distancia * 10);
        PlacaresManager::GetInstance()->AtualizarPlacar(nomeDoNivel, pontos);
        ConquistasManager::GetInstance()->VerificarDesempenho(nomeDoNivel, distancia,
                                                              tempoEquilibrando);
    }

    if (aoMostrarPontos) {
        aoMostrarPontos({distancia, registro.GetDistancia(), novoRecorde});
    }
}
