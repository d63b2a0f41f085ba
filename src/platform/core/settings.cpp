#include "platform/core/settings.h"

#include <sqlite3.h>

#include "platform/core/log.h"

namespace engine {

namespace {

enum Kind { kInt = 0, kFloat = 1, kText = 2 };

class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

bool exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        Log::error(std::string("settings: ") + (message ? message : "unknown error"));
        sqlite3_free(message);
        return false;
    }
    return true;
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
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) {
        Log::error("settings: cannot open " + file.string() + ": " + sqlite3_errmsg(db_));
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    file_ = file;
    sqlite3_busy_timeout(db_, 2000);
    exec(db_, "PRAGMA journal_mode=WAL");
    if (!exec(db_,
              "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, kind INTEGER NOT "
              "NULL, value)")) {
        close();
        return false;
    }
    Statement select(db_, "SELECT key, kind, value FROM settings");
    while (select && sqlite3_step(select.get()) == SQLITE_ROW) {
        const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
        switch (sqlite3_column_int(select.get(), 1)) {
            case kInt:
                values_[key] = sqlite3_column_int(select.get(), 2);
                break;
            case kFloat:
                values_[key] = static_cast<float>(sqlite3_column_double(select.get(), 2));
                break;
            default: {
                const unsigned char* text = sqlite3_column_text(select.get(), 2);
                const int bytes = sqlite3_column_bytes(select.get(), 2);
                values_[key] = std::string(reinterpret_cast<const char*>(text), bytes);
            }
        }
    }
    return true;
}

void Settings::openInMemory() {
    close();
    values_.clear();
    pending_.clear();
}

void Settings::close() {
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
    file_.clear();
}

bool Settings::hasKey(const std::string& key) const {
    return values_.count(key) != 0;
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
    return fallback;
}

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
    pending_[key] = std::nullopt;
}

bool Settings::flush() {
    if (!db_ || pending_.empty()) {
        if (!db_) {
            pending_.clear();
        }
        return true;
    }
    if (!exec(db_, "BEGIN IMMEDIATE")) {
        return false;
    }
    Statement upsert(db_,
                     "INSERT INTO settings (key, kind, value) VALUES (?1, ?2, ?3) "
                     "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    Statement remove(db_, "DELETE FROM settings WHERE key = ?1");
    bool ok = upsert && remove;
    for (const auto& [key, value] : pending_) {
        if (!ok) {
            break;
        }
        sqlite3_stmt* stmt = value ? upsert.get() : remove.get();
        sqlite3_reset(stmt);
        sqlite3_bind_text(stmt, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (value) {
            if (const int* i = std::get_if<int>(&*value)) {
                sqlite3_bind_int(stmt, 2, kInt);
                sqlite3_bind_int(stmt, 3, *i);
            } else if (const float* f = std::get_if<float>(&*value)) {
                sqlite3_bind_int(stmt, 2, kFloat);
                sqlite3_bind_double(stmt, 3, *f);
            } else {
                const std::string& s = std::get<std::string>(*value);
                sqlite3_bind_int(stmt, 2, kText);
                sqlite3_bind_text(stmt, 3, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            }
        }
        ok = sqlite3_step(stmt) == SQLITE_DONE;
    }
    if (!ok) {
        Log::error(std::string("settings: flush failed: ") + sqlite3_errmsg(db_));
        exec(db_, "ROLLBACK");
        return false;
    }
    if (!exec(db_, "COMMIT")) {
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
