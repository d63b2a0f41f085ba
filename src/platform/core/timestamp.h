#pragma once
// Times in UTC as they appear in log lines and in the names of kept files.
#include <filesystem>
#include <string>

namespace engine {

// "2026-12-24T07:42:05.123Z".
std::string logTimestamp();
// "20261224-074205": sorts by time and is safe in a file name.
std::string fileTimestamp();
// dir/(prefix + time + suffix), or with "-2", "-3", ... after the time when that name is taken.
std::filesystem::path stampedPath(const std::filesystem::path& dir, const std::string& prefix,
                                  const std::string& suffix);

}  // namespace engine
