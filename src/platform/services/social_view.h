#pragma once
// The local social service's own views, drawn over the game: the best runs of the leaderboard
// with their dates, or every achievement, locked or unlocked with its date. The back key or a
// click anywhere closes the view. While it is up it takes every press, so nothing underneath is
// clicked; it stays reported open until the end of the frame that closes it, so nothing
// underneath takes the same back key either. A view that carries the player's name shows it as
// a field: a click opens it for typing, and while it is open the back key only closes the field.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/input.h"
#include "platform/core/math.h"
#include "platform/services/social_service.h"

namespace engine {

// One line of the view: a title and a text on the right, each with an optional detail under it.
struct SocialViewRow {
    std::string title;
    std::string detail;
    std::string right;
    std::string rightDetail;
    bool dim = false;
};

// What a view shows when its service hands it over (an online one); the local service's views
// read its tables.
struct SocialViewContent {
    std::string title;
    std::string subtitle;
    std::string empty;
    std::vector<SocialViewRow> rows;
    // The player's name, shown with a field to change it in place (empty: none chosen yet);
    // rename takes a new one; nameNote says why the last one was not taken.
    std::optional<std::string> playerName{};
    std::function<void(const std::string&)> rename{};
    std::string nameNote{};
};

// Opens the view over the game unless one is open already.
void openSocialView(SocialView view, std::optional<SocialViewContent> content = std::nullopt);
// The service's new content for the view, shown at once if that view is open; a name being
// typed stays as it is.
void updateSocialView(SocialView view, const SocialViewContent& content);

class SocialViewOverlay : public Component {
public:
    using Row = SocialViewRow;

    explicit SocialViewOverlay(SocialView view,
                               std::optional<SocialViewContent> content = std::nullopt)
        : view_(view), content_(std::move(content)) {}

    void onCreate() override;
    // Shows a service's content in place of what the view had.
    void show(const SocialViewContent& content);
    void onFrame() override;
    void onGui() override;
    void onDestroy() override;

    const std::string& title() const { return title_; }
    const std::string& subtitle() const { return subtitle_; }
    const std::vector<Row>& rows() const { return rows_; }
    // The name as it shows, and the text being typed while the field is open.
    const std::optional<std::string>& playerName() const { return name_; }
    const std::optional<std::string>& draft() const { return draft_; }
    const std::string& nameNote() const { return nameNote_; }

    // A name has 1 to kNameLength characters.
    static constexpr size_t kNameLength = 24;

private:
    SocialView view_;
    std::optional<SocialViewContent> content_;
    std::string title_;
    std::string subtitle_;
    std::string empty_;
    std::vector<Row> rows_;
    std::optional<std::string> name_;
    std::optional<std::string> draft_;
    std::string nameNote_;
    bool closing_ = false;

    void readLeaderboard();
    void readAchievements();
    void close();
    // While the field is open the engine takes the keys that type characters as text only.
    void openField();
    void closeField();
    // Typing in the open name field: characters, Backspace, Return to take it, Escape to drop it.
    void edit(const InputEvent& event);
    void drawName(Rect field);
    void drawRows(Rect panel, float top, float rowHeight) const;
};

}  // namespace engine
