// Whole headless sessions of the game, run from the example scripts as a player would.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/core/statics.h"
#include "platform/headless/script.h"
#include "platform/services/culture.h"
#include "platform/services/social_service.h"
#include "zembra/config.h"

namespace {

namespace fs = std::filesystem;

// One frame of the trace, with the few fields the tests read.
struct Quadro {
    std::string linha;

    // Searches the line for the quoted key and a colon instead of parsing JSON. A quoted value
    // ends at the next quote, any other at the next comma or brace: in
    // {"distance":12.5,"screen":"run"} the results are 12.5 and run. A missing key gives nullopt.
    std::optional<std::string> texto(const std::string& chave) const {
        const std::string marca = "\"" + chave + "\":";
        const size_t i = linha.find(marca);
        if (i == std::string::npos) {
            return std::nullopt;
        }
        size_t inicio = i + marca.size();
        size_t fim = linha.find_first_of(",}", inicio);
        if (linha[inicio] == '"') {
            ++inicio;
            fim = linha.find('"', inicio);
        }
        return linha.substr(inicio, fim - inicio);
    }
    // Throws when the key is missing or the value is null, so fields that may be absent are tested
    // with texto first.
    double numero(const std::string& chave) const { return std::stod(texto(chave).value()); }
    std::string tela() const { return texto("screen").value(); }
    // A frame without the key counts as not fallen, because an empty optional equals no string.
    bool caiu() const { return texto("fallen") == "true"; }
};

struct Sessao {
    std::vector<Quadro> quadros;
    std::string traco;
    fs::path dados;

    // Collapses neighbouring frames of the same screen but keeps returns: run, run, score, run
    // becomes run, score, run.
    std::vector<std::string> Telas() const {
        std::vector<std::string> telas;
        for (const Quadro& q : quadros) {
            if (telas.empty() || telas.back() != q.tela()) {
                telas.push_back(q.tela());
            }
        }
        return telas;
    }
};

class SessionTest : public ::testing::Test {
protected:
    // Plays one example script from an empty data folder and splits the trace into frames. The
    // process id in the folder name keeps test processes running side by side apart.
    Sessao Jogar(const std::string& exemplo) {
        engine::Statics::resetAll();
        engine::Log::setQuiet(true);
        // Log checks made after the session then see its own lines alone.
        engine::Log::clear();
        engine::Culture::setUserLocale("en_US");
        const fs::path dados = fs::temp_directory_path() /
                               ("zembra-session-" + std::to_string(::getpid()) + "-" + exemplo);
        fs::remove_all(dados);

        std::ifstream arquivo(fs::path(ZEMBRA_SOURCE_DIR) / "scripts" / "examples" / exemplo);
        std::stringstream texto;
        texto << arquivo.rdbuf();
        auto script = engine::parseScript(texto.str());
        EXPECT_TRUE(std::holds_alternative<engine::Script>(script));

        Options options;
        options.headless = true;
        options.trace = true;
        options.dataDir = dados.string();
        std::ostringstream traco;
        {
            // The inner block destroys the app before the trace is read and before a test opens
            // the same database.
            GameApp app(options, traco);
            EXPECT_EQ(app.RunHeadless(std::get<engine::Script>(script)), 0);
        }
        Sessao s;
        s.traco = traco.str();
        s.dados = dados;
        std::istringstream linhas(s.traco);
        for (std::string linha; std::getline(linhas, linha);) {
            s.quadros.push_back({linha});
        }
        return s;
    }

