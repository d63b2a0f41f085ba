#include "platform/services/ad_card.h"

#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/services/url_opener.h"
#include "zembra/config.h"

namespace engine {

void AdCard::onFrame() {
    if (closing_) {
        return;
    }
    if (Input::keyDown(Key::Escape)) {
        close();
        return;
    }
    const Rect closeRect = AdSdk::closeButtonRect();
    for (const InputEvent& event : Input::events()) {
        const bool onClose = closeRect.contains(event.position);
        if (event.type == InputEvent::Type::PointerDown) {
            pressedOnClose_ = onClose;
            pressedOnCard_ = !onClose;
        } else if (event.type == InputEvent::Type::PointerUp) {
            const bool closeClicked = pressedOnClose_ && onClose;
            const bool cardClicked = pressedOnCard_ && !onClose;
            pressedOnClose_ = pressedOnCard_ = false;
            if (closeClicked) {
                close();
                return;
            }
            if (cardClicked) {
                UrlOpener::openUrl(config::kWebsite);
                AdSdk::notifyClicked(ad_);
            }
        }
    }
}

void AdCard::close() {
    closing_ = true;
    AdSdk::notifyClosed(ad_);
    object().destroy();
}

void AdCard::onDestroy() {
    AdSdk::cardGone(ad_.get());
}

}  // namespace engine
