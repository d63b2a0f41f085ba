// Walking by touch and balancing by tilt.
#include "support/run_fixture.h"

namespace {

class WalkingTest : public RunFixture {
protected:
    void SetUp() override {
        CriarJogador();
        jogador->sendMessage("Inicializar");
        frame();
    }
};

TEST_F(WalkingTest, ATouchWalksAlongZAtTheStepTimesSpeedAndLiftingItStopsAtOnce) {
    frame(Input(2, 0));
    frame(Input(2, 0));
    // The step of 0.02 times the speed of 75 gives 1.5 units per second.
    EXPECT_FLOAT_EQ(corpo->velocity().z, 0.02f * 75);
    EXPECT_FLOAT_EQ(corpo->velocity().x, 0);
    EXPECT_FLOAT_EQ(corpo->velocity().y, 0);
    const engine::Vector3 antes = jogador->position();
    frame(Input(1, 0));
    EXPECT_GT(jogador->position().z, antes.z);
    EXPECT_FLOAT_EQ(jogador->position().x, antes.x);
    EXPECT_FLOAT_EQ(jogador->position().y, antes.y);
    // The stop is checked after two frames without a touch, in the same way as the start.
    frame(Input(0, 0));
    frame(Input(0, 0));
    EXPECT_FLOAT_EQ(corpo->velocity().z, 0);
}

TEST_F(WalkingTest, TiltMovesTheBalanceBySixtyTimesTheAccelerationPerSecond) {
    for (int i = 0; i < 60; ++i) {
        frame(Input(0, 0.25f));
    }
    // Sixty frames make one second, so a tilt of 0.25 adds 60 x 0.25 = 15.
    EXPECT_NEAR(status->equilibrio, 15.0f, 1e-3f);
    for (int i = 0; i < 60; ++i) {
        frame(Input(1, -0.25f));  // walking never doubles the player's own share
    }
    // The opposite tilt for another second takes the 15 back to 0. Doubled by walking, it would
    // end at -15.
    EXPECT_NEAR(status->equilibrio, 0.0f, 1e-3f);
}

TEST_F(WalkingTest, PausedFramesMoveNothing) {
    // Touch and tilt keep arriving in all thirty frames, yet neither may act while time stands
    // still.
    engine.setTimeScale(0);
    for (int i = 0; i < 30; ++i) {
        frame(Input(1, 0.5f));
    }
    EXPECT_FLOAT_EQ(status->equilibrio, 0);
    EXPECT_FLOAT_EQ(corpo->velocity().z, 0);
}

}  // namespace
