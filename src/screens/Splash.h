#pragma once
// The first scene's component: applies the stored frame rate, sleep and sound settings, fills
// the loading bar, asks for the first ad on the way, and loads the game scene.
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/retained_ui.h"
#include "platform/core/task.h"

class Splash : public engine::Component {
public:
    float duracaoSplash = 3;
    engine::Ref<engine::FillImage> barra;

    void onCreate() override;
    void onStart() override;

private:
    // The fill as the bar keeps it, so a scene without its bar still loads the game in time.
    float preenchimento = 0;

    void DefinirPreenchimento(float valor);
    engine::Task FadeInFadeOut();
};
