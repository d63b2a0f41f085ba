// A run recorded while it is played replays headless to the same fall and distance, the way the
// server checks a posted run.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/game_app.h"
#include "app/replay_check.h"
#include "app/run_recorder.h"
#include "game/GameManager.h"
#include "platform/core/log.h"
#include "platform/core/statics.h"
#include "platform/headless/script.h"

namespace {

// The replay text of one run beside the results the live game showed, which the replay has to
// reproduce.
struct RecordedRun {
    std::string replay;
    float distance = 0;
    float balancingTime = 0;
};

// A file that cannot be opened yields an empty string, not an error.
std::string Exemplo(const std::string& nome) {
    std::ifstream arquivo(std::string(ZEMBRA_SOURCE_DIR) + "/scripts/examples/" + nome);
    std::stringstream texto;
    texto << arquivo.rdbuf();
    return texto.str();
}

// Plays a script as the game does with an online service: every run recorded, its replay taken
// at the run's end.
std::vector<RecordedRun> Jogar(const std::string& script) {
    // Static state from an earlier session in this process has to go before the new app is built.
    engine::Statics::resetAll();
    engine::Log::setQuiet(true);
    Options options;
    options.headless = true;
    options.memoryOnly = true;
    options.recordRuns = true;
    std::ostringstream traco;
    GameApp app(options, traco);
    std::vector<RecordedRun> runs;
    int visto = 0;
    // The stop check serves as a hook: it returns false, so it does not end the session. visto
    // holds the run count at the last capture, so a run is taken once however often the check is
    // called while the game is over.
    app.SetStopCheck([&] {
        const GameManager* gm = GameManager::GetInstance();
        if (gm && gm->FoiFimDeJogo() && app.Recorder()->Runs() != visto) {
            visto = app.Recorder()->Runs();
            if (const auto replay = app.Recorder()->FinishReplay()) {
                // Copied at game over, while the status still belongs to the finished run.
                runs.push_back({*replay, gm->playerStatus->distanciaPercorrida,
                                gm->playerStatus->maxTempoParado});
            }
        }
        return false;
    });
    EXPECT_EQ(app.RunHeadless(std::get<engine::Script>(engine::parseScript(script))), 0);
    return runs;
}

TEST(ReplayCheck, EveryRecordedRunReplaysToItsOwnFallAndDistance) {
    for (const std::string exemplo :
         {"sessao_completa.txt", "vento_derruba.txt", "caminhada_equilibrada.txt"}) {
        SCOPED_TRACE(exemplo);
        const std::vector<RecordedRun> runs = Jogar(Exemplo(exemplo));
        // The whole session plays two runs, the other scripts one.
        ASSERT_EQ(runs.size(), exemplo == "sessao_completa.txt" ? 2u : 1u);
        EXPECT_GT(runs.back().distance, 1.0f);
        for (const RecordedRun& run : runs) {
            const CheckedRun checked = CheckReplay(run.replay);
            EXPECT_EQ(checked.unplayable, "");
            EXPECT_TRUE(checked.fell);
            // Compared exactly, with no tolerance, so the slightest drift between live play and
            // replay fails.
            EXPECT_EQ(checked.distance, run.distance);
            EXPECT_EQ(checked.balancingTime, run.balancingTime);
            EXPECT_EQ(checked.level, "Nuvem");
        }
    }
}

}  // namespace
