#pragma once
// The options screen: audio, tutorial and economy-mode switches and the language steps. The
// main menu opens it by enabling the component and closes it by disabling it; closing stores
// the record when something changed.
#include <memory>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/gui/skin.h"

class GUIRects;
class PlayerInfo;

class MenuOpcoes : public engine::Component {
public:
    std::shared_ptr<const engine::Skin> guiSkin;
    GUIRects* guiRects = nullptr;
    float audioSlider = 0;
    float tutorialSlider = 0;
    float modoEconomicoSlider = 0;
    PlayerInfo* playerInfo = nullptr;
    bool alterouValores = false;

    // Snaps the three switches, applies them and copies them into the record.
    void VerificarValores();

    void onCreate() override;
    void onEnable() override;
    void onStart() override;
    void onFrame() override;
    void onGui() override;
    void onDisable() override;

private:
    void LinhaDeInterruptor(engine::Rect linha, std::string_view texto, float& valor);
};
