#pragma once
// The engine's log: info and error lines to standard error and to a log file.
// Tests capture the lines to check what the game wrote; the game keeps none in memory.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LogLine {
    enum class Level { Info, Error };
    Level level;
    std::string text;
};

class Log {
public:
    static void info(std::string_view text);
    static void error(std::string_view text);

    // Also write every line, with its time, to this file, which starts a new session's log: the
    // files of the last few sessions before it are kept as FILE.1, FILE.2, ... and older ones go.
    // An empty path stops writing to a file.
    static void setFile(const std::filesystem::path& path);
    // Stop echoing to standard error (tests keep their output clean).
    static void setQuiet(bool quiet);

    // Keep the lines in memory, for lines() and contains(); off unless a test turns it on.
    static void setCapture(bool capture);
    // Captured lines since the last clear, at most the last few thousand.
    static const std::vector<LogLine>& lines();
    static void clear();
    static bool contains(std::string_view text);
};

}  // namespace engine
