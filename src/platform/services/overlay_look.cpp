/*
 * Turns screen pixels into a canvas with a fixed short side and supplies the skin drawn on it. A
 * scope object installs both for a stretch of GUI calls: its constructor remembers the current
 * skin, sets the overlay's and scales the GUI matrix by the pixels per unit. Code that lays out
 * inside the scope takes its extent from the same unit, so positions and scale agree.
 */
#include "platform/services/overlay_look.h"

#include <algorithm>
#include <ctime>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/paths.h"
#include "platform/gui/gui.h"
#include "platform/gui/skin.h"

namespace engine {

namespace {

constexpr std::string_view kSkin = R"(# The platform's screens over the game.
backdrop       fill=#0b1424f0
panel          picture=caixa border=24,24,24,24
title          size=54 align=centre text=#ffffff
title_shadow   like=title text=#00000090 shadow=2,3
subtitle       size=28 align=centre text=#ffe9a8
row            size=28 align=left text=#ffffff
row_detail     size=20 font=regular align=left text=#ffffffb8
row_right      size=26 font=regular align=right text=#ffffff
row_right_detail like=row_detail align=right
row_locked     like=row_right text=#ffffff70
empty          size=30 font=regular align=centre text=#ffffffb8
name_field     fill=#00000050 size=26 font=regular align=centre text=#ffffff normal=#ffffff hover=#ffe9a8 active=#ffcc33
name_editing   like=name_field fill=#ffffff30
hint           size=22 font=regular align=centre text=#ffffffa0
ad_backdrop    fill=#1d7fd0 normal=#ffffff hover=#ffffff active=#f0f0f0
ad_badge       fill=#ffcc33 size=22 align=centre text=#3a2200
ad_logo        picture=logo fit=keep
ad_title       size=64 align=centre text=#ffffff
ad_title_shadow like=ad_title text=#00000070 shadow=3,4
ad_text        size=32 font=regular align=centre text=#ffffff
ad_action      picture=botao border=28,28,28,28 size=34 align=centre text=#ffffff
ad_close       fill=#00000090 size=40 align=centre text=#ffffff normal=#ffffff hover=#ffe9a8 active=#ffcc33
)";

}  // namespace

// Parsed on the first call, not at program start, so the assets path is asked for only then; later
// calls share the one object.
const Skin& OverlayLook::skin() {
    static const Skin s = Skin::parse(kSkin, "overlay skin", Paths::assets() / "gui");
    return s;
}

float OverlayLook::unit() {
    if (!Engine::exists()) {
        return 1;
    }
    const Engine& e = Engine::current();
    // A 1920x1080 screen gives 1080 / 720 = 1.5. The floor of 1 pixel keeps the unit above zero,
    // because size() divides by it.
    return static_cast<float>(std::max(1, std::min(e.screenWidth(), e.screenHeight()))) /
           kShortSide;
}

Vector2 OverlayLook::size() {
    if (!Engine::exists()) {
        return {kShortSide, kShortSide};
    }
    const Engine& e = Engine::current();
    // At 1920x1080 the unit is 1.5, so the canvas is 1280x720.
    return Vector2(float(e.screenWidth()), float(e.screenHeight())) / unit();
}

std::string OverlayLook::date(std::chrono::system_clock::time_point t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// The old skin is read in the initialiser, before setSkin replaces it.
OverlayGuiScope::OverlayGuiScope() : previous_(&Gui::skin()) {
    Gui::setSkin(&OverlayLook::skin());
    const float u = OverlayLook::unit();
    Gui::setMatrix(glm::scale(Matrix4(1), Vector3(u, u, 1)));
}

// Gives back the skin alone; the matrix stays as the constructor set it. Nested scopes unwind
// correctly because each holds the skin it found.
OverlayGuiScope::~OverlayGuiScope() {
    Gui::setSkin(previous_);
}

}  // namespace engine
