#pragma once
// Stored settings: integers, floats and texts by key, kept in an SQLite database.
// Writes stay in memory until flush(), which stores all of them in one transaction. A damaged
// database file is kept beside itself and replaced by one holding every row still readable.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

struct sqlite3;

namespace engine {

class Settings {
public:
    // A stored NULL reads as std::monostate, so that it can be told from an absent key.
    using Value = std::variant<std::monostate, int, float, std::string>;

    Settings();
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Opens (creating when needed) the database file and reads every stored value; a row that
    // cannot be read is logged and passed over. On failure the settings stay usable in memory and
    // the reason is logged; returns false.
    bool open(const std::filesystem::path& file);
    // Forgets everything and works in memory only (tests, or no writable data directory).
    void openInMemory();
    void close();

    bool hasKey(const std::string& key) const;
    // The stored value whatever its kind; null when the key is absent.
    const Value* find(const std::string& key) const;
    int getInt(const std::string& key, int fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0.0f) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;

    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);
    void deleteKey(const std::string& key);

    // Writes the changed values in one transaction. Returns false (and logs) on failure; the
    // changes then stay pending for the next flush.
    bool flush();
    bool hasPendingChanges() const { return !pending_.empty(); }

    // The open database, for services that keep their own tables beside the settings.
    sqlite3* database() const { return db_; }
    const std::filesystem::path& file() const { return file_; }

private:
    std::map<std::string, Value> values_;
    // Keys changed since the last flush; an empty optional marks a deletion.
    std::map<std::string, std::optional<Value>> pending_;
    sqlite3* db_ = nullptr;
    std::filesystem::path file_;

    void set(const std::string& key, Value value);
    // What stopped an open: SQLite's result code and message.
    struct Failure {
        int code;
        std::string message;
    };
    // Connects and reads every value.
    std::optional<Failure> connect(const std::filesystem::path& file);
    std::optional<Failure> createTable();
    std::optional<Failure> readAll();
    // Keeps the damaged file, builds a sound one in its place and connects to that.
    std::optional<Failure> repair(const std::filesystem::path& file);
};

// The process's stored settings.
Settings& settings();

}  // namespace engine
