#include "platform/core/log.h"

#include <cstdio>
#include <fstream>

namespace engine {

namespace {

constexpr size_t kMaxCaptured = 10000;

struct LogState {
    std::vector<LogLine> lines;
    std::ofstream file;
    bool quiet = false;
};

LogState& state() {
    static LogState s;
    return s;
}

void write(LogLine::Level level, std::string_view text) {
    LogState& s = state();
    const char* prefix = level == LogLine::Level::Error ? "[error] " : "[info] ";
    if (!s.quiet) {
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    }
    if (s.file.is_open()) {
        s.file << prefix << text << '\n';
        s.file.flush();
    }
    if (s.lines.size() >= kMaxCaptured) {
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
    if (!path.empty()) {
        s.file.open(path, std::ios::app);
    }
}

void Log::setQuiet(bool quiet) {
    state().quiet = quiet;
}

const std::vector<LogLine>& Log::lines() {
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
