/*
 * Saves what can still be read from a damaged SQLite database. The damaged file is first copied
 * aside together with its journals, and the rebuild then works from that copy. It opens a scratch
 * duplicate, mends the header if the schema cannot be read, and copies schema and rows into a new
 * file within one transaction. Only a committed new file takes the place of the old one. Damaged
 * stretches of a table are stepped over and counted as gaps, so a rebuild can succeed with rows
 * missing.
 */
#include "platform/core/database_repair.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/sqlite_statement.h"
#include "platform/core/timestamp.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// Files beside a database that hold part of its contents.
constexpr std::array<const char*, 2> kJournals = {"-wal", "-journal"};

using Connection = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

fs::path withSuffix(const fs::path& file, const char* suffix) {
    // Appended to the full name, extension included, as SQLite names its side files: data.db
    // becomes data.db-wal.
    return fs::path(file.string() + suffix);
}

void removeJournals(const fs::path& file) {
    std::error_code error;
    for (const char* journal : kJournals) {
        fs::remove(withSuffix(file, journal), error);
    }
    // Removed but not listed among the journals, since it is only a shared index of the
    // write-ahead log and holds no contents of its own.
    fs::remove(withSuffix(file, "-shm"), error);
}

void removeDatabase(const fs::path& file) {
    // Errors are ignored here and for the journals: a file that is not there is the usual case.
    std::error_code error;
    fs::remove(file, error);
    removeJournals(file);
}

// Fails when the target already exists, so callers clear an old target or choose a fresh name. A
// failure can leave part of the set behind, which the caller removes. The -shm file is left out
// because SQLite rebuilds it from the log.
bool copyWithJournals(const fs::path& from, const fs::path& to) {
    std::error_code error;
    if (!fs::copy_file(from, to, error)) {
        return false;
    }
    for (const char* journal : kJournals) {
        if (fs::exists(withSuffix(from, journal), error) &&
            !fs::copy_file(withSuffix(from, journal), withSuffix(to, journal), error)) {
            return false;
        }
    }
    return true;
}

Connection openFile(const fs::path& file) {
    sqlite3* db = nullptr;
    // The result code is not checked: opening reads little or nothing of the file, so damage first
    // shows in a query. SQLite may hand out a handle even when opening fails, and that handle must
    // be closed too, which the returned pointer sees to.
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    return Connection(db, &sqlite3_close);
}

bool hasReadableSchema(sqlite3* db) {
    // Any query makes SQLite read the header and parse the whole schema, so this small one is
    // enough to tell whether the file opens at all.
    SqlStatement count(db, "SELECT count(*) FROM sqlite_master");
    return count && sqlite3_step(count.get()) == SQLITE_ROW;
}

// One changed byte in the file's header makes SQLite refuse every page; the fields that have a
// single sound value in this game's files are put back so the pages behind them can be read.
void restoreHeader(const fs::path& file) {
    std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
    std::array<char, 100> header{};
    // A file shorter than the 100-byte header is left as it is.
    if (!io.read(header.data(), header.size())) {
        return;
    }
    // Sixteen bytes: the fifteen characters and the terminating zero, which is part of the
    // signature.
    std::memcpy(header.data(), "SQLite format 3", 16);
    const unsigned pageSize =
        static_cast<unsigned char>(header[16]) << 8 | static_cast<unsigned char>(header[17]);
    // The size is stored big-endian and must be a power of two from 512 up, with 1 standing for
    // 65536. Anything else becomes 0x1000, that is 4096: a stored 0x1001 has more than one bit
    // set, so it is replaced.
    if (pageSize != 1 && (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)) {
        header[16] = 0x10;
        header[17] = 0;
    }
    // The write and read versions: 1 is the rollback journal, 2 the write-ahead log.
    for (const int version : {18, 19}) {
        if (header[version] != 1 && header[version] != 2) {
            header[version] = 2;
        }
    }
    // No reserved bytes per page, then the three payload fractions, for which the file format
    // allows only these values.
    header[20] = 0;
    header[21] = 64;
    header[22] = 32;
    header[23] = 32;
    // Without a page count of its own the file's length tells it (a cut file names pages it lost).
    std::fill(header.begin() + 28, header.begin() + 32, 0);
    // A schema format or text encoding SQLite does not know refuses the whole file.
    const auto word = [&](int at) {
        return static_cast<unsigned char>(header[at]) << 24 |
               static_cast<unsigned char>(header[at + 1]) << 16 |
               static_cast<unsigned char>(header[at + 2]) << 8 |
               static_cast<unsigned char>(header[at + 3]);
    };
    if (word(44) < 1 || word(44) > 4) {
        std::fill(header.begin() + 44, header.begin() + 48, 0);
        header[47] = 4;
    }
    if (word(56) < 1 || word(56) > 3) {
        std::fill(header.begin() + 56, header.begin() + 60, 0);
        header[59] = 1;
    }
    io.seekp(0);
    io.write(header.data(), header.size());
}

