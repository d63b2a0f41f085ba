/*
 * Keeps players, runs, each player's best run and unlocked achievements in SQL, and computes ranks
 * from the bests. The public methods borrow a connection through with, which blocks until one is
 * idle and gives it back afterwards; the idle list is the state shared between threads, guarded by
 * a mutex. Writes of several statements run inside a WriteTransaction, which rolls back unless
 * committed. The constructor brings the schema up to date before any method can run.
 */
#include "server/store.h"

#include <cstdio>
#include <string_view>

namespace server {

namespace {

// NULL reads as 0.
int64_t asInt(const std::optional<std::string>& v) {
    return v ? std::stoll(*v) : 0;
}

// NULL reads as 0, which bestDistance and bestBalancing need: MAX over no rows gives one row
// holding NULL.
double asDouble(const std::optional<std::string>& v) {
    return v ? std::stod(*v) : 0.0;
}

// Each step brings the schema from its number minus one to its number; {id} is the dialect's
// generated key.
const std::vector<std::vector<std::string_view>> kMigrations = {
    {
        "CREATE TABLE players (id {id}, name TEXT NOT NULL UNIQUE, token_hash TEXT NOT NULL, "
        "created_ms BIGINT NOT NULL, window_start_ms BIGINT NOT NULL DEFAULT 0, "
        "window_count INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE runs (id {id}, player_id BIGINT NOT NULL REFERENCES players(id), "
        "idem_key TEXT, build TEXT NOT NULL, level TEXT NOT NULL, "
        "distance DOUBLE PRECISION NOT NULL, balancing DOUBLE PRECISION NOT NULL, "
        "replay TEXT NOT NULL, created_ms BIGINT NOT NULL, UNIQUE (player_id, idem_key))",
        "CREATE INDEX runs_player_distance ON runs (player_id, distance)",
        "CREATE TABLE bests (player_id BIGINT PRIMARY KEY REFERENCES players(id), "
        "run_id BIGINT NOT NULL REFERENCES runs(id), distance DOUBLE PRECISION NOT NULL, "
        "walked_ms BIGINT NOT NULL)",
        "CREATE INDEX bests_rank ON bests (distance DESC, walked_ms, run_id)",
        "CREATE TABLE unlocks (player_id BIGINT NOT NULL REFERENCES players(id), "
        "code TEXT NOT NULL, run_id BIGINT NOT NULL REFERENCES runs(id), "
        "unlocked_ms BIGINT NOT NULL, PRIMARY KEY (player_id, code))",
    },
};

std::string withDialect(std::string_view sql, const SqlConnection& db) {
    std::string out(sql);
    const std::string id = db.idColumn();
    // Ends because neither dialect's key type contains {id} itself. On PostgreSQL "(id {id}, name"
    // becomes "(id BIGSERIAL PRIMARY KEY, name".
    for (size_t at = out.find("{id}"); at != std::string::npos; at = out.find("{id}")) {
        out.replace(at, 4, id);
    }
    return out;
}

// Ahead of a best: a greater distance, or the same walked earlier (then the lower run id).
constexpr const char* kAhead =
    "SELECT COUNT(*) FROM bests b WHERE b.distance > ? OR (b.distance = ? AND "
    "(b.walked_ms < ? OR (b.walked_ms = ? AND b.run_id < ?)))";

// Rolls back a write transaction that did not commit.
class WriteTransaction {
public:
    // If beginWrite throws, the object was never built and its destructor does not run, so nothing
    // is rolled back that was not begun.
    explicit WriteTransaction(SqlConnection& db) : db_(db) { db_.beginWrite(); }
    ~WriteTransaction() {
        if (!done_) {
            // The destructor often runs while another exception is on its way; one more leaving it
            // would end the process.
            try {
                db_.rollback();
            } catch (const SqlError&) {
            }
        }
    }
    void commit() {
        db_.commit();
        // Set only after the commit returned, so that a commit that throws is still followed by a
        // rollback.
        done_ = true;
    }

private:
    SqlConnection& db_;
    bool done_ = false;
};

}  // namespace

Store::Store(const std::string& url, int connections) : url_(url) {
    // SQLite takes one writer at a time and makes the others sleep and retry: one connection
    // shared in turn serves it better than several contending.
    const int count = url.rfind("sqlite:", 0) == 0 ? 1 : std::max(1, connections);
    // The connections are opened up front, so a wrong URL or an unreachable database stops the
    // start instead of the first request. There is at least one, since with would otherwise wait
    // forever.
    for (int i = 0; i < count; ++i) {
        idle_.push_back(connect(url));
    }
    migrate(*idle_.front());
}

// Lends an idle connection to work and returns its result. Work must not call another Store
// method: the inner call would wait for a second connection, and with SQLite there is only the one
// its caller holds.
template <class F>
auto Store::with(F&& work) -> decltype(work(std::declval<SqlConnection&>())) {
    std::unique_ptr<SqlConnection> db;
    {
        // The mutex covers only the taking; it is free again while the statements run, so other
        // threads can use the other connections.
        std::unique_lock lock(mutex_);
        returned_.wait(lock, [this] { return !idle_.empty(); });
        db = std::move(idle_.back());
        idle_.pop_back();
    }
    // Gives the connection back whether work returns or throws. It refers to the db variable
    // rather than to the connection, so one replaced below goes back in place of the broken one.
    // It must be declared after db, to be destroyed first.
    struct Return {
        Store& store;
        std::unique_ptr<SqlConnection>& db;
        ~Return() {
            std::lock_guard lock(store.mutex_);
            store.idle_.push_back(std::move(db));
            store.returned_.notify_one();
        }
    } giveBack{*this, db};
    try {
        return work(*db);
    } catch (const SqlError&) {
        // A connection the database dropped is opened anew for the requests after this one.
        if (db->broken()) {
            try {
                // If connecting fails, db still holds the old connection, which goes back to the
                // list; the next request to fail on it tries again.
                db = connect(url_);
            } catch (const SqlError& e) {
                std::fprintf(stderr, "zembra-server: %s\n", e.what());
            }
        }
        // The failed work is not repeated, even with a new connection: the caller gets the error.
        throw;
    }
}

// The steps and the new version number commit together, so a failure midway leaves the schema as
// it was. The lock is taken before the version is read: of two servers starting at once, the
// second waits, then reads the finished version and has no step to run.
void Store::migrate(SqlConnection& db) {
    WriteTransaction tx(db);
    db.lockSchema();
    db.run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)", {});
    auto rows = db.run("SELECT version FROM schema_version", {});
    // A new database gets its single row here, since the UPDATE at the end changes a row but adds
    // none.
    if (rows.empty()) {
        db.run("INSERT INTO schema_version (version) VALUES (0)", {});
    }
    const int64_t current = rows.empty() ? 0 : asInt(rows[0][0]);
    // The stored version is also the index of the next step: at version 0 the first step runs, and
    // at version 1, with one step in the list, none does.
    for (size_t step = static_cast<size_t>(current); step < kMigrations.size(); ++step) {
        for (const std::string_view sql : kMigrations[step]) {
            db.run(withDialect(sql, db), {});
        }
    }
    db.run("UPDATE schema_version SET version = ?", {static_cast<int64_t>(kMigrations.size())});
    tx.commit();
}

