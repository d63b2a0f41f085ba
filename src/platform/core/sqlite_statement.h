/*
 * Prepares a statement on construction and finalizes it on destruction. A failed prepare leaves it
 * null, so test it before use, and let it go before its connection closes.
 */
#pragma once
// One prepared SQLite statement, finalized with its owner.
#include <sqlite3.h>

#include <string>

namespace engine {

class SqlStatement {
public:
    SqlStatement(sqlite3* db, const std::string& sql) {
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr);
    }
    ~SqlStatement() { sqlite3_finalize(stmt_); }
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace engine
