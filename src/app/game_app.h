#pragma once
// The game as a process: data folder, log, stored settings, the engine with its systems, the
// scenes, and the main loop of the chosen backend.
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "platform/core/engine.h"
#include "platform/headless/script.h"

class GameApp {
public:
    // The trace, when asked for, goes to traceOut.
    GameApp(const Options& options, std::ostream& traceOut);
    ~GameApp();

    int RunHeadless(const engine::Script& script);
    int RunDesktop(const std::optional<engine::Script>& script);

    // Whether scripts may click a layout rectangle of this name.
    static bool IsLayoutRect(const std::string& name);

private:
    Options options;
    std::ostream& traceOut;
    std::unique_ptr<engine::Engine> engine;
    struct Systems;
    std::unique_ptr<Systems> systems;

    void OpenSavedData();
    void StartEngine();
    void Finish();
};
