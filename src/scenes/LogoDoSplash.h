#pragma once
// The splash's look over the sky: the game's logo where the menu shows it, and a frame in the
// skin's style around the loading bar.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/retained_ui.h"
#include "platform/gui/skin.h"

class LogoDoSplash : public engine::Component {
public:
    std::shared_ptr<const engine::Skin> skin;
    engine::Ref<engine::FillImage> barra;

    void onGui() override;
};
