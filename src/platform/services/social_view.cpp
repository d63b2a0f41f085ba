#include "platform/services/social_view.h"

#include "platform/core/input.h"
#include "platform/core/object.h"

namespace engine {

void SocialViewOverlay::onCreate() {
    LocalSocial& local = localSocial();
    local.setOpenView(view_);
    if (view_ == SocialView::Leaderboard) {
        runs_ = local.bestRuns(local.shownLeaderboard());
    } else {
        achievements_ = local.achievements();
    }
}

void SocialViewOverlay::onFrame() {
    if (closing_) {
        return;
    }
    bool close = Input::keyDown(Key::Escape);
    for (const InputEvent& event : Input::events()) {
        if (event.type == InputEvent::Type::PointerDown) {
            pressed_ = true;
        } else if (event.type == InputEvent::Type::PointerUp && pressed_) {
            close = true;
        }
    }
    if (close) {
        closing_ = true;
        object().destroy();
    }
}

void SocialViewOverlay::onDestroy() {
    if (localSocial().openView() == view_) {
        localSocial().setOpenView(SocialView::None);
    }
}

}  // namespace engine
