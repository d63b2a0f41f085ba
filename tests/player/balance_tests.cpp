// The character's balance, distance, standing time and fall.
#include "support/run_fixture.h"

namespace {

class BalanceTest : public RunFixture {
protected:
    void SetUp() override { NovoJogador(); }

    // A character of his own for each case: a fall is for good.
    void NovoJogador() {
        if (jogador) {
            jogador->destroy();
        }
        CriarJogador();
        jogador->sendMessage("Inicializar");
    }
};

TEST_F(BalanceTest, TheLimitsThemselvesKeepHimUprightAndBeyondThemHeFalls) {
    const struct {
        float balance;
        bool falls;
    } cases[] = {{50, false}, {-50, false}, {50.01f, true}, {-50.01f, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.balance);
        NovoJogador();
        status->equilibrio = c.balance;
        frame();
        EXPECT_EQ(status->Caiu(), c.falls);
    }
}

// Below a forward speed of 0.2 he is standing, and the standing time grows; above it he walks,
// and the stretch closes.
TEST_F(BalanceTest, StandingIsAForwardSpeedOfAtMostTwoTenths) {
    const struct {
        float speed;
        bool standing;
    } cases[] = {{0, true}, {0.15f, true}, {0.25f, false}, {1.5f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        NovoJogador();
        controle->setEnabled(false);
        runFor(0.5);
        corpo->setVelocity({0, 0, c.speed});
        frame();
        if (c.standing) {
            EXPECT_GT(status->tempoParado, 0.5f);
        } else {
            EXPECT_EQ(status->tempoParado, 0.0f);
            EXPECT_GT(status->maxTempoParado, 0.45f);
        }
    }
}

TEST_F(BalanceTest, FallReleasesTheBodyWithOneForceAndTorqueInTheLeansDirection) {
    frame();
    status->equilibrio = -60;
    frame();  // the frame tick that sees the balance beyond the limit
    ASSERT_TRUE(status->caiu);
    status->Cair();  // a second fall in the same frame changes nothing
    const float mass = corpo->mass();
    frames(2);
    const float n = -60.0f / 50.0f;
    // One physics step of the continuous force: dv = F x 0.02 / m; gravity is on from now on.
    EXPECT_NEAR(corpo->velocity().x, 130 * n * 0.02f / mass, 1e-3f);
    EXPECT_TRUE(corpo->useGravity());
    EXPECT_LT(corpo->angularVelocity().y, 0.0f);
}

TEST_F(BalanceTest, UprightFallByContactGoesStraightUpWithoutSpin) {
    frame();
    status->Cair();
    frames(1);
    EXPECT_NEAR(corpo->velocity().x, 0.0f, 1e-6f);
    EXPECT_GT(corpo->velocity().y, 0.0f);
    EXPECT_NEAR(corpo->angularVelocity().y, 0.0f, 1e-6f);
}

TEST_F(BalanceTest, WindPushesAWalkingCharacterTwiceAsHard) {
    frame(Input(0));
    status->InfluenciarEquilibrio(1, false);
    EXPECT_FLOAT_EQ(status->equilibrio, 1);
    frame(Input(1));  // the physics tick sets the walking velocity
    frame(Input(1));
    status->InfluenciarEquilibrio(1, false);
    EXPECT_FLOAT_EQ(status->equilibrio, 3);
    status->InfluenciarEquilibrio(1, true);
    EXPECT_FLOAT_EQ(status->equilibrio, 4);
}

TEST_F(BalanceTest, StandingBeforeTheFirstStepCountsAsAStretch) {
    runFor(2.0);
    for (int i = 0; i < 60; ++i) {
        frame(Input(1));
    }
    EXPECT_NEAR(status->maxTempoParado, 2.0f, 0.05f);
    EXPECT_NEAR(status->tempoParado, 0.0f, 1e-6f);
    EXPECT_GT(status->distanciaPercorrida, 1.0f);
}

TEST_F(BalanceTest, ACharacterWhoNeverWalksBalancedUntilTheFall) {
    runFor(3.0);
    status->equilibrio = 51;
    frame();
    EXPECT_TRUE(status->caiu);
    EXPECT_NEAR(status->maxTempoParado, 3.0f + 1.0f / 60, 0.02f);
}

TEST_F(BalanceTest, AfterTheFallDistanceAndInputChangeNothingThatIsRead) {
    for (int i = 0; i < 60; ++i) {
        frame(Input(1));
    }
    status->Cair();
    const float distancia = status->distanciaPercorrida;
    const float equilibrio = status->equilibrio;
    for (int i = 0; i < 60; ++i) {
        frame(Input(1, 0.5f));
    }
    EXPECT_FLOAT_EQ(status->distanciaPercorrida, distancia);
    EXPECT_FLOAT_EQ(status->equilibrio, equilibrio);
    EXPECT_FLOAT_EQ(PlayerController::GetEixos().x, 15.0f);  // the axes still follow the input
    EXPECT_FLOAT_EQ(PlayerController::GetEixos().y, 1.0f);
}

TEST_F(BalanceTest, VultureContactLogsAndFellsOnce) {
    engine::Object& abutre = engine.createObject("Abutre");
    abutre.setTag("Inimigo");
    engine::Object& nuvem = engine.createObject("Nuvem");
    status->onTrigger(nuvem);
    EXPECT_FALSE(status->caiu);
    status->onTrigger(abutre);
    EXPECT_TRUE(status->caiu);
    EXPECT_TRUE(engine::Log::contains("derrubado pelo inimigo"));
}

}  // namespace
