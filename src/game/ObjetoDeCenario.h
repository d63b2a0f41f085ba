#pragma once
// Gives a pooled scenery object a random look and motion each time it is placed.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

class ObjetoDeCenario : public engine::Component {
public:
    bool yRotRandom = false;
    bool yPosRandom = false;
    bool yPosAnimado = false;
    float yPosVel = 1;
    bool yPosVelRandom = false;
    std::vector<engine::Ref<engine::Object>> detalhes;

    void onEnable() override;
    void onFrame() override;
};