// The UNIQUE name decides, in one statement: two players asking for the same name at once cannot
// both get it. A taken name returns no row and so nullopt.
std::optional<int64_t> Store::addPlayer(const std::string& name, const std::string& tokenHash,
                                        int64_t nowMs) {
    return with([&](SqlConnection& db) -> std::optional<int64_t> {
        const auto rows = db.run(
            "INSERT INTO players (name, token_hash, created_ms) VALUES (?, ?, ?) "
            "ON CONFLICT (name) DO NOTHING RETURNING id",
            {name, tokenHash, nowMs});
        if (rows.empty()) {
            return std::nullopt;
        }
        return asInt(rows[0][0]);
    });
}

std::optional<PlayerRecord> Store::player(int64_t id) {
    return with([&](SqlConnection& db) -> std::optional<PlayerRecord> {
        const auto rows = db.run("SELECT id, name, token_hash FROM players WHERE id = ?", {id});
        if (rows.empty()) {
            return std::nullopt;
        }
        // Both texts are NOT NULL columns, so they can be dereferenced without a test.
        return PlayerRecord{asInt(rows[0][0]), *rows[0][1], *rows[0][2]};
    });
}

bool Store::renamePlayer(int64_t id, const std::string& name) {
    return with([&](SqlConnection& db) {
        WriteTransaction tx(db);
        // The player's own row is left out, so taking the name one already has succeeds.
        const auto taken = db.run("SELECT id FROM players WHERE name = ? AND id <> ?", {name, id});
        if (!taken.empty()) {
            // Leaving without commit makes the WriteTransaction roll back and frees the write
            // lock.
            return false;
        }
        db.run("UPDATE players SET name = ? WHERE id = ?", {name, id});
        tx.commit();
        return true;
    });
}

