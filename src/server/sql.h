#pragma once
// One database connection as the store uses it: parameterized statements only, results as text
// (numbers written so that they read back exactly), and transactions.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace server {

using SqlValue = std::variant<std::nullptr_t, int64_t, double, std::string>;
using SqlRow = std::vector<std::optional<std::string>>;

// A database that cannot take a statement (gone, full, refused).
struct SqlError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    // Runs one statement written with `?` placeholders; returns its rows.
    virtual std::vector<SqlRow> run(const std::string& sql,
                                    const std::vector<SqlValue>& params) = 0;
    // The column type of generated keys: each dialect has its own.
    virtual std::string idColumn() const = 0;
    // Starts a transaction that takes the write lock at once (one writer at a time).
    virtual void beginWrite() = 0;
    // Serializes schema changes of many server processes; inside a write transaction.
    virtual void lockSchema() = 0;
    // The database dropped the connection (a restart, a failover): only a new one will do.
    virtual bool broken() const = 0;
    void commit() { run("COMMIT", {}); }
    void rollback() { run("ROLLBACK", {}); }
};

// "sqlite:PATH" or "postgresql://..."; throws SqlError when the URL names neither or the
// database cannot be opened.
std::unique_ptr<SqlConnection> connect(const std::string& url);

// Shortest text that reads back as the same double.
std::string exactText(double value);

}  // namespace server
