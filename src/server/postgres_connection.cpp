/*
 * Runs the store's statements on PostgreSQL through libpqxx. Parameters travel as text or null,
 * and rows come back as text or null, so callers see the same shapes as with SQLite. Transactions
 * are plain BEGIN, COMMIT and ROLLBACK statements sent through run, and hence live in the session
 * between calls. Failures leave as SqlError, the type on which the store decides whether to
 * reconnect.
 */
#include <pqxx/pqxx>

#include "server/sql.h"

namespace server {

namespace {

// `?` placeholders become PostgreSQL's numbered ones; the statements have no `?` of their own.
std::string numbered(const std::string& sql) {
    // Numbers count from 1 in order of appearance: "name = ? AND id <> ?" becomes "name = $1 AND
    // id <> $2". A value used twice therefore has to be passed twice.
    std::string out;
    int n = 0;
    for (const char c : sql) {
        if (c == '?') {
            out += '$' + std::to_string(++n);
        } else {
            out += c;
        }
    }
    return out;
}

class PostgresConnection : public SqlConnection {
public:
    // The try covers the member initializer, where connecting happens; a try inside the body would
    // come too late to turn its exception into SqlError.
    explicit PostgresConnection(const std::string& url) try : connection_(url) {
    } catch (const std::exception& e) {
        throw SqlError(std::string("postgresql: cannot connect: ") + e.what());
    }

    std::vector<SqlRow> run(const std::string& sql, const std::vector<SqlValue>& params) override {
        try {
            std::vector<std::optional<std::string>> texts;
            for (const SqlValue& p : params) {
                std::visit(
                    [&](const auto& v) {
                        using T = std::decay_t<decltype(v)>;
                        if constexpr (std::is_same_v<T, std::nullptr_t>) {
                            texts.emplace_back();
                        } else if constexpr (std::is_same_v<T, double>) {
                            texts.emplace_back(exactText(v));
                        } else if constexpr (std::is_same_v<T, int64_t>) {
                            texts.emplace_back(std::to_string(v));
                        } else {
                            texts.emplace_back(v);
                        }
                    },
                    p);
            }
            // Pointers are taken only once texts is complete: growing that vector moves its
            // strings and could leave earlier pointers dangling. A null pointer stands for SQL
            // NULL.
            std::vector<const char*> values;
            for (const auto& t : texts) {
                values.push_back(t ? t->c_str() : nullptr);
            }
            // nontransaction adds no BEGIN or COMMIT of its own, so a transaction begun by
            // beginWrite stays open over the following run calls.
            pqxx::nontransaction work(connection_);
            const pqxx::result result =
                work.exec_params(numbered(sql), pqxx::prepare::make_dynamic_params(values));
            std::vector<SqlRow> rows;
            for (const auto& r : result) {
                SqlRow row;
                for (const auto& field : r) {
                    if (field.is_null()) {
                        row.emplace_back();
                    } else {
                        row.emplace_back(field.c_str());
                    }
                }
                rows.push_back(std::move(row));
            }
            return rows;
        } catch (const std::exception& e) {
            throw SqlError(std::string("postgresql: ") + e.what());
        }
    }

    std::string idColumn() const override { return "BIGSERIAL PRIMARY KEY"; }
    // At this level each statement sees what was committed before it began. Store::addRun relies
    // on it to read the row that made its insert conflict.
    void beginWrite() override { run("BEGIN ISOLATION LEVEL READ COMMITTED", {}); }
    // One lock number of the whole database for the schema.
    void lockSchema() override { run("SELECT pg_advisory_xact_lock(7215)", {}); }
    // Store::with asks this after a failed statement to decide whether to open a new connection.
    bool broken() const override { return !connection_.is_open(); }

private:
    pqxx::connection connection_;
};

}  // namespace

std::unique_ptr<SqlConnection> connectPostgres(const std::string& url) {
    return std::make_unique<PostgresConnection>(url);
}

}  // namespace server
