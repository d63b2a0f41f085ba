/*
 * Checks the leaderboard list, the lookup of a platform code by level name and the posting of
 * scores. Some tests use the engine's local service and read back its best runs; others put a
 * RecordingSocial in its place to refuse a report or to sign the player out. The answer to a
 * report arrives with the next frame, so a test steps the engine before it expects the outcome in
 * the log.
 */
#include "platform/services/culture.h"
#include "platform/services/social_service.h"
#include "social/PlacaresManager.h"
#include "social/SocialHelper.h"
#include "social/recording_social.h"
#include "support/engine_test.h"
#include "zembra/config.h"

namespace {

class PlacaresTest : public EngineTest {
protected:
    PlacaresManager& Manager() { return *PlacaresManager::GetInstance(); }
};

TEST_F(PlacaresTest, TheOneLeaderboardIsTheBestDistanceOnNuvem) {
    const PlacaresManager::Lista& lista = Manager().GetPlacares();
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0].codigo, "P01");
    EXPECT_EQ(lista[0].nomeNivel, "Nuvem");
    EXPECT_EQ(lista[0].valor, 0);
    EXPECT_EQ(lista[0].codigoGoogleGames, config::kLeaderboardBestDistance);
    EXPECT_EQ(lista[0].codigoGameCenter, "zembra.melhor_distancia");
    EXPECT_EQ(PlacaresManager::GetInstance(), &Manager());
}

TEST_F(PlacaresTest, ThePlatformCodeIsFoundByTheExactLevelName) {
    EXPECT_EQ(PlacaresManager::GetCodDaPlataforma("Nuvem"), config::kLeaderboardBestDistance);
    // A name without a leaderboard gives an empty code, not an error.
    EXPECT_EQ(PlacaresManager::GetCodDaPlataforma(""), "");
    EXPECT_EQ(PlacaresManager::GetCodDaPlataforma("nuvem"), "");
}

// A run of 123.46 is posted by the end of the run as 1234 tenths.
TEST_F(PlacaresTest, AScoreIsStoredAndLoggedOnceTheServiceHasAnswered) {
    Manager().AtualizarPlacar("Nuvem", 1234);
    // The report has been made but its callback has not run yet, so success must not be logged
    // already.
    EXPECT_FALSE(engine::Log::contains("Reported score successfully"));
    frame();
    EXPECT_TRUE(engine::Log::contains("Reported score successfully"));
    const std::vector<engine::ScoreEntry> runs =
        engine::localSocial().bestRuns(config::kLeaderboardBestDistance);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].score, 1234);
}

TEST_F(PlacaresTest, AFailedReportIsLogged) {
    RecordingSocial servico;
    // Must be set before the score is posted, because the service fixes its answer when the report
    // comes in.
    servico.accepts = false;
    Manager().AtualizarPlacar("Nuvem", 7);
    frame();
    ASSERT_EQ(servico.scores.size(), 1u);
    EXPECT_EQ(servico.scores[0],
              std::make_pair(int64_t{7}, std::string(config::kLeaderboardBestDistance)));
    EXPECT_TRUE(engine::Log::contains("Failed to report score"));
    EXPECT_FALSE(engine::Log::contains("Reported score successfully"));
}

TEST_F(PlacaresTest, NothingIsPostedSignedOutOrForAnotherLevel) {
    RecordingSocial servico;
    // These two calls are made while signed in, so the level name alone stops them. The third has
    // the right name and is stopped by the sign-in state.
    Manager().AtualizarPlacar("nuvem", 1234);
    Manager().AtualizarPlacar("", 1234);
    servico.signedIn = false;
    Manager().AtualizarPlacar("Nuvem", 1234);
    // Gives a callback posted by mistake time to run and leave a log line.
    frames(2);
    EXPECT_TRUE(servico.scores.empty());
    EXPECT_TRUE(engine::Log::lines().empty());
}

TEST_F(PlacaresTest, TheServicesLeaderboardViewShowsTheGamesLeaderboard) {
    // Called for its effect: creating the manager gives the local service its leaderboard.
    Manager();
    // Fixes the separators, so that 12345 tenths read as "1,234.5 m" whatever the machine's
    // locale.
    engine::Culture::setUserLocale("en_US");
    const engine::LeaderboardInfo& mostrado = engine::localSocial().shownLeaderboard();
    EXPECT_EQ(mostrado.id, config::kLeaderboardBestDistance);
    ASSERT_TRUE(mostrado.formatScore);
    EXPECT_EQ(mostrado.formatScore(12345), "1,234.5 m") << "scores are tenths of a metre";
}

TEST_F(PlacaresTest, TheSocialHelperNeverConnects) {
    SocialHelper::Logar();
    EXPECT_FALSE(SocialHelper::Conectando());
    EXPECT_FALSE(SocialHelper::Sincronizando());
    EXPECT_EQ(SocialHelper::GetInstance(), SocialHelper::GetInstance());
}

}  // namespace
