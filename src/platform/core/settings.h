#pragma once
// Stored settings: integers, floats and texts by key, kept in an SQLite database.
// Writes stay in memory until flush(), which stores all of them in one transaction.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

struct sqlite3;

namespace engine {

class Settings {
public:
    using Value = std::variant<int, float, std::string>;

    Settings();
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Opens (creating when needed) the database file and reads every stored value.
    // On failure the settings stay usable in memory and the reason is logged; returns false.
    bool open(const std::filesystem::path& file);
    // Forgets everything and works in memory only (tests, or no writable data directory).
    void openInMemory();
    void close();

    bool hasKey(const std::string& key) const;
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
};

// The process's stored settings.
Settings& settings();

}  // namespace engine
