// The flag at the best distance: where it stands, hidden without a best, and the moment he
// passes it.
#include <algorithm>

#include "data/PlayerInfo.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "screen_test.h"
#include "screens/MarcaDoRecorde.h"

namespace {

// Each test checks the record flag against a PlayerStatus whose distance it writes by hand. Criar
// must run first: it stores the best distance before the flag exists, then creates the status and
// the flag, and lets one frame pass so the flag can take its place or hide. After that a test sets
// distanciaPercorrida, runs a frame and reads the flag's state, angle or drawings.
class MarcaDoRecordeTest : public ScreenTest {
protected:
    PlayerStatus* status = nullptr;
    MarcaDoRecorde* marca = nullptr;

    void Criar(float recorde) {
        PlayerInfo::GetInstance()->SetMaiorDistancia(recorde, false);
        status = &engine.createObject("Jogador").addComponent<PlayerStatus>();
        status->setEnabled(false);  // the test sets the distance itself
        marca = &engine.createObject("Marca").addComponent<MarcaDoRecorde>();
        marca->playerStatus = status;
        marca->inicio = {0.3f, 2.28f, 0.177f};
        frame();
    }
};

TEST_F(MarcaDoRecordeTest, StandsAtTheBestDistanceAndCelebratesOnceWhenPassed) {
    Criar(42.5f);
    EXPECT_TRUE(marca->object().activeSelf());
    // The flag's z is the start's z plus the best distance, here 0.177 + 42.5 = 42.677.
    EXPECT_FLOAT_EQ(marca->object().position().z, 0.177f + 42.5f);
    status->distanciaPercorrida = 42.4f;
    frame();
    EXPECT_FALSE(marca->passou);
    status->distanciaPercorrida = 42.6f;
    frame();
    EXPECT_TRUE(marca->passou);
    runFor(0.5);
    const float giro = marca->object().eulerAngles().y;
    EXPECT_GT(giro, 0) << "the flag spins";
    runFor(1);
    // Going far beyond the best must not start a second spin.
    status->distanciaPercorrida = 80;
    frame();
    const float fim = marca->object().eulerAngles().y;
    // An angle a hair short of a full turn also counts as still: 359.95 gives min(359.95, 0.05) =
    // 0.05.
    EXPECT_NEAR(std::min(fim, 360 - fim), 0, 0.1f) << "two whole turns, then still";
}

TEST_F(MarcaDoRecordeTest, ThePassPopsUpTheWordRecordUnderTheDistanceForAMoment) {
    constexpr const char* kPalavra = "texto60centroDourado";
    Criar(10);
    status->distanciaPercorrida = 9.9f;
    frame();
    EXPECT_FALSE(Desenhou(kPalavra));
    status->distanciaPercorrida = 10.1f;
    frame();
    runFor(MarcaDoRecorde::kEntradaDoAviso);
    ASSERT_TRUE(Desenhou(kPalavra));
    // The word must begin no higher than the middle of the distance label and share its centre
    // line.
    const engine::Rect distancia = GUIRects::GetInstance().lbDistanciaHUD;
    EXPECT_GE(OndeFoi(kPalavra).at(0).y, distancia.y + distancia.height / 2);
    EXPECT_NEAR(OndeFoi(kPalavra).at(0).center().x, distancia.center().x, 0.5f);

    engine::Time::setTimeScale(0);
    frames(3);
    EXPECT_FALSE(Desenhou(kPalavra)) << "not over the pause menu";
    engine::Time::setTimeScale(1);
    runFor(MarcaDoRecorde::kDuracaoDoAviso);
    EXPECT_FALSE(Desenhou(kPalavra));
}

TEST_F(MarcaDoRecordeTest, WithoutABestThereIsNoFlag) {
    Criar(0);
    EXPECT_FALSE(marca->object().activeSelf());
}

}  // namespace
