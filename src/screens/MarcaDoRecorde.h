#pragma once
// A flag beside the line where the player's best distance lies; when he walks past it, the flag
// spins and the new-best fanfare plays. Hidden while there is no best yet.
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

    void onStart() override;
    void onFrame() override;

private:
    engine::Task Girar();
};
