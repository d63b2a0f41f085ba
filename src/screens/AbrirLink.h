#pragma once
// Opens a web link for the player and waits for the desktop's answer: aoAbrir runs once the page
// has opened; when it could not be opened (no browser, no opener) a notice tells the player. A
// frame task of the component that asks, so it ends with it.
#include <functional>
#include <string>

#include "platform/core/task.h"

engine::Task AbrirLink(std::string url, std::function<void()> aoAbrir = {});
