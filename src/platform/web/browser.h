#pragma once
// What the web backend asks of the page, beside SDL: the device's motion, the first tap's
// duties, the screen's wake lock, the saved files in IndexedDB and the page's query.
#include <optional>
#include <string>

#include "platform/core/math.h"

namespace engine::browser {

// Listens for devicemotion and, once, for the player's first tap: that tap asks for the motion
// permission where the browser wants one (iOS; the answer is logged, and a refusal told on the
// page), unlocks audio, and on a phone asks for fullscreen.
void start();

// After each frame: enters the fullscreen the first tap asked for, and locks portrait where the
// browser allows, once the game has taken the tap (a link it opened goes first).
void enterFullscreenIfAsked();

// The latest accelerationIncludingGravity as gravity's pull in g along the screen's axes (x to
// the right, y up, z out of the screen, turned with the screen's orientation); nothing before the
// first reading.
std::optional<Vector3> gravityPull();

// Keeps the screen awake while asked to (the Screen Wake Lock, where the browser has it).
void keepScreenOn(bool on);

// Calls `handler` with true when the page is hidden, false when shown again, at once from the
// browser's event (animation frames stop while hidden).
void onVisibility(void (*handler)(bool hidden, void* data), void* data);

// Writes the files under the saved-data folder through to IndexedDB; a write asked for while one
// runs follows it.
void saveFiles();

// Adds one frame's work, in seconds of the page's clock, to Module.zembraPage.frameWork
// ([seconds, frames, seconds of it drawing]), which measurements read.
void countFrameWork(double seconds, double drawing);

// The page URL's query value ("?trace=1"); nothing when absent.
std::optional<std::string> queryValue(const std::string& key);

}  // namespace engine::browser
