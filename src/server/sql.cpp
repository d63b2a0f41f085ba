/*
 * Picks the database driver by URL prefix and formats doubles for both drivers.
 */
#include "server/sql.h"

#include <charconv>

namespace server {

std::unique_ptr<SqlConnection> connectSqlite(const std::string& path);
std::unique_ptr<SqlConnection> connectPostgres(const std::string& url);

std::unique_ptr<SqlConnection> connect(const std::string& url) {
    if (url.rfind("sqlite:", 0) == 0) {
        // Drops the seven characters of the prefix: "sqlite:zembra-server.db" opens
        // zembra-server.db.
        return connectSqlite(url.substr(7));
    }
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        return connectPostgres(url);
    }
    throw SqlError("the database URL is neither sqlite:PATH nor postgresql://...");
}

std::string exactText(double value) {
    // The longest shortest form of a double takes 24 characters, such as -2.2250738585072014e-308.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace server
