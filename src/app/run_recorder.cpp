/*
 * Records each load of the game scene as a script that can be replayed on its own. A scene load
 * drops the previous recording and may start another, frames are added while one is open, and
 * FinishReplay closes it and keeps the text until the next load. The free functions write, check
 * and restore the two game values a replay carries beside its seed, clocks and screen.
 */
#include "app/run_recorder.h"

#include <cstdint>

#include "data/PlayerInfo.h"
#include "game/GameManager.h"
#include "platform/core/random.h"

namespace {

constexpr const char* kCenaDaPartida = "Jogo";

// A fresh seed drawn from the session's own generator, so a headless session stays repeatable.
uint64_t NovaSemente() {
    const auto alto = static_cast<uint64_t>(engine::Random::range(0, 1 << 30));
    const auto baixo = static_cast<uint64_t>(engine::Random::range(0, 1 << 30));
    // The shift leaves the low 30 bits to baixo: alto 3 and baixo 5 give 3221225477.
    return (alto << 30) | baixo;
}

}  // namespace

std::map<std::string, std::string> EstadoDaPartida() {
    return {{"replay", GameManager::replay ? "1" : "0"},
            {"tutorial", std::to_string(PlayerInfo::GetInstance()->GetTutorial())}};
}

bool EstadoDaPartidaValido(const std::map<std::string, std::string>& estado) {
    // An empty map passes, and AplicarEstadoDaPartida then leaves both values as they are.
    for (const auto& [nome, valor] : estado) {
        if ((nome != "replay" && nome != "tutorial") || (valor != "0" && valor != "1")) {
            return false;
        }
    }
    return true;
}

void AplicarEstadoDaPartida(const std::map<std::string, std::string>& estado) {
    for (const auto& [nome, valor] : estado) {
        if (nome == "replay") {
            GameManager::replay = valor == "1";
        } else if (nome == "tutorial") {
            PlayerInfo::GetInstance()->SetTutorial(valor == "1" ? 1 : 0);
        }
    }
}

RunRecorder::RunRecorder(engine::Engine& engine, engine::ScriptRecorder::ToCanvas toCanvas)
    : engine_(engine), toCanvas_(std::move(toCanvas)) {
    // Both observers hold this, so the destructor has to remove them, and the engine must outlive
    // the recorder.
    engine_.setSceneLoadObserver([this](const std::string& name) { StartScene(name); });
    engine_.setFrameObserver([this](const engine::FrameInput& input, double elapsed) {
        if (recorder_) {
            recorder_->record(input, elapsed);
        }
    });
}

RunRecorder::~RunRecorder() {
    engine_.setSceneLoadObserver(nullptr);
    engine_.setFrameObserver(nullptr);
}

void RunRecorder::StartScene(const std::string& name) {
    // Any scene load discards the previous run, finished or not, so FinishReplay has to be called
    // before the next one.
    recorder_.reset();
    finished_.reset();
    if (name != kCenaDaPartida) {
        return;
    }
    ++runs_;
    // The scene's objects are placed with random numbers: a seed of its own at each load lets a
    // replay start from this load alone.
    const uint64_t semente = NovaSemente();
    engine::Random::seed(semente);
    const engine::Engine::Clock relogio = engine_.clock();
    engine::Script cabecalho;
    cabecalho.seed = semente;
    cabecalho.start = engine::ScriptStart{name, relogio.unscaledTime, relogio.gameTime,
                                          relogio.physicsAccumulator, relogio.timeScale};
    cabecalho.screen = {engine_.screenWidth(), engine_.screenHeight()};
    cabecalho.state = EstadoDaPartida();
    // str empties the text and clear resets the stream's error flags. The old recorder is gone by
    // now, so it cannot write into the new text.
    text_.str("");
    text_.clear();
    recorder_ = std::make_unique<engine::ScriptRecorder>(text_, toCanvas_, cabecalho);
}

std::optional<std::string> RunRecorder::FinishReplay() {
    // The first call after a run starts closes the script and keeps its text; later calls return
    // the same text. With no run since the last scene load the result is empty.
    if (recorder_) {
        recorder_->finish();
        recorder_.reset();
        finished_ = text_.str();
    }
    return finished_;
}
