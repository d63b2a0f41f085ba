#pragma once
// Class-wide fields live for the whole process. Each owner registers how to put its fields back
// to their process-start values, so tests can start every case from a clean process state.
#include <functional>

namespace engine {

class Statics {
public:
    static void addReset(std::function<void()> reset);
    // Runs every registered reset, in registration order.
    static void resetAll();
};

// Registers a reset at static-initialization time: `const StaticReset r([] { s_x = 0; });`
struct StaticReset {
    explicit StaticReset(std::function<void()> reset) { Statics::addReset(std::move(reset)); }
};

}  // namespace engine
