/*
 * Turns one reading of the system clock into UTC text for log lines or file names, and finds a
 * stamped path that is not yet taken.
 */
#include "platform/core/timestamp.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace engine {

namespace {

std::tm utcNow(int& milliseconds) {
    const auto now = std::chrono::system_clock::now();
    // The part below a second: 1700000000123 ms gives 123. It comes from the same reading as the
    // seconds, so the two agree.
    milliseconds = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000);
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    return utc;
}

}  // namespace

std::string logTimestamp() {
    int milliseconds = 0;
    const std::tm utc = utcNow(milliseconds);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0: 126 and 11 print as 2026-12.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, milliseconds);
    return text;
}

std::string fileTimestamp() {
    int milliseconds = 0;
    const std::tm utc = utcNow(milliseconds);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

std::filesystem::path stampedPath(const std::filesystem::path& dir, const std::string& prefix,
                                  const std::string& suffix) {
    const std::string base = prefix + fileTimestamp();
    std::filesystem::path path = dir / (base + suffix);
    std::error_code error;
    // With an error code, exists() returns false instead of throwing, so a failed lookup ends the
    // search with the current name.
    for (int n = 2; std::filesystem::exists(path, error); ++n) {
        path = dir / (base + "-" + std::to_string(n) + suffix);
    }
    return path;
}

}  // namespace engine
