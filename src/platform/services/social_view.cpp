#include "platform/services/social_view.h"

#include <algorithm>

#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/gui/gui.h"
#include "platform/services/overlay_look.h"

namespace engine {

namespace {

constexpr float kMargin = 30;
constexpr float kRowHeightMax = 58;

}  // namespace

void SocialViewOverlay::onCreate() {
    localSocial().setOpenView(view_);
    if (view_ == SocialView::Leaderboard) {
        readLeaderboard();
    } else {
        readAchievements();
    }
}

void SocialViewOverlay::readLeaderboard() {
    const LeaderboardInfo& board = localSocial().shownLeaderboard();
    title_ = "Leaderboard";
    subtitle_ = board.name;
    empty_ = "No runs yet";
    int rank = 0;
    for (const ScoreEntry& run : localSocial().bestRuns(board.id)) {
        const std::string score =
            board.formatScore ? board.formatScore(run.score) : std::to_string(run.score);
        rows_.push_back({std::to_string(++rank) + ".  " + score, "", OverlayLook::date(run.date)});
    }
}

void SocialViewOverlay::readAchievements() {
    const std::vector<AchievementState> states = localSocial().achievements();
    const auto unlocked = std::count_if(states.begin(), states.end(),
                                        [](const AchievementState& a) { return a.unlocked; });
    title_ = "Achievements";
    subtitle_ = std::to_string(unlocked) + " of " + std::to_string(states.size()) + " unlocked";
    empty_ = "No achievements";
    for (const AchievementState& a : states) {
        rows_.push_back({a.info.name, a.info.description,
                         a.unlocked ? "Unlocked " + OverlayLook::date(*a.unlocked) : "Locked",
                         !a.unlocked});
    }
}

void SocialViewOverlay::onFrame() {
    if (Input::keyDown(Key::Escape)) {
        close();
    }
}

void SocialViewOverlay::close() {
    if (!closing_) {
        closing_ = true;
        object().destroy();
    }
}

void SocialViewOverlay::onGui() {
    if (closing_) {
        return;
    }
    const OverlayGuiScope scope;
    const Vector2 canvas = OverlayLook::size();
    if (Gui::button({0, 0, canvas.x, canvas.y}, "", "backdrop")) {
        close();
        return;
    }
    const float width = std::min(canvas.x - 2 * kMargin, 900.0f);
    const Rect panel{(canvas.x - width) / 2, kMargin, width, canvas.y - 2 * kMargin};
    Gui::box(panel, "", "panel");
    const Rect title{panel.x, panel.y + 16, panel.width, 66};
    Gui::label(title, title_, "title_shadow");
    Gui::label(title, title_, "title");
    Gui::label({panel.x, panel.y + 84, panel.width, 36}, subtitle_, "subtitle");
    const float hintTop = panel.y + panel.height - 52;
    drawRows(panel, panel.y + 134, hintTop);
    Gui::label({panel.x, hintTop, panel.width, 36}, "Back or click to close", "hint");
}

void SocialViewOverlay::drawRows(Rect panel, float top, float bottom) const {
    const float left = panel.x + 40;
    const float width = panel.width - 80;
    if (rows_.empty()) {
        Gui::label({left, top, width, bottom - top}, empty_, "empty");
        return;
    }
    const float height = std::min(kRowHeightMax, (bottom - top) / float(rows_.size()));
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        const float y = top + height * float(i);
        if (row.detail.empty()) {
            Gui::label({left, y, width * 0.6f, height}, row.title, "row");
        } else {
            Gui::label({left, y, width * 0.6f, height * 0.58f}, row.title, "row");
            Gui::label({left, y + height * 0.56f, width * 0.6f, height * 0.42f}, row.detail,
                       "row_detail");
        }
        Gui::label({left + width * 0.6f, y, width * 0.4f, height}, row.right,
                   row.dim ? "row_locked" : "row_right");
    }
}

void SocialViewOverlay::onDestroy() {
    if (localSocial().openView() == view_) {
        localSocial().setOpenView(SocialView::None);
    }
}

}  // namespace engine
