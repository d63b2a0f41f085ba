#pragma once
// Developer aid: the P key saves a screenshot named after the game time, at three times the
// screen resolution.
#include <string>

#include "platform/core/component.h"

class ScreenshotHelper : public engine::Component {
public:
    static constexpr int kSuperSize = 3;

    // "Screenshot" + the game time in the culture's general number format + ".png".
    static std::string NomeDoArquivo(float tempo);

    void onFrame() override;
};