// Counts a post and tells whether it fits the limit: with limit 10 the tenth in a window passes
// and the eleventh does not. Refused posts are counted too but do not move the window's start, so
// waiting for its end is enough. An unknown player is refused.
bool Store::admitPost(int64_t player, int limit, int64_t windowMs, int64_t nowMs) {
    return with([&](SqlConnection& db) {
        // One statement: concurrent posts of one player, in any process, each see the count of
        // the others.
        const int64_t windowEnded = nowMs - windowMs;
        // Both CASEs read the row as it was before the update, so they agree on whether the window
        // ended. With a window of 60000 begun at 1000000, a post at 1059999 adds to the count, and
        // one at 1060000 starts a new window with count 1.
        const auto rows = db.run(
            "UPDATE players SET "
            "window_count = CASE WHEN window_start_ms <= ? THEN 1 ELSE window_count + 1 END, "
            "window_start_ms = CASE WHEN window_start_ms <= ? THEN ? ELSE window_start_ms END "
            "WHERE id = ? RETURNING window_count",
            {windowEnded, windowEnded, nowMs, player});
        return !rows.empty() && asInt(rows[0][0]) <= limit;
    });
}

std::optional<StoredRun> Store::runByKey(int64_t player, const std::string& key) {
    return with([&](SqlConnection& db) -> std::optional<StoredRun> {
        const auto rows = db.run(
            "SELECT id, distance FROM runs WHERE player_id = ? AND idem_key = ?", {player, key});
        if (rows.empty()) {
            return std::nullopt;
        }
        // The true marks a run stored earlier, as in the repeated case of addRun.
        return StoredRun{asInt(rows[0][0]), asDouble(rows[0][1]), true};
    });
}

// Stores the run, the player's best and the unlocks in one transaction, so no reader finds a best
// or an unlock without its run.
StoredRun Store::addRun(const NewRun& run, int64_t nowMs) {
    return with([&](SqlConnection& db) {
        WriteTransaction tx(db);
        // NULLs do not collide under UNIQUE, so runs without a key are stored each time, and the
        // conflict branch below is reached only with a key.
        const SqlValue key = run.key ? SqlValue(*run.key) : SqlValue(nullptr);
        const auto added = db.run(
            "INSERT INTO runs (player_id, idem_key, build, level, distance, balancing, replay, "
            "created_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
            "ON CONFLICT (player_id, idem_key) DO NOTHING RETURNING id",
            {run.player, key, run.build, run.level, run.distance, run.balancingTime, run.replay,
             nowMs});
        // The key was used before: the answer carries the id and distance of the stored run, not
        // those of this post, and best and unlocks stay untouched.
        if (added.empty()) {
            const auto rows =
                db.run("SELECT id, distance FROM runs WHERE player_id = ? AND idem_key = ?",
                       {run.player, key});
            return StoredRun{asInt(rows.at(0)[0]), asDouble(rows.at(0)[1]), true};
        }
        const int64_t id = asInt(added[0][0]);
        // A first run inserts the best; later ones replace it only when strictly farther. After a
        // best of 120.5, another 120.5 changes nothing and keeps the earlier time, which decides
        // ties in the ranking, while 121 takes its place.
        db.run(
            "INSERT INTO bests (player_id, run_id, distance, walked_ms) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (player_id) DO UPDATE SET run_id = excluded.run_id, "
            "distance = excluded.distance, walked_ms = excluded.walked_ms "
            "WHERE excluded.distance > bests.distance",
            {run.player, id, run.distance, nowMs});
        for (const std::string& code : run.unlocked) {
            // An achievement already unlocked keeps its first run and time.
            db.run(
                "INSERT INTO unlocks (player_id, code, run_id, unlocked_ms) VALUES (?, ?, ?, ?) "
                "ON CONFLICT (player_id, code) DO NOTHING",
                {run.player, code, id, nowMs});
        }
        tx.commit();
        return StoredRun{id, run.distance, false};
    });
}

