/*
 * Answers reads from a map filled at open, and mirrors each write into a second map of changes
 * that flush() turns into upserts and deletes. open() runs connect(), which checks the file before
 * the statements that may write to it, makes the table and reads the rows; a failure coded as
 * damage goes through repair() and one more connect(). These steps hand back a Failure, which
 * open() logs before falling back to memory. Closing does not flush, so changes to be kept need a
 * flush() first.
 */
#include "platform/core/settings.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>

#include "platform/core/database_repair.h"
#include "platform/core/log.h"
#include "platform/core/sqlite_statement.h"
#include "platform/core/timestamp.h"

namespace engine {

namespace {

constexpr const char* kSelectAll = "SELECT key, kind, value FROM settings";

enum Kind { kInt = 0, kFloat = 1, kText = 2 };

const char* kindName(int kind) {
    switch (kind) {
        case kInt:
            return "integer";
        case kFloat:
            return "float";
        case kText:
            return "text";
        default:
            return "unknown";
    }
}

bool exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        Log::error(std::string("settings: ") + (message ? message : "unknown error"));
        sqlite3_free(message);
        return false;
    }
    return true;
}

std::string columnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    // The byte count keeps text with embedded zeros whole. It is asked for after the text, since
    // fetching the text may convert the value and change its length. NULL becomes an empty string.
    return text ? std::string(text, sqlite3_column_bytes(stmt, column)) : std::string();
}

// The kind a value is kept as in memory, named as the kind column names it.
int kindOf(const Settings::Value& value) {
    if (std::holds_alternative<int>(value)) {
        return kInt;
    }
    if (std::holds_alternative<float>(value)) {
        return kFloat;
    }
    // A NULL value gives -1, which is none of the three kinds.
    return std::holds_alternative<std::string>(value) ? kText : -1;
}

// One stored row: its value is read as what SQLite holds; a kind column that disagrees is
// logged. A row that cannot be read at all is logged and passed over.
std::optional<std::pair<std::string, Settings::Value>> readRow(sqlite3_stmt* row) {
    // SQLite lets a TEXT PRIMARY KEY hold NULL, so the schema alone does not rule this out.
    if (sqlite3_column_type(row, 0) == SQLITE_NULL) {
        Log::error("settings: a stored row without a key is passed over");
        return std::nullopt;
    }
    std::string key = columnText(row, 0);
    Settings::Value value;
    switch (sqlite3_column_type(row, 2)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 n = sqlite3_column_int64(row, 2);
            // SQLite integers have 64 bits: 3000000000 is a valid stored value but would not
            // survive the cast to int.
            if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
                Log::error("settings: the value of " + key + " is out of range; passed over");
                return std::nullopt;
            }
            value = static_cast<int>(n);
            break;
        }
        case SQLITE_FLOAT: {
            const auto f = static_cast<float>(sqlite3_column_double(row, 2));
            // Tested after narrowing, because 1e39 is finite as a double but too large for a
            // float.
            if (!std::isfinite(f)) {
                Log::error("settings: the value of " + key + " is not a finite float; passed over");
                return std::nullopt;
            }
            value = f;
            break;
        }
        // The value stays std::monostate and the row is still returned, so hasKey() is true for it
        // while the typed getters give their fallback.
        case SQLITE_NULL:
            break;
        default:
            value = columnText(row, 2);
    }
    const int kind = sqlite3_column_int(row, 1);
    // A mismatch costs nothing but the log line: a row marked 0 that holds 1.5 is loaded as the
    // float 1.5.
    if (kind != kindOf(value)) {
        Log::error("settings: " + key + " is marked " + kindName(kind) + " but holds " +
                   (kindOf(value) < 0 ? "no value" : kindName(kindOf(value))));
    }
    return std::make_pair(std::move(key), std::move(value));
}

// The findings of SQLite's quick check; nothing when it finds the file sound.
std::optional<std::string> quickCheck(sqlite3* db, int& code) {
    SqlStatement check(db, "PRAGMA quick_check");
    if (!check) {
        // The pragma itself is always valid: a plain error preparing it means the file's schema
        // cannot be read ("unsupported file format"), which is damage like any other.
        code = sqlite3_extended_errcode(db);
        // The low byte of an extended result code is its primary code.
        if ((code & 0xff) == SQLITE_ERROR) {
            code = SQLITE_CORRUPT;
        }
        return std::string(sqlite3_errmsg(db));
    }
    std::string findings;
    while ((code = sqlite3_step(check.get())) == SQLITE_ROW) {
        const std::string line = columnText(check.get(), 0);
        // A sound file yields the single row "ok". Once the findings reach 400 characters no more
        // are added, but the loop still steps to the end so that code holds the final result.
        if (line != "ok" && findings.size() < 400) {
            findings += (findings.empty() ? "" : "; ") + line;
        }
    }
    if (code != SQLITE_DONE) {
        return std::string(sqlite3_errmsg(db));
    }
    if (!findings.empty()) {
        code = SQLITE_CORRUPT;
        return "quick_check: " + findings;
    }
    return std::nullopt;
}

}  // namespace

