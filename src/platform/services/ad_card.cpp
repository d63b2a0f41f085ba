/*
 * Polls the escape key each frame and draws the card in each GUI pass; both can lead to close(),
 * which queues the closed notification and destroys the card's object. Destruction, here or
 * through the ad's own destroy(), ends in onDestroy(), which frees the SDK's slot for the ad being
 * shown. Once closing_ is set, the card neither draws nor closes again.
 */
#include "platform/services/ad_card.h"

#include <algorithm>

#include "platform/core/app_identity.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/gui/gui.h"
#include "platform/services/overlay_look.h"
#include "platform/services/url_opener.h"

namespace engine {

void AdCard::onFrame() {
    if (!closing_ && Input::keyDown(Key::Escape)) {
        close();
    }
}

void AdCard::close() {
    closing_ = true;
    AdSdk::notifyClosed(ad_);
    object().destroy();
}

void AdCard::onGui() {
    if (closing_) {
        return;
    }
    const OverlayGuiScope scope;
    const Vector2 canvas = OverlayLook::size();
    const float unit = OverlayLook::unit();
    // Over the game: only the card's close button can hold the focus.
    Gui::modal();
    // Keeps the canvas-wide backdrop button from taking the focus; it is allowed again just before
    // the close button.
    Gui::setFocusable(false);
    if (Gui::button({0, 0, canvas.x, canvas.y}, "", "ad_backdrop")) {
        UrlOpener::openUrl(appIdentity().website);
        AdSdk::notifyClicked(ad_);
    }
    Gui::label({24, 24, 64, 34}, "Ad", "ad_badge");
    // A 1280-wide canvas gives a column 760 wide at 260, a 600-wide one a column 540 wide at 30.
    const float width = std::min(canvas.x - 60, 760.0f);
    const float left = (canvas.x - width) / 2;
    const float middle = canvas.y / 2;
    Gui::label({left + width / 2 - 210, middle - 300, 420, 220}, "", "ad_logo");
    const AppIdentity& app = appIdentity();
    const Rect title{left, middle - 70, width, 80};
    Gui::label(title, app.publisher, "ad_title_shadow");
    Gui::label(title, app.publisher, "ad_title");
    Gui::label({left, middle + 20, width, 44}, "More games from the makers of " + app.name,
               "ad_text");
    Gui::label({left + width / 2 - 180, middle + 100, 360, 90}, "See the games", "ad_action");

    // Drawn last, so a press on it is the close control's and not the card's.
    const Rect control = AdSdk::closeButtonRect();
    Gui::setFocusable(true);
    // The control comes in screen pixels, so it is divided by the unit: at a unit of 2, 72 pixels
    // become 36 canvas units.
    if (Gui::button(
            {control.x / unit, control.y / unit, control.width / unit, control.height / unit},
            "\u00D7", "ad_close")) {
        close();
    }
}

void AdCard::onDestroy() {
    AdSdk::cardGone(ad_.get());
}

}  // namespace engine