    // Points the process-wide settings at the database the session left behind. Callers switch
    // back with openInMemory so that later tests do not work on that file.
    static engine::Settings& Abrir(const Sessao& s) {
        engine::settings().open(s.dados / "zembra.db");
        return engine::settings();
    }
};

TEST_F(SessionTest, AWholeSessionGoesThroughEveryScreenAndKeepsWhatThePlayerDid) {
    const Sessao s = Jogar("sessao_completa.txt");
    EXPECT_EQ(s.Telas(),
              (std::vector<std::string>{"splash", "menu", "intro", "run", "score", "ad", "score",
                                        "run", "score", "menu", "options", "menu"}));
    // The first score frame carries the first run's distance. Both the saved record and the top of
    // the leaderboard are compared with it, which holds as long as the script's second run goes no
    // further.
    float primeira = 0;
    for (const Quadro& q : s.quadros) {
        if (q.tela() == "score") {
            primeira = static_cast<float>(q.numero("distance"));
            break;
        }
    }
    ASSERT_GT(primeira, 0);

    engine::Settings& guardados = Abrir(s);
    // Sound off, a chosen language and a finished tutorial differ from a new player's record, so
    // they show that the session's changes were saved.
    const std::string esperado =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><PlayerInfo><Jogador d=\"" +
        engine::Culture::formatInvariantN1(primeira) + "\" s=\"0\" e=\"0\" i=\"pt\" t=\"0\" " +
        "/></PlayerInfo>";
    EXPECT_EQ(guardados.getString("pix"), esperado);

    // Both runs reached the local leaderboard, in tenths.
    const auto placar = engine::localSocial().bestRuns(config::kLeaderboardBestDistance);
    ASSERT_EQ(placar.size(), 2u);
    // The cast cuts off where the saved text rounds: 12.36 is 123 here but 12.4 in the record.
    EXPECT_EQ(placar[0].score, static_cast<int64_t>(primeira * 10));
    guardados.openInMemory();
}

TEST_F(SessionTest, TheWindAloneDriftsTheBalanceUntilItPassesFifty) {
    const Sessao s = Jogar("vento_derruba.txt");
    // The wind pushes after the balance is checked, so the fall shows one frame after the
    // balance has passed 50.
    size_t alem = 0;
    // Stops at the first frame whose balance is beyond 50 to either side. Frames with no balance
    // are walked over, and texto comes first because numero would throw on them.
    while (alem < s.quadros.size() && !(s.quadros[alem].texto("balance") &&
                                        std::fabs(s.quadros[alem].numero("balance")) > 50)) {
        EXPECT_FALSE(s.quadros[alem].caiu());
        ++alem;
    }
    // Guards the index below and also fails when the balance never passed 50.
    ASSERT_LT(alem + 1, s.quadros.size());
    EXPECT_TRUE(s.quadros[alem + 1].caiu());
    EXPECT_GT(s.quadros[alem].numero("distance"), 10);
}

TEST_F(SessionTest, ABalancedWalkPassesTrackPiecesWhileSceneryAndVultureAreRecycled) {
    const Sessao s = Jogar("caminhada_equilibrada.txt");
    const Quadro& fim = s.quadros.back();
    EXPECT_FALSE(fim.caiu());
    EXPECT_GT(fim.numero("distance"), 80);
    EXPECT_GE(fim.numero("track"), 120);
    int passagens = 0;
    double vultureAntes = 0;
    for (const Quadro& q : s.quadros) {
        if (q.tela() != "run") {
            continue;
        }
        // The pool of twelve never runs dry: passed objects are freed as new ones are placed.
        EXPECT_GE(q.numero("scenery"), 4) << q.linha;
        EXPECT_LE(q.numero("scenery"), 8) << q.linha;
        if (q.texto("vultureZ")) {
            // A jump of more than 20 between sightings means the vulture was placed ahead again:
            // 30 to 31 adds nothing, 31 to 90 adds one. The start value of 0 lets a first sighting
            // beyond 20 count too.
            passagens += q.numero("vultureZ") > vultureAntes + 20 ? 1 : 0;
            vultureAntes = q.numero("vultureZ");
        }
    }
    EXPECT_GE(passagens, 3);
}

TEST_F(SessionTest, ALongRunEarnsItsMedalsInTheLocalAchievements) {
    const Sessao s = Jogar("caminhada_com_medalhas.txt");
    EXPECT_EQ(s.quadros.back().tela(), "score");
    Abrir(s);
    std::vector<std::string> ganhas;
    for (const auto& conquista : engine::localSocial().achievements()) {
        if (conquista.unlocked) {
            ganhas.push_back(conquista.info.id);
        }
    }
    // Comparing the whole list also proves that no other achievement was unlocked.
    EXPECT_EQ(ganhas, (std::vector<std::string>{config::kAchievementBrassMedal,
                                                config::kAchievementBronzeMedal}));
    engine::settings().openInMemory();
}

TEST_F(SessionTest, LeaningHardIntoTheVulturesSideGetsHimKnockedDown) {
    const Sessao s = Jogar("abutre_derruba.txt");
    EXPECT_TRUE(engine::Log::contains("derrubado pelo inimigo"));
    for (const Quadro& q : s.quadros) {
        if (q.caiu()) {
            // A positive product means equal signs, so the player leans to the vulture's side: -30
            // and -2 give 60.
            EXPECT_GT(q.numero("balance") * q.numero("vultureX"), 0) << q.linha;
            // Below 50 the balance alone does not cause a fall, which leaves the vulture as the
            // cause.
            EXPECT_LT(std::fabs(q.numero("balance")), 50);
            break;
        }
    }
}

TEST_F(SessionTest, TheSameScriptGivesTheSameTraceBitForBit) {
    const std::string primeira = Jogar("abutre_derruba.txt").traco;
    // Jogar wipes the data folder, so the second session does not start from what the first one
    // saved.
    const std::string segunda = Jogar("abutre_derruba.txt").traco;
    EXPECT_FALSE(primeira.empty());
    EXPECT_EQ(primeira, segunda);
}

}  // namespace