Settings::Settings() = default;

Settings::~Settings() {
    close();
}

bool Settings::open(const std::filesystem::path& file) {
    close();
    values_.clear();
    pending_.clear();
    std::optional<Failure> failure = connect(file);
    // Other failures leave the file untouched, since only damage justifies replacing it.
    if (failure && isDamageCode(failure->code)) {
        Log::error("settings: the database " + file.string() + " is damaged: " + failure->message);
        failure = repair(file);
    }
    if (failure) {
        Log::error("settings: cannot open " + file.string() + ": " + failure->message);
        // With db_ null again, later writes work in memory and flush() has nothing to store them
        // in.
        close();
        values_.clear();
        return false;
    }
    return true;
}

std::optional<Settings::Failure> Settings::connect(const std::filesystem::path& file) {
    file_ = file;
    const int rc =
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. It stays in db_ for its
        // message and is released by the caller's close().
        return Failure{rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)};
    }
    sqlite3_busy_timeout(db_, 2000);
    // The check reads only, so that a damaged file is kept as it was found.
    int code = SQLITE_OK;
    if (const std::optional<std::string> findings = quickCheck(db_, code)) {
        return Failure{code, *findings};
    }
    // A refusal to switch to write-ahead logging is tolerated, as the settings work in another
    // journal mode too; only damage found on the way stops the open.
    if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK &&
        isDamageCode(sqlite3_extended_errcode(db_))) {
        return Failure{sqlite3_extended_errcode(db_), sqlite3_errmsg(db_)};
    }
    if (std::optional<Failure> failure = createTable()) {
        return failure;
    }
    // CREATE TABLE IF NOT EXISTS accepts an existing table whatever its columns. Preparing a query
    // that names all three shows whether they are there.
    if (!SqlStatement(db_, kSelectAll)) {
        // A settings table of another shape (its schema damaged, or written by something
        // else): set aside under another name, rows and all, and a sound one made.
        const std::string aside = "settings-misshapen-" + fileTimestamp();
        Log::error("settings: the settings table of " + file.string() +
                   " has another shape; kept as table " + aside);
        if (sqlite3_exec(db_, ("ALTER TABLE settings RENAME TO \"" + aside + "\"").c_str(), nullptr,
                         nullptr, nullptr) != SQLITE_OK) {
            return Failure{sqlite3_extended_errcode(db_), sqlite3_errmsg(db_)};
        }
        if (std::optional<Failure> failure = createTable()) {
            return failure;
        }
    }
    return readAll();
}

std::optional<Settings::Failure> Settings::createTable() {
    // The value column has no declared type, so SQLite applies no conversion: a float 2.0 comes
    // back as SQLITE_FLOAT, which readRow() relies on to tell it from an integer.
    if (sqlite3_exec(db_,
                     "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, kind INTEGER NOT "
                     "NULL, value)",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        return Failure{sqlite3_extended_errcode(db_), sqlite3_errmsg(db_)};
    }
    return std::nullopt;
}

std::optional<Settings::Failure> Settings::readAll() {
    SqlStatement select(db_, kSelectAll);
    if (!select) {
        return Failure{sqlite3_extended_errcode(db_), sqlite3_errmsg(db_)};
    }
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        if (auto row = readRow(select.get())) {
            values_[row->first] = std::move(row->second);
        }
    }
    // Rows read before the error are already in values_; open() or repair() clears them.
    if (rc != SQLITE_DONE) {
        return Failure{rc, sqlite3_errmsg(db_)};
    }
    return std::nullopt;
}

std::optional<Settings::Failure> Settings::repair(const std::filesystem::path& file) {
    // Copied before close(), because closing the last connection can merge the write-ahead log
    // into the file and delete the log.
    const std::optional<std::filesystem::path> copy = keepDamagedCopy(file);
    close();
    values_.clear();
    // Without a copy nothing is rebuilt, so the damaged file remains the one source of its rows.
    if (!copy) {
        return Failure{SQLITE_CORRUPT, "the damaged file is left as it is"};
    }
    Log::info("settings: the damaged database is kept as " + copy->string());
    const std::optional<RebuildResult> rebuilt = rebuildFromCopy(*copy, file);
    if (!rebuilt) {
        return Failure{SQLITE_CORRUPT, "no sound database could be made from it"};
    }
    Log::info("settings: the new database holds " + std::to_string(rebuilt->rows) + " rows of " +
              std::to_string(rebuilt->tables) + " tables read from the damaged one" +
              (rebuilt->gaps ? "; " + std::to_string(rebuilt->gaps) + " damaged stretches lost"
                             : std::string()));
    // Once only: a new file that is still found damaged ends the attempt.
    return connect(file);
}

