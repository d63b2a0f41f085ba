#pragma once
// The local social service's own views, drawn over the game: the best runs of the leaderboard
// with their dates, or every achievement, locked or unlocked with its date. The back key or a
// click anywhere closes the view. While it is up it takes every press, so nothing underneath is
// clicked; it stays reported open until the end of the frame that closes it, so nothing
// underneath takes the same back key either.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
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
};

// Opens the view over the game unless one is open already.
void openSocialView(SocialView view, std::optional<SocialViewContent> content = std::nullopt);

class SocialViewOverlay : public Component {
public:
    using Row = SocialViewRow;

    explicit SocialViewOverlay(SocialView view,
                               std::optional<SocialViewContent> content = std::nullopt)
        : view_(view), content_(std::move(content)) {}

    void onCreate() override;
    void onFrame() override;
    void onGui() override;
    void onDestroy() override;

    const std::string& title() const { return title_; }
    const std::string& subtitle() const { return subtitle_; }
    const std::vector<Row>& rows() const { return rows_; }

private:
    SocialView view_;
    std::optional<SocialViewContent> content_;
    std::string title_;
    std::string subtitle_;
    std::string empty_;
    std::vector<Row> rows_;
    bool closing_ = false;

    void readLeaderboard();
    void readAchievements();
    void close();
    void drawRows(Rect panel, float top, float rowHeight) const;
};

}  // namespace engine
