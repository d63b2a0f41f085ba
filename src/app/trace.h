#pragma once
// One JSON object per frame describing what the game shows: the --trace output.
#include <string>

#include "platform/core/engine.h"

// The active screen: splash, menu, options, intro, run, paused, score, ad, leaderboard or
// achievements.
std::string ActiveScreen();
std::string TraceLine(const engine::Engine& engine);
