// The camera's menu framing, swing into the play framing, and following.
#include "player/CameraController.h"
#include "support/engine_test.h"

namespace {

class CameraTest : public EngineTest {
protected:
    engine::Object* jogador = nullptr;
    engine::Object* camera = nullptr;
    CameraController* controle = nullptr;

    void Criar(engine::Vector3 menuRot) {
        jogador = &engine.createObject("Jogador");
        jogador->setPosition({0, 3.33f, 0});
        camera = &engine.createObject("Camera");
        camera->setPosition({0, 4.0f, -6.0f});
        camera->setEulerAngles({8, 0, 0});
        // The component and its settings go in as one batch; directly after it the camera already
        // stands in the menu framing.
        engine.beginBatch();
        controle = &camera->addComponent<CameraController>();
        controle->jogador = jogador;
        controle->cameraMenuOffset = {1.5f, 0.8f, 3.0f};
        controle->cameraMenuRot = menuRot;
        engine.endBatch();
    }
};

TEST_F(CameraTest, CreationTakesTheMenuFramingAndWaitsDisabled) {
    Criar({5, 200, 0});
    EXPECT_FALSE(controle->enabled());
    // The distance comes from the positions before the menu framing: 4.0 - 3.33 = 0.67 in height
    // and 6 in depth, about 6.04 in a straight line.
    EXPECT_NEAR(controle->distanciaFixa, std::sqrt(0.67f * 0.67f + 36.0f), 1e-4f);
    EXPECT_NEAR(camera->position().x, 1.5f, 1e-5f);
    EXPECT_NEAR(camera->eulerAngles().y, 200.0f, 1e-3f);
    frames(10);
    EXPECT_NEAR(camera->position().x, 1.5f, 1e-5f);
}

TEST_F(CameraTest, TheSwingEndsWithinTheThresholdThenFollowsAtHeightFour) {
    Criar({5, 200, 0});
    controle->setEnabled(true);
    int quadros = 0;
    // The limit of 600 frames turns a swing that never ends into a failure instead of a hang.
    while (!controle->corrigiuCamera && quadros < 600) {
        frame();
        ++quadros;
    }
    EXPECT_TRUE(controle->corrigiuCamera);
    EXPECT_GT(quadros, 30);
    // Exact equality is meant: the swing finishes on the fixed rotation itself, not merely near
    // it.
    EXPECT_EQ(camera->rotation(), controle->rotFixa);
    jogador->setPosition({0.5f, 1.0f, 20});
    frame();
    // Sideways the camera copies the character, its height stays 4 although he is now at 1, and in
    // depth it keeps the fixed distance: 20 - 6.04 = 13.96.
    EXPECT_NEAR(camera->position().x, 0.5f, 1e-5f);
    EXPECT_NEAR(camera->position().y, 4.0f, 1e-5f);
    EXPECT_NEAR(camera->position().z, 20 - controle->distanciaFixa, 1e-4f);
}

TEST_F(CameraTest, EqualRotationsEndTheSwingAtOnceAndLongFramesInOneStep) {
    // The menu rotation equals the camera's starting rotation, so no angle is left to swing
    // through.
    Criar({8, 0, 0});
    controle->setEnabled(true);
    frame();
    EXPECT_TRUE(controle->corrigiuCamera);

    Criar({5, 200, 0});
    controle->setEnabled(true);
    frame({}, 0.25);  // the start: the first step waits for the next frame
    frame({}, 0.25);
    frame({}, 0.25);
    EXPECT_TRUE(controle->corrigiuCamera);
}

TEST_F(CameraTest, APausedSwingStandsStill) {
    Criar({5, 200, 0});
    controle->setEnabled(true);
    frames(5);
    const engine::Quaternion antes = camera->rotation();
    engine.setTimeScale(0);
    frames(30);
    EXPECT_EQ(camera->rotation(), antes);
    EXPECT_FALSE(controle->corrigiuCamera);
}

}  // namespace
