#pragma once
// The server's data: players, verified runs, each player's best run and the achievements the
// runs unlocked. Everything that decides a rank is in the database, so any number of server
// processes may share one.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/sql.h"

namespace server {

struct NewRun {
    int64_t player = 0;
    std::optional<std::string> key;  // the client's idempotency key
    std::string build;
    std::string level;
    double distance = 0;
    double balancingTime = 0;
    std::string replay;
    std::vector<std::string> unlocked;
};

struct StoredRun {
    int64_t id = 0;
    double distance = 0;
    bool existed = false;  // the key was seen before: nothing was added
};

struct LeaderboardEntry {
    int64_t rank = 0;
    int64_t player = 0;
    std::string name;
    double distance = 0;
    int64_t run = 0;
};

struct PlayerRecord {
    int64_t id = 0;
    std::string name;
    std::string tokenHash;
};

class Store {
public:
    // Opens `connections` connections to the database of `url` and brings its schema up to date.
    Store(const std::string& url, int connections);

    // Null when the name is taken.
    std::optional<int64_t> addPlayer(const std::string& name, const std::string& tokenHash,
                                     int64_t nowMs);
    std::optional<PlayerRecord> player(int64_t id);
    // False when the name is taken.
    bool renamePlayer(int64_t id, const std::string& name);

    // Counts a post of the player in a window of `windowMs`; false once more than `limit` fall
    // into the current window.
    bool admitPost(int64_t player, int limit, int64_t windowMs, int64_t nowMs);

    std::optional<StoredRun> runByKey(int64_t player, const std::string& key);
    // One transaction: the run, the player's best when it is better, the new unlocks.
    StoredRun addRun(const NewRun& run, int64_t nowMs);
    // The place a distance walked by this run holds among the players' bests.
    int64_t rankOfRun(int64_t run);

    std::vector<LeaderboardEntry> leaderboard(int64_t offset, int64_t limit);
    std::optional<int64_t> rankOfPlayer(int64_t player);
    std::optional<std::string> replay(int64_t run);

    // Codes unlocked by the player, with the time of the unlock.
    std::map<std::string, int64_t> unlocks(int64_t player);
    double bestDistance(int64_t player, const std::string& level);
    double bestBalancing(int64_t player, double minDistance);

private:
    std::string url_;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
    std::mutex mutex_;
    std::condition_variable returned_;

    // Runs work on a connection of the pool.
    template <class F>
    auto with(F&& work) -> decltype(work(std::declval<SqlConnection&>()));
    void migrate(SqlConnection& db);
};

}  // namespace server
