#pragma once
// Developer aid: keeps its own scene object across scene loads. Each load of a scene that holds
// one adds another surviving copy.
#include "platform/core/component.h"

class DevHelper : public engine::Component {
public:
    void onStart() override;
};
