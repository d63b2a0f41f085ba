#pragma once
// The vulture: flies straight along its own forward direction at a constant speed.
#include "platform/core/component.h"

class Abutre : public engine::Component {
public:
    float velocidade = 10;

    void onFrame() override;
};