void Settings::openInMemory() {
    close();
    values_.clear();
    pending_.clear();
}

void Settings::close() {
    if (db_) {
        // SQLite refuses to close while statements are unfinalized, so users of database() must
        // finalize theirs first. The values and pending changes in memory are kept.
        sqlite3_close(db_);
        db_ = nullptr;
    }
    file_.clear();
}

bool Settings::hasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

// The pointer aims into the map: writes to other keys leave it valid, while deleting this key or
// reopening does not.
const Settings::Value* Settings::find(const std::string& key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

int Settings::getInt(const std::string& key, int fallback) const {
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return fallback;
    }
    if (const int* v = std::get_if<int>(&it->second)) {
        return *v;
    }
    if (const float* f = std::get_if<float>(&it->second)) {
        // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<int>(*f);
    }
    return fallback;
}

float Settings::getFloat(const std::string& key, float fallback) const {
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return fallback;
    }
    if (const float* v = std::get_if<float>(&it->second)) {
        return *v;
    }
    if (const int* i = std::get_if<int>(&it->second)) {
        return static_cast<float>(*i);
    }
    return fallback;
}

std::string Settings::getString(const std::string& key, const std::string& fallback) const {
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return fallback;
    }
    if (const std::string* v = std::get_if<std::string>(&it->second)) {
        return *v;
    }
    // Numbers are not turned into text: a key holding the integer 5 gives the fallback.
    return fallback;
}

// Several writes to one key before a flush leave just the last in pending_, so one statement
// stores them.
void Settings::set(const std::string& key, Value value) {
    values_[key] = value;
    pending_[key] = std::move(value);
}

void Settings::setInt(const std::string& key, int value) {
    set(key, value);
}

void Settings::setFloat(const std::string& key, float value) {
    set(key, value);
}

void Settings::setString(const std::string& key, const std::string& value) {
    set(key, value);
}

void Settings::deleteKey(const std::string& key) {
    values_.erase(key);
    // Marked even when the key is absent from values_; the DELETE then matches no row. A later
    // set() replaces the mark.
    pending_[key] = std::nullopt;
}

bool Settings::flush() {
    if (!db_ || pending_.empty()) {
        if (!db_) {
            // Without a database the changes have nowhere to go, so they are dropped and the flush
            // counts as done; values_ still holds them.
            pending_.clear();
        }
        return true;
    }
    // IMMEDIATE takes the write lock at once, so another writer is met here, after the busy
    // timeout, and not halfway through the changes.
    if (!exec(db_, "BEGIN IMMEDIATE")) {
        return false;
    }
    SqlStatement upsert(
        db_,
        "INSERT INTO settings (key, kind, value) VALUES (?1, ?2, ?3) "
        "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    SqlStatement remove(db_, "DELETE FROM settings WHERE key = ?1");
    bool ok = upsert && remove;
    for (const auto& [key, value] : pending_) {
        if (!ok) {
            break;
        }
        sqlite3_stmt* stmt = value ? upsert.get() : remove.get();
        // Both statements are reused across keys, and SQLite rejects new bindings on a stepped
        // statement until it is reset.
        sqlite3_reset(stmt);
        sqlite3_bind_text(stmt, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (value) {
            if (const int* i = std::get_if<int>(&*value)) {
                sqlite3_bind_int(stmt, 2, kInt);
                sqlite3_bind_int(stmt, 3, *i);
            } else if (const float* f = std::get_if<float>(&*value)) {
                sqlite3_bind_int(stmt, 2, kFloat);
                sqlite3_bind_double(stmt, 3, *f);
            } else if (const std::string* text = std::get_if<std::string>(&*value)) {
                sqlite3_bind_int(stmt, 2, kText);
                sqlite3_bind_text(stmt, 3, text->c_str(), static_cast<int>(text->size()),
                                  SQLITE_TRANSIENT);
            }
        }
        ok = sqlite3_step(stmt) == SQLITE_DONE;
    }
    if (!ok) {
        // The message is read before the rollback, which would overwrite it.
        Log::error(std::string("settings: flush failed: ") + sqlite3_errmsg(db_));
        exec(db_, "ROLLBACK");
        return false;
    }
    if (!exec(db_, "COMMIT")) {
        // A failed COMMIT can leave the transaction open, and the next flush could then not begin
        // one. pending_ is kept for that retry.
        exec(db_, "ROLLBACK");
        return false;
    }
    pending_.clear();
    return true;
}

Settings& settings() {
    static Settings s;
    return s;
}

}  // namespace engine
