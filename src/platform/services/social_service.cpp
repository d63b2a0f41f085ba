/*
 * Keeps scores and achievement progress in SQLite tables and routes callers to either this local
 * service or an installed one. A report opens the database, writes, and then passes its result to
 * the completion handler; while signed out it writes nothing and the handler gets false. Tables
 * are ensured on each access, in the settings database or, failing that, in a private in-memory
 * one. Handlers and unlock announcements share one path, which posts to the engine when there is
 * one and otherwise runs them at once.
 */
#include "platform/services/social_service.h"

#include <sqlite3.h>

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/core/statics.h"
#include "platform/services/social_view.h"

namespace engine {

namespace {

using TimePoint = std::chrono::system_clock::time_point;

// Owns one prepared statement for its scope. A failed prepare is logged and leaves a null handle,
// so test the object before stepping it; finalizing null does nothing.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            Log::error(std::string("social: ") + sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

    void bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive this call.
        sqlite3_bind_text(stmt_, index, text.c_str(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    void bind(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
    void bind(int index, double value) { sqlite3_bind_double(stmt_, index, value); }
    std::string text(int column) const {
        const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        // A NULL column becomes an empty string. The byte count is taken after the text call,
        // which may convert the value and change its length.
        return chars ? std::string(chars, sqlite3_column_bytes(stmt_, column)) : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Without a settings file (tests, no writable data folder) the tables live in a private
// in-memory database for the rest of the process.
struct MemoryDatabase {
    sqlite3* db = nullptr;
    ~MemoryDatabase() { close(); }
    // Clearing the pointer makes the next database() call open a fresh, empty database; closing
    // null is harmless.
    void close() {
        sqlite3_close(db);
        db = nullptr;
    }
};

MemoryDatabase& memoryDatabase() {
    static MemoryDatabase m;
    return m;
}

// Runs on every database() call, which IF NOT EXISTS makes repeatable. A NULL unlocked_at means
// the achievement is still locked.
bool createTables(sqlite3* db) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db,
                                "CREATE TABLE IF NOT EXISTS social_scores ("
                                " leaderboard TEXT NOT NULL, score INTEGER NOT NULL,"
                                " reported_at INTEGER NOT NULL);"
                                "CREATE TABLE IF NOT EXISTS social_achievements ("
                                " id TEXT PRIMARY KEY, progress REAL NOT NULL,"
                                " unlocked_at INTEGER)",
                                nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        Log::error(std::string("social: cannot create tables: ") +
                   (message ? message : sqlite3_errmsg(db)));
        // The message was allocated by SQLite and must be released with its own function.
        sqlite3_free(message);
        return false;
    }
    return true;
}

// The database with the service's tables, or null (logged) when none can be had.
sqlite3* database() {
    sqlite3* db = settings().database();
    if (!db) {
        MemoryDatabase& memory = memoryDatabase();
        // sqlite3_open can leave a handle behind even when it fails, hence the close below.
        if (!memory.db && sqlite3_open(":memory:", &memory.db) != SQLITE_OK) {
            Log::error("social: cannot open an in-memory database");
            memory.close();
            return nullptr;
        }
        db = memory.db;
    }
    return createTables(db) ? db : nullptr;
}

// Fractions of a second are dropped, so two runs may share a time; the queries then fall back on
// rowid to order them.
int64_t toSeconds(TimePoint t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

TimePoint fromSeconds(int64_t seconds) {
    return TimePoint(std::chrono::seconds(seconds));
}

// Completion handlers run where a remote service's would: on the main thread, next frame.
void complete(std::function<void(bool)> done, bool ok) {
    if (!done) {
        return;
    }
    if (Engine::exists()) {
        Engine::current().post([done = std::move(done), ok] { done(ok); });
    } else {
        done(ok);
    }
}

bool step(Statement& statement, sqlite3* db) {
    // Only for statements that return no rows: a SELECT that yields one gives SQLITE_ROW and would
    // count as a failure.
    if (statement && sqlite3_step(statement.get()) == SQLITE_DONE) {
        return true;
    }
    Log::error(std::string("social: cannot store: ") + sqlite3_errmsg(db));
    return false;
}

// A leaderboard keeps what its view shows, its best runs, and the latest posts, not every post.
bool prune(sqlite3* db, const std::string& leaderboardId) {
    // A row goes only if it is in neither set. With limits of 2 best and 1 latest, scores posted
    // as 50, 90, 70, 10 leave 90 and 70 as best and 10 as latest, and 50 is deleted. rowid stands
    // for the order of posting.
    Statement remove(db,
                     "DELETE FROM social_scores WHERE leaderboard = ?1"
                     " AND rowid NOT IN (SELECT rowid FROM social_scores WHERE leaderboard = ?1"
                     "  ORDER BY score DESC, reported_at ASC, rowid ASC LIMIT ?2)"
                     " AND rowid NOT IN (SELECT rowid FROM social_scores WHERE leaderboard = ?1"
                     "  ORDER BY rowid DESC LIMIT ?3)");
    remove.bind(1, leaderboardId);
    remove.bind(2, int64_t{LocalSocial::kBestRunsShown});
    remove.bind(3, int64_t{LocalSocial::kRecentScoresKept});
    return step(remove, db);
}

SocialService* g_installed = nullptr;
AchievementUnlockedListener g_unlockedListener;

// Closing the in-memory database discards what it held; rows in the settings database stay.
const StaticReset resetSocial([] {
    localSocial().reset();
    g_installed = nullptr;
    g_unlockedListener = nullptr;
    memoryDatabase().close();
});

bool isUnlocked(sqlite3* db, const std::string& id) {
    Statement select(db,
                     "SELECT 1 FROM social_achievements WHERE id = ?1 AND unlocked_at IS NOT NULL");
    select.bind(1, id);
    // A failed query also answers false, the same as a locked achievement.
    return select && sqlite3_step(select.get()) == SQLITE_ROW;
}

}  // namespace

bool LocalSocial::isSignedIn() const {
    // A missing setting counts as signed in; only the value 1 or the override signs the player
    // out.
    return !signedOutOverride_ && settings().getInt("social_signed_out", 0) != 1;
}

void LocalSocial::reportScore(int64_t score, const std::string& leaderboardId,
                              std::function<void(bool)> done) {
    sqlite3* db = isSignedIn() ? database() : nullptr;
    bool ok = false;
    if (db) {
        Statement insert(db,
                         "INSERT INTO social_scores (leaderboard, score, reported_at)"
                         " VALUES (?1, ?2, ?3)");
        insert.bind(1, leaderboardId);
        insert.bind(2, score);
        insert.bind(3, toSeconds(now()));
        // Pruning follows a successful insert only, and both must succeed for the handler to get
        // true.
        ok = step(insert, db) && prune(db, leaderboardId);
    }
    complete(std::move(done), ok);
}

void LocalSocial::reportAchievement(const std::string& id, double progress,
                                    std::function<void(bool)> done) {
    sqlite3* db = isSignedIn() ? database() : nullptr;
    bool ok = false;
    bool unlocks = false;
    if (db) {
        // Must be read before the upsert, which sets unlocked_at and would make a first unlock
        // look like an old one.
        unlocks = progress >= 100 && !isUnlocked(db, id);
        // Progress never goes back, and the first unlock keeps its date.
        Statement upsert(db,
                         "INSERT INTO social_achievements (id, progress, unlocked_at)"
                         " VALUES (?1, ?2, CASE WHEN ?2 >= 100 THEN ?3 END)"
                         " ON CONFLICT(id) DO UPDATE SET"
                         " progress = max(progress, excluded.progress),"
                         " unlocked_at = coalesce(unlocked_at, excluded.unlocked_at)");
        upsert.bind(1, id);
        upsert.bind(2, std::clamp(progress, 0.0, 100.0));
        upsert.bind(3, toSeconds(now()));
        ok = step(upsert, db);
    }
    // Announced only once the unlock is stored, and queued ahead of the caller's own handler.
    // Repeating a finished achievement announces nothing.
    if (ok && unlocks) {
        announceAchievementUnlocked(infoOf(id));
    }
    complete(std::move(done), ok);
}

AchievementInfo LocalSocial::infoOf(const std::string& id) const {
    const auto it = std::find_if(catalogue_.begin(), catalogue_.end(),
                                 [&](const AchievementInfo& a) { return a.id == id; });
    // An id the catalogue lacks still gets an entry, built from the id itself.
    return it != catalogue_.end() ? *it : AchievementInfo{id, id, ""};
}

void LocalSocial::showLeaderboard() {
    openViewObject(SocialView::Leaderboard);
}

void LocalSocial::showAchievements() {
    openViewObject(SocialView::Achievements);
}

SocialView LocalSocial::openView() const {
    return view_;
}

void LocalSocial::openViewObject(SocialView view) {
    openSocialView(view);
}

void LocalSocial::setAchievementCatalogue(std::vector<AchievementInfo> catalogue) {
    catalogue_ = std::move(catalogue);
}

// Reads without asking whether the player is signed in. Equal scores rank the earlier run first.
// SQLite takes a negative limit as no limit.
std::vector<ScoreEntry> LocalSocial::bestRuns(const std::string& leaderboardId, int limit) const {
    std::vector<ScoreEntry> runs;
    sqlite3* db = database();
    if (!db) {
        return runs;
    }
    Statement select(
        db,
        "SELECT score, reported_at FROM social_scores WHERE ?1 = '' OR leaderboard = ?1"
        " ORDER BY score DESC, reported_at ASC, rowid ASC LIMIT ?2");
    select.bind(1, leaderboardId);
    select.bind(2, int64_t{limit});
    while (select && sqlite3_step(select.get()) == SQLITE_ROW) {
        runs.push_back({sqlite3_column_int64(select.get(), 0),
                        fromSeconds(sqlite3_column_int64(select.get(), 1))});
    }
    return runs;
}

// Starts from the catalogue in its own order with no progress, then overlays the stored rows;
// stored ids outside the catalogue follow, sorted by id. Without a database the untouched
// catalogue is returned.
std::vector<AchievementState> LocalSocial::achievements() const {
    std::vector<AchievementState> list;
    for (const AchievementInfo& info : catalogue_) {
        list.push_back({info, 0, std::nullopt});
    }
    sqlite3* db = database();
    if (!db) {
        return list;
    }
    Statement select(db, "SELECT id, progress, unlocked_at FROM social_achievements ORDER BY id");
    while (select && sqlite3_step(select.get()) == SQLITE_ROW) {
        const std::string id = select.text(0);
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const AchievementState& a) { return a.info.id == id; });
        if (it == list.end()) {
            list.push_back({{id, id, ""}, 0, std::nullopt});
            // push_back may move the elements, so the iterator is taken anew.
            it = list.end() - 1;
        }
        it->progress = sqlite3_column_double(select.get(), 1);
        // Reading NULL as an integer gives 0, which would show a locked achievement as unlocked in
        // 1970.
        if (sqlite3_column_type(select.get(), 2) != SQLITE_NULL) {
            it->unlocked = fromSeconds(sqlite3_column_int64(select.get(), 2));
        }
    }
    return list;
}

// Replaces the whole object with a fresh one, so the catalogue and any clock that was set go too,
// but stored rows are not touched.
void LocalSocial::reset() {
    *this = LocalSocial();
}

TimePoint LocalSocial::now() const {
    return clock_ ? clock_() : std::chrono::system_clock::now();
}

LocalSocial& localSocial() {
    static LocalSocial local;
    return local;
}

SocialService& social() {
    return g_installed ? *g_installed : localSocial();
}

// The pointer is not owned: the service must outlive its installation. Null brings the local
// service back.
void useSocialService(SocialService* service) {
    g_installed = service;
}

void announceAchievementUnlocked(AchievementInfo info) {
    complete(
        [info = std::move(info)](bool) {
            // The listener is looked up when the posted call runs, so one replaced or cleared in
            // the meantime is respected.
            if (g_unlockedListener) {
                g_unlockedListener(info);
            }
        },
        true);
}

void setAchievementUnlockedListener(AchievementUnlockedListener listener) {
    g_unlockedListener = std::move(listener);
}

}  // namespace engine
