#include <sqlite3.h>

#include "server/sql.h"

namespace server {

namespace {

class SqliteConnection : public SqlConnection {
public:
    explicit SqliteConnection(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            // SQLite usually hands out a handle even when opening fails. Its message is copied
            // first, because closing the handle frees it.
            const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw SqlError("sqlite: cannot open " + path + ": " + message);
        }
        // Waits up to 10 seconds for a lock held by another connection or process before a
        // statement fails as busy.
        sqlite3_busy_timeout(db_, 10000);
        run("PRAGMA journal_mode=WAL", {});
        // A run answered as taken must survive a power cut too, not only a killed process.
        run("PRAGMA synchronous=FULL", {});
        // SQLite leaves REFERENCES unchecked by default, and the setting belongs to the
        // connection, not to the file.
        run("PRAGMA foreign_keys=ON", {});
    }
    ~SqliteConnection() override { sqlite3_close(db_); }

    std::vector<SqlRow> run(const std::string& sql, const std::vector<SqlValue>& params) override {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            throw SqlError(std::string("sqlite: ") + sqlite3_errmsg(db_));
        }
        for (size_t i = 0; i < params.size(); ++i) {
            // SQLite numbers its placeholders from 1.
            const int at = static_cast<int>(i + 1);
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::nullptr_t>) {
                        sqlite3_bind_null(stmt, at);
                    } else if constexpr (std::is_same_v<T, int64_t>) {
                        sqlite3_bind_int64(stmt, at, v);
                    } else if constexpr (std::is_same_v<T, double>) {
                        sqlite3_bind_double(stmt, at, v);
                    } else {
                        // The length is passed, so the text need not end at a zero byte;
                        // SQLITE_TRANSIENT makes SQLite keep its own copy.
                        sqlite3_bind_text(stmt, at, v.data(), static_cast<int>(v.size()),
                                          SQLITE_TRANSIENT);
                    }
                },
                params[i]);
        }
        std::vector<SqlRow> rows;
        int status = 0;
        while ((status = sqlite3_step(stmt)) == SQLITE_ROW) {
            SqlRow row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                    case SQLITE_NULL:
                        row.emplace_back();
                        break;
                    case SQLITE_FLOAT:
                        // SQLite's own conversion to text may round digits away; exactText keeps a
                        // value such as 0.30000000000000004 whole.
                        row.emplace_back(exactText(sqlite3_column_double(stmt, c)));
                        break;
                    default:
                        // Integers land here too: SQLite converts them to decimal text, which the
                        // store parses back.
                        row.emplace_back(
                            std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                        static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
                }
            }
            rows.push_back(std::move(row));
        }
        // Finalized before the status is judged, so a failed step does not leave a statement open,
        // which would keep sqlite3_close from closing the database.
        sqlite3_finalize(stmt);
        if (status != SQLITE_DONE) {
            throw SqlError(std::string("sqlite: ") + sqlite3_errmsg(db_));
        }
        return rows;
    }

    std::string idColumn() const override { return "INTEGER PRIMARY KEY AUTOINCREMENT"; }
    // Takes the write lock at the start. A plain BEGIN would take it at the first write, where a
    // transaction that has already read can fail as busy.
    void beginWrite() override { run("BEGIN IMMEDIATE", {}); }
    // Nothing to do: BEGIN IMMEDIATE already keeps other writers out until the transaction ends.
    void lockSchema() override {}
    // A local file has no server that could drop the connection, so Store::with keeps the one it
    // has.
    bool broken() const override { return false; }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<SqlConnection> connectSqlite(const std::string& path) {
    return std::make_unique<SqliteConnection>(path);
}

}  // namespace server
