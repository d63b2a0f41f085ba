#pragma once
// Ribbons tied to the ends of the walker's pole: they hang when the air is calm, stream out the
// way the wind leans, and flutter faster and wider the harder it blows. Only a look, like the
// streaks of VentoVisivel: nothing of the run reads them, and a game nobody sees leaves them be.
#include <array>
#include <vector>

#include "game/GameManager.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "scenes/Arte.h"
#include "scenes/VentoSuavizado.h"

class FitasDaVara : public engine::Component {
public:
    // A ribbon: the segment tied to the pole and its tip, whose joint is the first one's end.
    struct Fita {
        engine::Ref<engine::Object> amarrada;
        engine::Ref<engine::Object> ponta;
    };

    engine::Ref<GameManager> gm;
    std::vector<Fita> fitas;

    // The tied segments' swing away from hanging straight down, leaving out the flutter;
    // degrees, + towards the walker's right.
    float Inclinacao() const;

    void onFrame() override;

private:
    VentoSuavizado vento;
    float fase = 0;  // radians along the flutter
};

// Hangs a ribbon from each end of the pole, a segment `comprimento` long along the pole object's
// x, centred on its origin, and adds the component that moves them.
FitasDaVara& PendurarFitas(engine::Object& vara, float comprimento,
                           const std::array<MalhaCompartilhada, 2>& malhas);
