/*
 * Funnels each info or error line through write(), which offers it to three outputs in turn:
 * standard error, the session's file and a list in memory, each with its own switch. The switches
 * and outputs share one LogState, built on first use. Setting a path rotates the older files and
 * opens an empty one, and a file that outgrows its limit takes the same route in mid-session.
 */
#include "platform/core/log.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/core/timestamp.h"

namespace engine {

namespace {

constexpr size_t kMaxCaptured = 10000;
// The file of this session and those of the sessions before it, as FILE.1 ... FILE.4.
constexpr int kKeptFiles = 5;
// A session that writes more goes on in a fresh file, so that the files stay bounded too.
constexpr std::uintmax_t kMaxFileBytes = 4 * 1024 * 1024;

struct LogState {
    std::vector<LogLine> lines;
    std::ofstream file;
    std::filesystem::path path;
    std::uintmax_t fileBytes = 0;
    bool quiet = false;
    bool capture = false;
};

std::filesystem::path numbered(const std::filesystem::path& path, int n) {
    return n == 0 ? path : std::filesystem::path(path.string() + "." + std::to_string(n));
}

// Moves FILE to FILE.1, FILE.1 to FILE.2 and so on; the oldest goes.
void rotate(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove(numbered(path, kKeptFiles - 1), error);
    // Highest number first, so each target has just been vacated: FILE.3 goes to FILE.4, then
    // FILE.2 to FILE.3, down to FILE to FILE.1. The other direction would overwrite a file before
    // it moved. A file that does not exist yet only sets the error code, and the loop goes on.
    for (int n = kKeptFiles - 2; n >= 0; --n) {
        std::filesystem::rename(numbered(path, n), numbered(path, n + 1), error);
    }
}

void startFile(LogState& s) {
    // Closing comes first: it flushes what is buffered into the old file before the rename, and
    // open() fails on a stream that is still open.
    s.file.close();
    rotate(s.path);
    s.file.open(s.path, std::ios::trunc);
    s.fileBytes = 0;
}

LogState& state() {
    static LogState s;
    return s;
}

void write(LogLine::Level level, std::string_view text) {
    LogState& s = state();
    const char* prefix = level == LogLine::Level::Error ? "[error] " : "[info] ";
    if (!s.quiet) {
        // A string_view need not end in a zero byte, so the length is passed as the precision.
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    }
    if (s.file.is_open()) {
        // Tested before the line is added, so a file can pass the limit by its last line.
        if (s.fileBytes > kMaxFileBytes) {
            startFile(s);
        }
        const std::string stamp = logTimestamp();
        s.file << stamp << ' ' << prefix << text << '\n';
        s.file.flush();
        s.fileBytes += stamp.size() + 1 + std::char_traits<char>::length(prefix) + text.size() + 1;
    }
    if (!s.capture) {
        return;
    }
    if (s.lines.size() >= kMaxCaptured) {
        // Half goes at once, 5000 of 10000 lines, so the costly shift to the front comes once in
        // 5000 lines rather than with each one.
        s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxCaptured / 2);
    }
    s.lines.push_back({level, std::string(text)});
}

}  // namespace

void Log::info(std::string_view text) {
    write(LogLine::Level::Info, text);
}

void Log::error(std::string_view text) {
    write(LogLine::Level::Error, text);
}

void Log::setFile(const std::filesystem::path& path) {
    LogState& s = state();
    s.file.close();
    s.path = path;
    if (!path.empty()) {
        startFile(s);
    }
}

void Log::setQuiet(bool quiet) {
    state().quiet = quiet;
}

void Log::setCapture(bool capture) {
    state().capture = capture;
}

const std::vector<LogLine>& Log::lines() {
    // This is the live list: a later captured line or clear() changes it and can invalidate
    // iterators into it.
    return state().lines;
}

void Log::clear() {
    state().lines.clear();
}

bool Log::contains(std::string_view text) {
    for (const LogLine& line : state().lines) {
        if (line.text == text) {
            return true;
        }
    }
    return false;
}

}  // namespace engine
