#pragma once
// The game as a process: data folder, log, stored settings, the engine with its systems, the
// scenes, and the main loop of the chosen backend.
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "app/trace.h"
#include "platform/core/engine.h"
#include "platform/headless/script.h"

class RunRecorder;
namespace engine {
class OnlineSocial;
struct RunEvidence;
}  // namespace engine

class GameApp {
public:
    // The trace, when asked for, goes to traceOut.
    GameApp(const Options& options, std::ostream& traceOut);
    ~GameApp();

    int RunHeadless(const engine::Script& script);
    int RunDesktop(const std::optional<engine::Script>& script);
    // Asked after every headless frame; true ends the session there.
    void SetStopCheck(std::function<bool()> stop) { stopCheck = std::move(stop); }

    // The run recorder while runs are recorded.
    RunRecorder* Recorder() const { return recorder.get(); }
    // The browser's frames drive the game from here on; returns only when the page cannot play
    // (no WebGL 2), with status 1.
    int RunWeb();
    // For the browser's measurements: the game's next frames at once, undrawn (milliseconds).
    double FramesBackToBack(int count);
    // For the browser's measurements: no trace lines while paused. The driver reads them through
    // the DevTools protocol, work between frames that a player's page does not do.
    void PauseTrace(bool paused) { tracePaused = paused; }

    // Whether scripts may click a layout rectangle of this name.
    static bool IsLayoutRect(const std::string& name);
    // The centre of a layout rectangle on the screen, in pixels, as the current layout places it.
    static std::optional<engine::Vector2> LayoutRectCentreOnScreen(const std::string& name);

private:
    Options options;
    TraceWriter trace;
    bool tracePaused = false;
    std::unique_ptr<engine::Engine> engine;
    struct Systems;
    std::unique_ptr<Systems> systems;
    std::function<bool()> stopCheck;
    std::unique_ptr<RunRecorder> recorder;
    int runsSaved = 0;
    int lastRunSaved = 0;
    // The leaderboard server's client, with --server (?server= in the browser) or the setting.
    std::unique_ptr<engine::OnlineSocial> online;

    void OpenSavedData();
    // A script recorded from a scene load starts at that scene, its clocks, screen and state.
    void StartEngine(const engine::Script* script);
    void Finish();
    // After each frame: a run that has just ended has its replay written to --replays.
    void SaveFinishedRun();
    // What the online service posts with the run that has just ended.
    std::optional<engine::RunEvidence> EvidenciaDaPartida() const;
};
