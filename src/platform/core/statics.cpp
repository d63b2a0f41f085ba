/*
 * Collects reset functions in a list built on first use, so static initializers in other files can
 * register whatever order they run in.
 */
#include "platform/core/statics.h"

#include <vector>

namespace engine {

namespace {

std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> r;
    return r;
}

}  // namespace

void Statics::addReset(std::function<void()> reset) {
    resets().push_back(std::move(reset));
}

void Statics::resetAll() {
    for (const auto& reset : resets()) {
        reset();
    }
}

}  // namespace engine