std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (const char c : name) {
        out += c;
        // A quote inside a name is doubled, so that it does not end the quoted identifier.
        if (c == '"') {
            out += '"';
        }
    }
    return out + '"';
}

std::string columnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    // The length is asked for after the text, since fetching the text may convert the value and
    // change its size. NULL becomes an empty string.
    return text ? std::string(text, sqlite3_column_bytes(stmt, column)) : std::string();
}

struct SchemaEntry {
    std::string type;
    std::string name;
    std::string sql;
};

std::vector<SchemaEntry> schema(sqlite3* db) {
    std::vector<SchemaEntry> entries;
    // Entries without SQL are the indexes SQLite makes itself for constraints; they come back with
    // their tables. Names starting with sqlite_ are reserved and cannot be created by a statement,
    // and the escape keeps the underscore from matching any character.
    SqlStatement select(db,
                        "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND "
                        "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY type = 'table' DESC");
    while (select && sqlite3_step(select.get()) == SQLITE_ROW) {
        entries.push_back({columnText(select.get(), 0), columnText(select.get(), 1),
                           columnText(select.get(), 2)});
    }
    return entries;
}

// Past a damaged stretch of a table: seeks ever further ahead until a row reads again. The
// rowid to go on from, or nothing when no readable row follows.
std::optional<int64_t> nextReadable(sqlite3_stmt* read, int64_t from) {
    // The distance doubles with each try: from 100 it seeks 101, 102, 104, 108 and so on, so even
    // a huge damaged range takes at most 63 seeks. The price is that readable rows between the
    // last failed seek and the one that works are skipped.
    for (int bit = 0; bit < 63; ++bit) {
        const int64_t jump = int64_t{1} << bit;
        // Checked before adding, as the sum would overflow near the largest rowid.
        if (from > std::numeric_limits<int64_t>::max() - jump) {
            break;
        }
        sqlite3_reset(read);
        sqlite3_bind_int64(read, 1, from + jump);
        const int rc = sqlite3_step(read);
        if (rc == SQLITE_ROW) {
            return sqlite3_column_int64(read, 0);
        }
        // The end of the table was reached without an error, so no row lies further on.
        if (rc == SQLITE_DONE) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void copyRows(sqlite3* from, sqlite3* to, const std::string& table, RebuildResult& result) {
    const std::string name = quoted(table);
    // Reads no rows; it is prepared only to learn the column names.
    SqlStatement shape(from, "SELECT * FROM " + name + " LIMIT 0");
    if (!shape) {
        Log::error("settings: the rows of table " + table + " cannot be read");
        ++result.gaps;
        return;
    }
    const int columns = sqlite3_column_count(shape.get());
    // The rowid is copied explicitly, so rows keep their identity even in tables that have no
    // column for it. A row that clashes with one already copied is left out instead of stopping
    // the copy.
    std::string insert = "INSERT OR IGNORE INTO " + name + " (rowid";
    std::string values = "?1";
    for (int i = 0; i < columns; ++i) {
        insert += ", " + quoted(sqlite3_column_name(shape.get(), i));
        values += ", ?" + std::to_string(i + 2);
    }
    SqlStatement write(to, insert + ") VALUES (" + values + ")");
    // A table without rowids cannot be read this way: the statement fails to prepare and the table
    // counts as one gap.
    SqlStatement read(from, "SELECT rowid, * FROM " + name + " WHERE rowid >= ?1 ORDER BY rowid");
    if (!write || !read) {
        Log::error("settings: the rows of table " + table + " cannot be copied");
        ++result.gaps;
        return;
    }
    // Rowids may be negative, so the scan starts at the smallest possible value.
    std::optional<int64_t> next = std::numeric_limits<int64_t>::min();
    while (next) {
        sqlite3_reset(read.get());
        sqlite3_bind_int64(read.get(), 1, *next);
        int rc = SQLITE_DONE;
        while (next && (rc = sqlite3_step(read.get())) == SQLITE_ROW) {
            const int64_t rowid = sqlite3_column_int64(read.get(), 0);
            sqlite3_reset(write.get());
            for (int i = 0; i <= columns; ++i) {
                // Result columns count from 0 and parameters from 1; column 0 is the rowid, which
                // goes to ?1. Values are passed on with their type unchanged.
                sqlite3_bind_value(write.get(), i + 1, sqlite3_column_value(read.get(), i));
            }
            if (sqlite3_step(write.get()) == SQLITE_DONE) {
                ++result.rows;
            }
            // Remembers where to go on after an error. Past the largest rowid there is nothing
            // left, and adding 1 would overflow.
            next = rowid == std::numeric_limits<int64_t>::max() ? std::nullopt
                                                                : std::optional<int64_t>(rowid + 1);
        }
        if (!next || rc == SQLITE_DONE) {
            break;
        }
        // The step failed at or after `next`. The search resumes strictly beyond it, so every
        // round moves forward and the loop ends.
        ++result.gaps;
        next = nextReadable(read.get(), *next);
    }
}

bool exec(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

RebuildResult copyEverything(sqlite3* from, sqlite3* to) {
    RebuildResult result;
    // Tables come first in the schema; their indexes, views and triggers follow the rows.
    for (const SchemaEntry& entry : schema(from)) {
        // A statement that fails costs only its own entry. Since triggers are made after the rows,
        // none of them fires during the copy.
        if (!exec(to, entry.sql)) {
            Log::error("settings: cannot make " + entry.type + " " + entry.name +
                       " anew: " + sqlite3_errmsg(to));
            continue;
        }
        if (entry.type == "table") {
            ++result.tables;
            copyRows(from, to, entry.name, result);
        }
    }
    return result;
}

}  // namespace

bool isDamageCode(int sqliteCode) {
    // Extended codes carry the primary code in their low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xff is
    // 11, SQLITE_CORRUPT.
    const int primary = sqliteCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::optional<fs::path> keepDamagedCopy(const fs::path& file) {
    const fs::path copy =
        stampedPath(file.parent_path(), file.filename().string() + ".damaged-", "");
    if (!copyWithJournals(file, copy)) {
        Log::error("settings: cannot keep a copy of the damaged database as " + copy.string());
        removeDatabase(copy);
        return std::nullopt;
    }
    return copy;
}

// No connection may have `file` open during this call, since its journals are deleted and the file
// is replaced. A result means a new file is in place, not that everything came over: its counts
// tell how much did.
std::optional<RebuildResult> rebuildFromCopy(const fs::path& copy, const fs::path& file) {
    const fs::path rescue = withSuffix(file, ".rescue");
    const fs::path rebuilt = withSuffix(file, ".rebuilt");
    // Leftovers of an interrupted run would make the copy fail, or mix old tables into the new
    // file.
    removeDatabase(rescue);
    removeDatabase(rebuilt);
    std::optional<RebuildResult> result;
    // Opening for writing may play a journal into the file, and the header may be patched, so this
    // is done on a duplicate and the kept copy stays as it was.
    if (copyWithJournals(copy, rescue)) {
        Connection from = openFile(rescue);
        if (!hasReadableSchema(from.get())) {
            // Closed before the header is edited, so that no connection works from the old
            // contents.
            from.reset();
            restoreHeader(rescue);
            from = openFile(rescue);
        }
        const Connection to = openFile(rebuilt);
        // One transaction for the whole copy: it either lands complete or not at all, and it
        // avoids a disk sync per row.
        if (from && to && exec(to.get(), "BEGIN")) {
            result = copyEverything(from.get(), to.get());
            if (!exec(to.get(), "COMMIT")) {
                result.reset();
            }
        }
    }
    // Both connections went out of scope above, so the files are closed before they are removed or
    // renamed.
    removeDatabase(rescue);
    if (!result) {
        Log::error("settings: cannot write a new database beside " + file.string());
        removeDatabase(rebuilt);
        return std::nullopt;
    }
    // The old file's journal would be played into the new file.
    removeJournals(file);
    std::error_code error;
    fs::rename(rebuilt, file, error);
    if (error) {
        Log::error("settings: cannot put the new database in place: " + error.message());
        return std::nullopt;
    }
    return result;
}

}  // namespace engine