// Ranks a run against the bests even if it is not one itself: with bests of 300 and 200, a run of
// 250 is second. The player's own better best counts as ahead too. The run must exist, or at(0)
// throws.
int64_t Store::rankOfRun(int64_t run) {
    return with([&](SqlConnection& db) {
        const auto rows = db.run("SELECT distance, created_ms FROM runs WHERE id = ?", {run});
        const double distance = asDouble(rows.at(0)[0]);
        // Comparable with walked_ms in bests, because addRun writes the same time to both.
        const int64_t walked = asInt(rows.at(0)[1]);
        const auto ahead = db.run(std::string(kAhead) + " AND b.run_id <> ?",
                                  {distance, distance, walked, walked, run, run});
        return asInt(ahead.at(0)[0]) + 1;
    });
}

std::vector<LeaderboardEntry> Store::leaderboard(int64_t offset, int64_t limit) {
    return with([&](SqlConnection& db) {
        // This order must stay the one kAhead counts by, or the ranks listed here would differ
        // from those of rankOfPlayer.
        const auto rows = db.run(
            "SELECT b.player_id, p.name, b.distance, b.run_id FROM bests b "
            "JOIN players p ON p.id = b.player_id "
            "ORDER BY b.distance DESC, b.walked_ms, b.run_id LIMIT ? OFFSET ?",
            {limit, offset});
        std::vector<LeaderboardEntry> entries;
        // Ranks continue from the offset: with offset 20 the first row gets 21.
        int64_t rank = offset;
        for (const SqlRow& r : rows) {
            entries.push_back({++rank, asInt(r[0]), *r[1], asDouble(r[2]), asInt(r[3])});
        }
        return entries;
    });
}

// One more than the number of bests ahead: with 300, then 250 walked at time 10 and 250 at time
// 20, the last has two ahead and ranks third. A player without a best has no rank.
std::optional<int64_t> Store::rankOfPlayer(int64_t player) {
    return with([&](SqlConnection& db) -> std::optional<int64_t> {
        const auto best =
            db.run("SELECT distance, walked_ms, run_id FROM bests WHERE player_id = ?", {player});
        if (best.empty()) {
            return std::nullopt;
        }
        const double distance = asDouble(best[0][0]);
        const int64_t walked = asInt(best[0][1]);
        const auto ahead = db.run(kAhead, {distance, distance, walked, walked, asInt(best[0][2])});
        return asInt(ahead.at(0)[0]) + 1;
    });
}

std::optional<std::string> Store::replay(int64_t run) {
    return with([&](SqlConnection& db) -> std::optional<std::string> {
        const auto rows = db.run("SELECT replay FROM runs WHERE id = ?", {run});
        if (rows.empty()) {
            return std::nullopt;
        }
        return rows[0][0];
    });
}

std::map<std::string, int64_t> Store::unlocks(int64_t player) {
    return with([&](SqlConnection& db) {
        std::map<std::string, int64_t> out;
        for (const SqlRow& r :
             db.run("SELECT code, unlocked_ms FROM unlocks WHERE player_id = ?", {player})) {
            // The primary key holds one row per player and code, so no entry overwrites another.
            out[*r[0]] = asInt(r[1]);
        }
        return out;
    });
}

// Reads runs rather than bests, since bests holds one run per player whatever its level.
double Store::bestDistance(int64_t player, const std::string& level) {
    return with([&](SqlConnection& db) {
        const auto rows = db.run("SELECT MAX(distance) FROM runs WHERE player_id = ? AND level = ?",
                                 {player, level});
        return rows.empty() ? 0.0 : asDouble(rows[0][0]);
    });
}

// The highest balancing among runs of at least minDistance, which need not be that of the farthest
// run; 0 when none is long enough.
double Store::bestBalancing(int64_t player, double minDistance) {
    return with([&](SqlConnection& db) {
        const auto rows =
            db.run("SELECT MAX(balancing) FROM runs WHERE player_id = ? AND distance >= ?",
                   {player, minDistance});
        return rows.empty() ? 0.0 : asDouble(rows[0][0]);
    });
}

}  // namespace server
