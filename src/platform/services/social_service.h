#pragma once
// The platform's social service: the local player's signed-in state, leaderboard scores,
// achievement progress and the service's own leaderboard and achievements views.
//
// LocalSocial is the desktop counterpart: a local profile, signed in unless signed out, that
// keeps scores and unlocks in tables of the settings database. Completion handlers always run
// on the main thread at the start of the next frame, as a remote service's would.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class SocialView { None, Leaderboard, Achievements };

// One achievement as the game names it; the engine knows no achievements of its own.
struct AchievementInfo {
    std::string id;
    std::string name;
    std::string description;
};

// The leaderboard as the game names it, and how its scores read.
struct LeaderboardInfo {
    std::string id;
    std::string name;
    std::function<std::string(int64_t score)> formatScore;
};

struct ScoreEntry {
    int64_t score = 0;
    std::chrono::system_clock::time_point date;
};

struct AchievementState {
    AchievementInfo info;
    double progress = 0;
    std::optional<std::chrono::system_clock::time_point> unlocked;
};

class SocialService {
public:
    virtual ~SocialService() = default;

    virtual bool isSignedIn() const = 0;
    // `done` receives true when the service has taken the score.
    virtual void reportScore(int64_t score, const std::string& leaderboardId,
                             std::function<void(bool)> done) = 0;
    // Progress in percent; 100 unlocks.
    virtual void reportAchievement(const std::string& id, double progress,
                                   std::function<void(bool)> done) = 0;
    virtual void showLeaderboard() = 0;
    virtual void showAchievements() = 0;
    virtual SocialView openView() const = 0;
    bool isViewOpen() const { return openView() != SocialView::None; }
};

class LocalSocial : public SocialService {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr int kBestRunsShown = 10;
    // Besides its best runs, a leaderboard keeps this many of its latest scores.
    static constexpr int kRecentScoresKept = 50;

    bool isSignedIn() const override;
    void reportScore(int64_t score, const std::string& leaderboardId,
                     std::function<void(bool)> done) override;
    void reportAchievement(const std::string& id, double progress,
                           std::function<void(bool)> done) override;
    void showLeaderboard() override;
    void showAchievements() override;
    SocialView openView() const override;

    // The command line's --signed-out; the stored setting "social_signed_out" = 1 also signs out.
    void setSignedOutOverride(bool signedOut) { signedOutOverride_ = signedOut; }
    // The achievements the views list, in the game's order.
    void setAchievementCatalogue(std::vector<AchievementInfo> catalogue);
    const std::vector<AchievementInfo>& achievementCatalogue() const { return catalogue_; }
    // The catalogue's entry, or one named by its id.
    AchievementInfo infoOf(const std::string& id) const;
    // The leaderboard the leaderboard view shows; all scores while none is named.
    void setShownLeaderboard(LeaderboardInfo leaderboard) {
        shownLeaderboard_ = std::move(leaderboard);
    }
    const LeaderboardInfo& shownLeaderboard() const { return shownLeaderboard_; }

    // Best scores of a leaderboard (of all when the id is empty), highest first, earlier runs
    // first among equal scores.
    std::vector<ScoreEntry> bestRuns(const std::string& leaderboardId,
                                     int limit = kBestRunsShown) const;
    // Every catalogue achievement with its stored state, then any stored one the catalogue
    // does not name.
    std::vector<AchievementState> achievements() const;

    // The dates written with new scores and unlocks (tests fix them).
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // The view currently drawn over the game, kept by the view itself.
    void setOpenView(SocialView view) { view_ = view; }

    // Back to process start (tests).
    void reset();

private:
    bool signedOutOverride_ = false;
    std::vector<AchievementInfo> catalogue_;
    LeaderboardInfo shownLeaderboard_;
    Clock clock_;
    SocialView view_ = SocialView::None;

    std::chrono::system_clock::time_point now() const;
    void openViewObject(SocialView view);
};

// The process's social service: the local one unless another has been installed.
SocialService& social();
LocalSocial& localSocial();
// Installs another implementation (a platform port, or a test double); null restores the local.
void useSocialService(SocialService* service);

// The service announces an unlock as a phone's service does: the listener hears, on the main
// thread at the start of the next frame, each achievement that a report unlocks for the first
// time, named as the catalogue names it. One listener for the process; an empty one removes it.
using AchievementUnlockedListener = std::function<void(const AchievementInfo&)>;
void setAchievementUnlockedListener(AchievementUnlockedListener listener);
// What a service calls for each first unlock: the local one as it stores it, an online one when
// its server reports it.
void announceAchievementUnlocked(AchievementInfo info);

}  // namespace engine
