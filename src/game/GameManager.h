#pragma once
// The run driver: wind at the character's balance, the endless track and its scenery, the
// vulture, the end of the run, and the full-screen fade that the screens use.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/core/retained_ui.h"
#include "player/PlayerStatus.h"

// What a run ends with, for the score screen.
struct ResultadoDaCorrida {
    float distancia = 0;
    float recorde = 0;
    bool novoRecorde = false;
};

class GameManager : public engine::Component {
public:
    static bool replay;
    static GameManager* instance;

    // Where a run starts: the character's root on the line, at its beginning.
    static constexpr engine::Vector3 kPosicaoDeLargada{0, 3.33f, 0.177f};

    static GameManager* GetInstance() { return instance; }

    // Scene data and state of the run driver.
    engine::Ref<engine::CanvasGroup> fadeCanvasGroup;
    engine::Ref<PlayerStatus> playerStatus;
    float maxForcaDoVento = 100;
    std::string nomeDoNivel;
    // The end of a run as the screen layer takes it, wired by the scene: at the fall (music off,
    // game-over sound), and a second later with the result (the score screen opens).
    std::function<void()> aoFimDeJogo;
    std::function<void(const ResultadoDaCorrida&)> aoMostrarPontos;

    // Track and scenery streaming.
    engine::Template cenario;
    std::vector<engine::Template> objetosDeCenario;
    int nRepeticaoObjetos = 1;
    std::array<engine::Object*, 2> poolCenario{};
    int indicePoolCenario = 0;
    engine::Vector3 posUltimoCenarioColocado{0, 0, 0};
    std::vector<engine::Object*> poolObjCenario;
    int maxObjetosDeCenario = 0;

    // The vulture.
    engine::Template modeloInimigo;
    float intervaloEntreInimigos = 3;
    engine::Ref<engine::Object> inimigoInstanciado;

    float forcaDoVento = 0;
    // The smoothed gust last blown, for what shows and sounds the wind.
    float rajadaAtual = 0;
    // Game time not yet taken by the wind's clock.
    float tempoDoVento = 0;
    bool fimDeJogo = false;
    int sizeFilter = 10;
    std::vector<float> filter;
    float filterSum = 0;
    int posFilter = 0;
    int qSamples = 0;

    void Iniciar();
    bool FoiFimDeJogo() const { return fimDeJogo; }
    float SuavizarRajadaDeVento(float sample);
    void BeginFadeOut();
    void BeginFadeIn(float fadeDuration);
    bool IsFading() const;

    void ColocarCenario();
    void ColocarObjetosDeCenario(engine::Vector3 posOrigem);
    engine::Object* GetObjetoDeCenario();
    void ColocarInimigo(engine::Vector3 posOrigem);
    void FimDeJogo();

    // One track piece: the leapfrog step of the two pieces.
    static constexpr float kComprimentoDaPeca = 40;
    // Past this z the world moves back by whole track pieces: a float z at 4,096 already rounds
    // a 0.03 step of the walk to 0.0298.
    static constexpr float kLimiteDaOrigem = 1024;

    // A batch of scenery keeps 4 objects ahead while the next batch picks up to 4 more.
    static constexpr int kMinObjetosDeCenario = 8;
    // The wind's own clock: gusts come 60 times a second of game time at every frame rate.
    static constexpr float kPassoDoVento = 1.0f / 60;

    void onCreate() override;
    void onEnable() override;
    void onFrame() override;
    void onDestroy() override;
    void onOriginShift(engine::Vector3 by) override;

private:
    engine::Task FadeOut();
    engine::Task FadeIn(float fadeDuration);
    engine::Task InstanciarInimigos();
    engine::Task CalcularPontos();

    void ConstruirPools();
    void SoprarVento();
    void Rajada();
    void ReciclarInimigo();
    void ManterOrigemPerto();
    engine::Vector3 PosicaoDoJogador() const;
};
