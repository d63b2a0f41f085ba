#pragma once
// A damaged SQLite database file: the file is kept beside itself byte for byte, then replaced by
// a sound file holding every row that can still be read from it.
#include <filesystem>
#include <optional>

namespace engine {

// True for the result codes that say the file itself is damaged (not busy, not unwritable).
bool isDamageCode(int sqliteCode);

// Copies the file, and its journal when there is one, to "<file>.damaged-<time>" beside it.
// Nothing (and a log line) when the copy cannot be written.
std::optional<std::filesystem::path> keepDamagedCopy(const std::filesystem::path& file);

struct RebuildResult {
    int tables = 0;
    int rows = 0;
    // Stretches of rows that could not be read and were passed over.
    int gaps = 0;
};

// Builds a new database from the kept copy, table by table and row by row, and puts it in the
// place of `file` (whose journal goes with the old file). Nothing (logged) when no new file could
// be made; `file` is then left as it was.
std::optional<RebuildResult> rebuildFromCopy(const std::filesystem::path& copy,
                                             const std::filesystem::path& file);

}  // namespace engine
