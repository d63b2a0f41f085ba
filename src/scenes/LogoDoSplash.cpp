#include "scenes/LogoDoSplash.h"

#include "platform/core/engine.h"
#include "platform/gui/gui.h"
#include "screens/GUIRects.h"

void LogoDoSplash::onGui() {
    if (!skin) {
        return;
    }
    engine::Gui::setSkin(skin.get());
    const GUIRects& r = GUIRects::GetInstance();
    engine::Gui::setMatrix(r.matrix);
    engine::Gui::label(r.logo, "", "logo");
    if (!barra) {
        return;
    }
    // The bar is placed in fractions of the screen; its frame is drawn in pixels over it, a
    // little larger so that the frame's rim surrounds the fill.
    const engine::Engine& e = engine::Engine::current();
    const float w = static_cast<float>(e.screenWidth());
    const float h = static_cast<float>(e.screenHeight());
    const engine::Rect& a = barra->area;
    const float borda = a.height * h * 0.35f;
    engine::Gui::setMatrix(engine::Matrix4(1.0f));
    engine::Gui::box(
        {a.x * w - borda, a.y * h - borda, a.width * w + 2 * borda, a.height * h + 2 * borda}, "",
        "moldura_barra");
}
