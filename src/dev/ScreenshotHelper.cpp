/*
 * Polls the P key once a frame and passes the capture service a file name built from the current
 * game time.
 */
#include "dev/ScreenshotHelper.h"

#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/services/culture.h"
#include "platform/services/screen_capture.h"

// Equal times give equal names.
std::string ScreenshotHelper::NomeDoArquivo(float tempo) {
    return "Screenshot" + engine::Culture::formatGeneral(tempo) + ".png";
}

void ScreenshotHelper::onFrame() {
    if (engine::Input::keyDown(engine::Key::P)) {
        engine::ScreenCapture::capture(NomeDoArquivo(engine::Time::time()), kSuperSize);
    }
}
