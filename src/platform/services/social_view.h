#pragma once
// The local social service's own views, drawn over the game: the best runs of the leaderboard
// with their dates, or every achievement, locked or unlocked with its date. The back key or a
// click closes the view; the view stays reported open until the end of that frame, so nothing
// underneath takes the same key or click.
#include <vector>

#include "platform/core/component.h"
#include "platform/services/social_service.h"

namespace engine {

class SocialViewOverlay : public Component {
public:
    explicit SocialViewOverlay(SocialView view) : view_(view) {}

    void onCreate() override;
    void onFrame() override;
    void onDestroy() override;

    const std::vector<ScoreEntry>& runs() const { return runs_; }
    const std::vector<AchievementState>& achievementStates() const { return achievements_; }

private:
    SocialView view_;
    std::vector<ScoreEntry> runs_;
    std::vector<AchievementState> achievements_;
    bool pressed_ = false;
    bool closing_ = false;
};

}  // namespace engine
