/*
 * Plays a replay to its end or to the walker's fall and fills in what the run achieved.
 * CheckReplay turns away text that is too large or does not parse, then asks Refuse about its
 * start, state, length and events, and only then builds a GameApp. A stop check copies the run's
 * figures as soon as the game is over, and UnlockCollector catches the achievements those figures
 * earn.
 */
#include "app/replay_check.h"

#include <ostream>
#include <streambuf>
#include <variant>

#include "app/game_app.h"
#include "app/run_recorder.h"
#include "game/GameManager.h"
#include "platform/core/log.h"
#include "platform/core/statics.h"
#include "platform/services/social_service.h"
#include "scenes/Cenas.h"
#include "social/ConquistasManager.h"

namespace {

// Signed in, and keeps the achievements a run reports instead of sending them anywhere.
class UnlockCollector : public engine::SocialService {
public:
    std::vector<std::string> unlocked;

    bool isSignedIn() const override { return true; }
    void reportScore(int64_t, const std::string&, std::function<void(bool)>) override {}
    void reportAchievement(const std::string& id, double progress,
                           std::function<void(bool)>) override {
        // Partial progress is dropped: a report of 50 leaves no trace, one of 100 records the id.
        if (progress >= 100) {
            unlocked.push_back(id);
        }
    }
    void showLeaderboard() override {}
    void showAchievements() override {}
    engine::SocialView openView() const override { return engine::SocialView::None; }
};

struct NullBuffer : std::streambuf {
    // There is no buffer, so characters arrive here one by one; returning the character reports
    // success and the stream stays good.
    int overflow(int c) override { return c; }
};

// Returns the first reason found, or an empty text when the replay may be played. The start is
// tested first because later tests read script.start.
std::string Refuse(const engine::Script& script, const ReplayLimits& limits) {
    if (!script.start || !script.seed || !script.screen) {
        return "the replay does not say where its run starts (start, seed and screen lines)";
    }
    if (!engine::Engine::hasScene(script.start->scene)) {
        return "no scene named " + script.start->scene;
    }
    if (!EstadoDaPartidaValido(script.state)) {
        return "the replay's game state has unknown names or values";
    }
    // Measured from the start line, since a recorded clock need not begin at 0: a start at 500 and
    // an end at 11300 make 10800 seconds, just what the default allows.
    if (script.endTime() - script.start->unscaledTime > limits.maxSeconds) {
        return "the replay is longer than the longest run checked";
    }
    if (static_cast<long>(script.frameTimes.size()) > limits.maxFrames) {
        return "the replay has more frames than the longest run checked";
    }
    for (const engine::ScriptEvent& e : script.events) {
        if (!e.target.empty() && !GameApp::IsLayoutRect(e.target)) {
            return "line " + std::to_string(e.line) + ": no layout rectangle named " + e.target;
        }
        if (e.time < script.start->unscaledTime) {
            return "line " + std::to_string(e.line) + ": an event before the replay's start";
        }
    }
    return "";
}

}  // namespace

CheckedRun CheckReplay(const std::string& replay, const ReplayLimits& limits) {
    CheckedRun run;
    if (replay.size() > limits.maxBytes) {
        run.unplayable = "the replay is larger than the largest run checked";
        return run;
    }
    auto parsed = engine::parseScript(replay);
    if (const auto* error = std::get_if<engine::ScriptError>(&parsed)) {
        run.unplayable = error->describe();
        return run;
    }
    const engine::Script& script = std::get<engine::Script>(parsed);
    engine::Statics::resetAll();
    engine::Log::setQuiet(true);
    // Comes before Refuse, whose scene test needs the scenes registered.
    RegistrarCenas();
    run.unplayable = Refuse(script, limits);
    if (!run.unplayable.empty()) {
        return run;
    }

    Options options;
    options.headless = true;
    options.memoryOnly = true;
    options.unseen = true;
    options.noAds = true;
    // Declared before app, which keeps a reference to the stream, so both outlive it.
    NullBuffer nothing;
    std::ostream noTrace(&nothing);
    GameApp app(options, noTrace);
    // Answers false until a game manager and player exist and the game is over. If the script ends
    // first, fell stays false and the figures stay at zero.
    app.SetStopCheck([&run] {
        const GameManager* gm = GameManager::GetInstance();
        if (!gm || !gm->FoiFimDeJogo() || !gm->playerStatus) {
            return false;
        }
        run.fell = true;
        run.distance = gm->playerStatus->distanciaPercorrida;
        run.balancingTime = gm->playerStatus->maxTempoParado;
        run.level = gm->nomeDoNivel;
        return true;
    });
    app.RunHeadless(script);
    if (run.fell) {
        UnlockCollector collector;
        // The collector lives only in this block, so it is withdrawn before the block ends;
        // otherwise the engine would be left with a dead object.
        engine::useSocialService(&collector);
        ConquistasManager::GetInstance()->VerificarDesempenho(run.level, run.distance,
                                                              run.balancingTime);
        engine::useSocialService(nullptr);
        run.achievements = collector.unlocked;
    }
    engine::Statics::resetAll();
    return run;
}
