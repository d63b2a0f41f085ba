#pragma once
// Plays a run's replay again headless with the game's own code, and tells what the run was:
// how far the walker went before he fell, his longest balancing time and the achievements the
// game's catalogue gives that run. One check at a time per process: the game's class-wide
// state is shared, so parallel checks need processes of their own.
#include <string>
#include <vector>

struct ReplayLimits {
    size_t maxBytes = 4 << 20;
    double maxSeconds = 3 * 3600;  // of unscaled time from the replay's start
    long maxFrames = 3 * 3600 * 240;
};

struct CheckedRun {
    // Why the replay cannot be played; empty when it was played.
    std::string unplayable;
    bool fell = false;
    float distance = 0;
    float balancingTime = 0;
    std::string level;
    // Platform ids of the achievements the run earns.
    std::vector<std::string> achievements;
};

CheckedRun CheckReplay(const std::string& replay, const ReplayLimits& limits = {});
