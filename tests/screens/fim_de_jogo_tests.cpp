// The end of a run: the best distance stored and saved before the wait, the score posted in
// tenths while signed in, and the score screen opened a second after the fall with the result.
#include <algorithm>
#include <string>

#include "cena_de_jogo.h"
#include "platform/services/social_service.h"
#include "zembra/config.h"

namespace {

// Ends a run by writing a distance and the fall into the player status, then checks the profile,
// the saved settings, the leaderboard and the score screen. ComecarCorrida has to come before
// Cair, because it reloads the scene and Status() finds the component of the current one. The
// profile and the leaderboard are not part of that scene, so each case sets its own stored best or
// compares counts.
class FimDeJogoTest : public CenaDeJogoTest {
protected:
    void Cair(float distancia) {
        Status()->distanciaPercorrida = distancia;
        Status()->caiu = true;
        frame();
    }

    std::vector<engine::ScoreEntry> Placar() const {
        return engine::localSocial().bestRuns(config::kLeaderboardBestDistance);
    }
};

TEST_F(FimDeJogoTest, BestDistanceIsSavedBeforeTheWaitAndTheScreenOpensASecondLater) {
    ComecarCorrida();
    Cair(12.34f);
    EXPECT_TRUE(Gm()->FoiFimDeJogo());
    EXPECT_FLOAT_EQ(PlayerInfo::GetInstance()->GetDistancia(), 12.34f);
    // The saved text keeps one decimal, 12.3, while the value in memory is still 12.34.
    EXPECT_NE(engine::settings().getString("pix").find("d=\"12.3\""), std::string::npos);
    EXPECT_FALSE(engine::settings().hasPendingChanges());  // flushed
    EXPECT_EQ(Trilha()->clip(), gameover);
    EXPECT_FALSE(Trilha()->loop());
    // At 0.95 s neither the screen nor the score is there yet; 0.1 s more crosses the one second
    // wait.
    runFor(0.95);
    EXPECT_EQ(Tela(), nullptr);
    EXPECT_TRUE(Placar().empty());
    runFor(0.1);
    ASSERT_NE(Tela(), nullptr);
    EXPECT_TRUE(Tela()->montado);
    EXPECT_FLOAT_EQ(Tela()->distancia, 12.34f);
}

TEST_F(FimDeJogoTest, NewRecordOnlyWhenAStoredBestWasBeaten) {
    // A tie is no record: 10 after 10 announces nothing. A shorter run leaves the stored best
    // alone, as 20 stays after 10.
    const struct {
        float guardado, corrida;
        bool novo;
        float recorde;
    } casos[] = {
        {0, 10, false, 10},  // the first run sets the record without announcing it
        {5, 10, true, 10},  {10, 10, false, 10}, {20, 10, false, 20}, {5, 0, false, 5},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.guardado) + " then " + std::to_string(c.corrida));
        PlayerInfo::GetInstance()->distancia = c.guardado;
        ComecarCorrida();
        Cair(c.corrida);
        runFor(1.05);
        ASSERT_NE(Tela(), nullptr);
        EXPECT_EQ(Tela()->novoRecorde, c.novo);
        EXPECT_FLOAT_EQ(Tela()->distanciaRecorde, c.recorde);
        EXPECT_FLOAT_EQ(PlayerInfo::GetInstance()->GetDistancia(), c.recorde);
    }
}

TEST_F(FimDeJogoTest, ScoreIsPostedInTenthsOnlyWhileSignedIn) {
    const auto quantos = [this](int64_t pontos) {
        const auto placar = Placar();
        return std::count_if(placar.begin(), placar.end(),
                             [pontos](const engine::ScoreEntry& e) { return e.score == pontos; });
    };
    const struct {
        float distancia;
        int64_t pontos;
    } casos[] = {{12.34f, 123}, {0.09f, 0}, {123.46f, 1234}};
    // The tenths are cut, not rounded: 0.09 gives 0.9 and posts 0, and 123.46 gives 1234.6 and
    // posts 1234.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.distancia);
        ComecarCorrida();
        const auto antes = quantos(c.pontos);
        Cair(c.distancia);
        runFor(1.05);
        EXPECT_EQ(quantos(c.pontos), antes + 1);
    }

    engine::localSocial().setSignedOutOverride(true);
    const size_t antes = Placar().size();
    ComecarCorrida();
    Cair(50);
    runFor(1.05);
    EXPECT_NE(Tela(), nullptr);  // the screen opens all the same
    engine::localSocial().setSignedOutOverride(false);
    EXPECT_EQ(Placar().size(), antes);
}

}  // namespace
