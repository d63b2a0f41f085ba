#pragma once
// The social service on a leaderboard server (zembra-server): a player registered on first use
// (under the name chosen in the leaderboard view, kept as the stored setting "online_name", as
// soon as it is chosen; otherwise as a walker when his first run goes out; renamed when it
// changes),
// each run posted with its replay for the server to check, and the server's leaderboard and
// achievements shown in the service's views.
//
// Posting never blocks the game: requests go out through an HttpClient (a worker thread on the
// desktop, the page's fetch() in the browser), and their answers are handed to the main thread. A
// run waits in an outbox table of the settings database until the server has taken it (or refused
// it for good); it is sent again at the next start, and whenever the server answers again after a
// failure. Each run carries an idempotency key of its own, so a run sent twice (an answer lost on
// the way) is still one run on the server.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/services/http_client.h"
#include "platform/services/social_service.h"
#include "platform/services/social_view.h"

namespace engine {

class Engine;

// What a run's post carries: the game's build, the run's replay and the distance it walked.
struct RunEvidence {
    std::string build;
    std::string replay;
    double distance = 0;
};

class OnlineSocial : public SocialService {
public:
    using EvidenceSource = std::function<std::optional<RunEvidence>()>;

    // Uses the engine's post() to hand answers to its main thread.
    OnlineSocial(Engine& engine, std::string serverUrl, EvidenceSource evidence);
    // Gives posts in flight and the outbox a few seconds to reach the server.
    ~OnlineSocial() override;
    OnlineSocial(const OnlineSocial&) = delete;
    OnlineSocial& operator=(const OnlineSocial&) = delete;

    bool isSignedIn() const override;
    void reportScore(int64_t score, const std::string& leaderboardId,
                     std::function<void(bool)> done) override;
    // The server unlocks achievements from the runs it has checked; nothing is sent.
    void reportAchievement(const std::string& id, double progress,
                           std::function<void(bool)> done) override;
    void showLeaderboard() override;
    void showAchievements() override;
    SocialView openView() const override;

    // The name the player chose: kept as "online_name" and taken on the server.
    void changeName(const std::string& name);

    // Runs waiting in the outbox for this server.
    int waitingRuns() const;
    // Waits (on the main thread) until nothing is in flight, or the time is up.
    void settle(std::chrono::milliseconds timeout);

private:
    struct Job {
        std::string method;
        std::string path;
        std::string body;
        std::vector<std::string> headers;
        std::function<void(const HttpAnswer&)> answered;  // on the main thread
    };

    Engine& engine_;
    std::string url_;
    EvidenceSource evidence_;

    // Main thread only.
    std::optional<int64_t> playerId_;
    std::string token_;
    std::string name_;  // as the server has it
    bool registering_ = false;
    std::string nameNote_;  // why the last name chosen was not taken
    bool inFlight_ = false;
    std::chrono::milliseconds retry_{5000};
    // The achievements the server last said are unlocked; none known before its first answer
    // in this process (a new player has none).
    std::optional<std::set<std::string>> unlocked_;
    std::map<std::string, std::function<void(bool)>> handlers_;  // by run key
    SocialViewContent leaderboard_;
    SocialViewContent achievements_;

    // Last, so that it stops before the state its answers reach is gone.
    HttpClient http_;

    void submit(Job job);
    void retryLater();

    void loadPlayer();
    void registerPlayer();
    // The stored setting "online_name" is the name the player chose.
    std::string chosenName() const;
    void takeChosenName();
    void rename(const std::string& name);
    void refuseName(const std::string& name, const HttpAnswer& answer);
    // The leaderboard as the server sent it, with the player's name field.
    void setLeaderboard(SocialViewContent view);
    void sendNext();
    void onRunAnswer(const std::string& key, const HttpAnswer& answer);
    void refreshViews();
    void announceNewUnlocks(const std::set<std::string>& unlocked);
};

}  // namespace engine
