/*
 * Draws one modal panel over the game, a leaderboard, an achievements list or content handed in by
 * a service, and lets the player edit a name in it. openSocialView creates the overlay object;
 * onCreate fills the title, rows and name that onGui later draws, either from localSocial() or
 * from the given content. onFrame handles the keys, sending them to edit while draft_ holds a name
 * being typed. The open view is recorded in localSocial(), set by onCreate and cleared by
 * onDestroy, and that record is what keeps a second view from opening.
 */
#include "platform/services/social_view.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/gui/gui.h"
#include "platform/gui/utf8.h"
#include "platform/services/overlay_look.h"

namespace engine {

namespace {

constexpr float kMargin = 30;
constexpr float kRowHeightMax = 58;
constexpr float kPanelWidthMax = 900;
constexpr float kHeaderHeight = 134;
constexpr float kFooterHeight = 56;
constexpr float kNameHeight = 50;

// Counts code points, not bytes, so a name of accented letters gets the same room as a plain one;
// nextCodepoint moves `at` forward.
size_t characterCount(std::string_view text) {
    size_t count = 0;
    for (size_t at = 0; at < text.size(); ++count) {
        nextCodepoint(text, at);
    }
    return count;
}

// Adds typed characters while the name has room; control characters and broken bytes are not
// part of a name.
void appendTyped(std::string& name, std::string_view typed, size_t limit) {
    size_t count = characterCount(name);
    for (size_t at = 0; at < typed.size() && count < limit;) {
        const size_t from = at;
        const char32_t c = nextCodepoint(typed, at);
        if (c >= 0x20 && c != 0x7F && c != kReplacementCharacter) {
            // The original bytes are copied rather than encoded again. Skipped characters do not
            // count towards the limit.
            name.append(typed.substr(from, at - from));
            ++count;
        }
    }
}

// Drops the last character, all of its bytes.
void dropLast(std::string& name) {
    // UTF-8 continuation bytes look like 10xxxxxx. For "é" (C3 A9) the loop removes A9 and the pop
    // below removes C3; a plain letter skips the loop.
    while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) {
        name.pop_back();
    }
    if (!name.empty()) {
        name.pop_back();
    }
}

// A text with an optional smaller one under it.
void drawCell(Rect cell, const std::string& text, const std::string& detail, std::string_view style,
              std::string_view detailStyle) {
    if (detail.empty()) {
        Gui::label(cell, text, style);
        return;
    }
    // In a row 58 high the text takes the top 33.6 and the detail starts at 32.5, so the two boxes
    // overlap slightly.
    Gui::label({cell.x, cell.y, cell.width, cell.height * 0.58f}, text, style);
    Gui::label({cell.x, cell.y + cell.height * 0.56f, cell.width, cell.height * 0.42f}, detail,
               detailStyle);
}

}  // namespace

void openSocialView(SocialView view, std::optional<SocialViewContent> content) {
    if (localSocial().openView() != SocialView::None || !Engine::exists()) {
        return;
    }
    Object& overlay = Engine::current().createObject("SocialView");
    overlay.keepAcrossScenes();
    overlay.addComponent<SocialViewOverlay>(view, std::move(content));
}

// Content for a view other than the open one is dropped, not kept for later. The object is found
// by the name openSocialView gave it.
void updateSocialView(SocialView view, const SocialViewContent& content) {
    if (!Engine::exists() || localSocial().openView() != view) {
        return;
    }
    if (Object* overlay = Engine::current().find("SocialView")) {
        if (auto* shown = overlay->getComponent<SocialViewOverlay>()) {
            shown->show(content);
        }
    }
}

void SocialViewOverlay::onCreate() {
    localSocial().setOpenView(view_);
    if (content_) {
        show(*content_);
    } else if (view_ == SocialView::Leaderboard) {
        readLeaderboard();
    } else {
        readAchievements();
    }
}

// Leaves draft_ alone, so typing goes on across an update. onCreate passes *content_ itself, in
// which case the first assignment changes nothing.
void SocialViewOverlay::show(const SocialViewContent& content) {
    content_ = content;
    title_ = content.title;
    subtitle_ = content.subtitle;
    empty_ = content.empty;
    rows_ = content.rows;
    name_ = content.playerName;
    nameNote_ = content.nameNote;
}

// Appends to rows_ without clearing it, which relies on onCreate being the only caller. An empty
// board id lists the scores of all leaderboards.
void SocialViewOverlay::readLeaderboard() {
    const LeaderboardInfo& board = localSocial().shownLeaderboard();
    title_ = "Leaderboard";
    subtitle_ = board.name;
    empty_ = "No runs yet";
    int rank = 0;
    for (const ScoreEntry& run : localSocial().bestRuns(board.id)) {
        const std::string score =
            board.formatScore ? board.formatScore(run.score) : std::to_string(run.score);
        // Equal scores still get different ranks, in the order bestRuns returns them.
        rows_.push_back(
            {std::to_string(++rank) + ".  " + score, "", OverlayLook::date(run.date), ""});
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
        rows_.push_back({a.info.name, a.info.description, a.unlocked ? "Unlocked" : "Locked",
                         a.unlocked ? OverlayLook::date(*a.unlocked) : "", !a.unlocked});
    }
}

void SocialViewOverlay::onFrame() {
    for (const InputEvent& event : Input::events()) {
        // Tested anew for each event: when Return opens the field, text later in the same frame
        // already goes into the draft, and Escape then closes the field instead of the view.
        if (draft_) {
            edit(event);
        } else if (event.type == InputEvent::Type::KeyDown && event.key == Key::Escape) {
            close();
        } else if (event.type == InputEvent::Type::KeyDown && event.key == Key::Return && name_) {
            openField();
        }
    }
}

