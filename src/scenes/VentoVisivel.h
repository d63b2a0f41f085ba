#pragma once
// The wind made visible: streaks drifting sideways through the view around the walker, more of
// them and faster the harder the wind blows, each flying the way the wind blew when it rose. Only a
// look: it reads the run driver's gust and draws lots from a sequence of its own, so a run goes
// the same with it or without it. Game time moves it, so a paused game holds it still; a game
// nobody sees does not move it at all.
#include <array>
#include <random>

#include "game/GameManager.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/render/camera.h"
#include "scenes/VentoSuavizado.h"

class VentoVisivel : public engine::Component {
public:
    static constexpr int kMaxRajadas = 48;

    engine::Ref<GameManager> gm;
    engine::Ref<engine::Camera> camera;

    // Streaks in the air now.
    int Visiveis() const;
    // The sideways speed a streak rising now takes, units per second, + towards the walker's
    // right (the way a positive gust pushes him).
    float Velocidade() const;

    void onFrame() override;
    void onGui() override;

private:
    struct Rajada {
        engine::Vector3 posicao{0, 0, 0};
        float velocidade = 0;
        float idade = 0;
        float vida = 0;  // 0: free
    };
    std::array<Rajada, kMaxRajadas> rajadas{};
    std::minstd_rand sorteio{20261224};
    VentoSuavizado vento;
    float aNascer = 0;  // streaks owed by the rate of rising

    float Sortear(float de, float ate);
    void Envelhecer(float dt);
    void Nascer(float dt);
    void NascerUma(Rajada& r);
};
