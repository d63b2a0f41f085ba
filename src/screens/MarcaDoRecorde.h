#pragma once
// A flag beside the line where the player's best distance lies; when he walks past it, the flag
// spins, the new-best fanfare plays and the word "Record" pops up under the distance for a
// moment. Hidden while there is no best yet.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/task.h"
#include "player/PlayerStatus.h"

class MarcaDoRecorde : public engine::Component {
public:
    engine::Ref<PlayerStatus> playerStatus;
    // Where the run's distance counts from, and where the flag stands beside the line.
    engine::Vector3 inicio{0, 0, 0};
    float recorde = 0;
    bool passou = false;

    // Seconds of game time the word shows after the pass, popping in and fading its last part.
    static constexpr float kDuracaoDoAviso = 2;
    static constexpr float kEntradaDoAviso = 0.25f;
    static constexpr float kDesvanecerDoAviso = 0.5f;

    void onStart() override;
    void onFrame() override;
    void onGui() override;

private:
    float desdeQuePassou = 0;

    engine::Task Girar();
};
