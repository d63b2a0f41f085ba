#pragma once
// The command line.
#include <optional>
#include <string>
#include <variant>

struct Options {
    bool headless = false;
    std::string script;
    std::string record;
    bool trace = false;
    int width = 1280;
    int height = 720;
    bool sizeGiven = false;
    std::string dataDir;
    std::optional<unsigned long long> seed;
    bool signedOut = false;
    bool noAds = false;
    bool fullscreen = false;
    // The leaderboard server (zembra-server) the social service posts runs to; empty: the
    // stored setting "online_server", and without it the local service.
    std::string server;
    // Stored as the setting "online_name": the player's name on the leaderboard server.
    std::string playerName;
    // Each run is recorded as a replay (an online social service posts it).
    bool recordRuns = false;
    // Each finished run's replay is written here, as the body a leaderboard server takes.
    std::string replaysDir;
    // Saved data and the log stay in memory (a session that only checks a replay).
    bool memoryOnly = false;
    // Nobody sees the session: the GUI decides what it decides and draws nothing. A headless
    // run is never seen either.
    bool unseen = false;
};

// Parsed options, or the exit status when the command line asked for help or was wrong (the
// message has been printed).
std::variant<Options, int> parseOptions(int argc, char** argv);
