#pragma once
// Each run of the game recorded as a replay while it is played: from every load of the game
// scene, the seed the scene starts from, the clocks, the screen and the game state a run depends
// on, then every frame's input. A headless session plays such a replay again exactly (the
// server verifies a posted run that way).
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "platform/core/engine.h"
#include "platform/headless/script.h"
#include "platform/headless/script_recorder.h"

// The game state at a scene load that a run depends on, as script state lines.
std::map<std::string, std::string> EstadoDaPartida();
// Whether a recorded state names only what EstadoDaPartida gives, with its values.
bool EstadoDaPartidaValido(const std::map<std::string, std::string>& estado);
// Puts a recorded state back before the scene is built (a valid one).
void AplicarEstadoDaPartida(const std::map<std::string, std::string>& estado);

class RunRecorder {
public:
    RunRecorder(engine::Engine& engine, engine::ScriptRecorder::ToCanvas toCanvas);
    ~RunRecorder();
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // The replay of the run in the current game scene, ended at the first call; later calls in
    // the same scene give the same text. Nothing outside the game scene.
    std::optional<std::string> FinishReplay();
    // Loads of the game scene so far: which run the replay is of.
    int Runs() const { return runs_; }

private:
    engine::Engine& engine_;
    engine::ScriptRecorder::ToCanvas toCanvas_;
    std::ostringstream text_;
    std::unique_ptr<engine::ScriptRecorder> recorder_;
    std::optional<std::string> finished_;
    int runs_ = 0;

    void StartScene(const std::string& name);
};