void SocialViewOverlay::edit(const InputEvent& event) {
    if (event.type == InputEvent::Type::Text) {
        appendTyped(*draft_, event.text, kNameLength);
        return;
    }
    if (event.type != InputEvent::Type::KeyDown) {
        return;
    }
    if (event.key == Key::Backspace) {
        dropLast(*draft_);
    } else if (event.key == Key::Escape) {
        closeField();
    } else if (event.key == Key::Return) {
        // Only spaces is no name; the old one stays.
        if (draft_->find_first_not_of(' ') != std::string::npos && draft_ != name_) {
            // The name and note are set before the service is called, so a refusal it shows from
            // inside rename, with the old name and a new note, is not overwritten here.
            name_ = *draft_;
            nameNote_.clear();
            // A copy: the service may hand the view new content from inside the call.
            if (const auto rename = content_ ? content_->rename : nullptr) {
                rename(*name_);
            }
        }
        closeField();
    }
}

void SocialViewOverlay::openField() {
    // The draft starts as the current name. One already longer than kNameLength is kept whole, but
    // takes no more characters until enough are deleted.
    draft_ = *name_;
    Engine::current().setTyping(true);
}

// The only place that drops the draft, so typing mode ends with it whether the name was taken,
// cancelled or the view destroyed.
void SocialViewOverlay::closeField() {
    draft_.reset();
    Engine::current().setTyping(false);
}

void SocialViewOverlay::close() {
    // Several events in one frame may ask to close; the object is destroyed once. openView() keeps
    // naming this view until onDestroy runs.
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
    // Over the game: its controls lose the focus, and Return does not press them; the view
    // closes with the back key or a click.
    Gui::modal();
    Gui::setFocusable(false);
    // The backdrop covers the whole canvas, so a click on the panel or its rows closes the view
    // too. Doing so while a name is being typed discards the draft.
    if (Gui::button({0, 0, canvas.x, canvas.y}, "", "backdrop")) {
        close();
        return;
    }
    // The panel fits its rows, up to the whole screen; rows shrink when they must.
    const float room =
        canvas.y - 2 * kMargin - kHeaderHeight - (name_ ? kNameHeight : 0) - kFooterHeight;
    // At least one line, which avoids dividing by zero and leaves a row for the empty text.
    const float lines = float(std::max<size_t>(rows_.size(), 1));
    // On a canvas 720 high without a name, room is 720 - 60 - 134 - 56 = 470. Ten rows get 47 each
    // and the panel is 660 high; three rows stay at 58 and it is 364.
    const float rowHeight = std::min(kRowHeightMax, room / lines);
    const float width = std::min(canvas.x - 2 * kMargin, kPanelWidthMax);
    const float nameHeight = name_ ? kNameHeight : 0;
    const float height = kHeaderHeight + nameHeight + rowHeight * lines + kFooterHeight;
    const Rect panel{(canvas.x - width) / 2, (canvas.y - height) / 2, width, height};
    Gui::box(panel, "", "panel");
    const Rect title{panel.x, panel.y + 16, panel.width, 66};
    // The same text twice: the shadow has to come first to lie beneath the title.
    Gui::label(title, title_, "title_shadow");
    Gui::label(title, title_, "title");
    Gui::label({panel.x, panel.y + 84, panel.width, 36}, subtitle_, "subtitle");
    if (name_) {
        drawName({panel.x + 40, panel.y + kHeaderHeight, panel.width - 80, kNameHeight - 8});
    }
    drawRows(panel, panel.y + kHeaderHeight + nameHeight, rowHeight);
    Gui::label({panel.x, panel.y + panel.height - kFooterHeight, panel.width, 40},
               draft_ ? "Return to keep, Back to cancel" : "Back or click to close", "hint");
}

// Needs name_ to hold a value, even an empty one; onGui checks that before calling.
void SocialViewOverlay::drawName(Rect field) {
    // Open, the field is still a button, so a click on it does not fall through to the backdrop.
    if (draft_) {
        Gui::button(field, *draft_ + "|", "name_editing");
        return;
    }
    const std::string shown = name_->empty() ? "Choose your name" : "Your name: " + *name_;
    // A note from the service takes the place of the usual hint until a new name is taken or new
    // content arrives.
    const std::string hint = !nameNote_.empty() ? nameNote_
                             : name_->empty()   ? "click or Return"
                                                : "click or Return to change";
    if (Gui::button(field, shown + "   (" + hint + ")", "name_field")) {
        openField();
    }
}

void SocialViewOverlay::drawRows(Rect panel, float top, float rowHeight) const {
    const float left = panel.x + 40;
    const float width = panel.width - 80;
    if (rows_.empty()) {
        Gui::label({left, top, width, rowHeight}, empty_, "empty");
        return;
    }
    // On the widest panel, 900, the rows have 820: about 541 for the left cell and 279 for the
    // right.
    const float split = width * 0.66f;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        const float y = top + rowHeight * float(i);
        const Rect leftSide{left, y, split, rowHeight};
        const Rect rightSide{left + split, y, width - split, rowHeight};
        drawCell(leftSide, row.title, row.detail, "row", "row_detail");
        drawCell(rightSide, row.right, row.rightDetail, row.dim ? "row_locked" : "row_right",
                 "row_right_detail");
    }
}

void SocialViewOverlay::onDestroy() {
    // A view can go while its field is open; without this the engine would stay in typing mode.
    if (draft_) {
        closeField();
    }
    // Clears the record only if it still names this view.
    if (localSocial().openView() == view_) {
        localSocial().setOpenView(SocialView::None);
    }
}

}  // namespace engine
