// Which of the character's clips play: the stride, the stance on either foot, the leans, the fall.
#include "player/AnimacoesJogador.h"
#include "scenes/Personagem.h"
#include "support/run_fixture.h"

namespace {

class AnimationChoiceTest : public RunFixture {
protected:
    engine::Animation* animacao = nullptr;
    AnimacoesJogador* animacoes = nullptr;

    void SetUp() override {
        CriarJogador();
        engine::Object& figura = engine.createObject("Figura", jogador);
        animacao = &CriarEsqueleto(figura);
        animacoes = &jogador->addComponent<AnimacoesJogador>();
        animacoes->animacao = animacao;
        animacoes->playerStatus = status;
        jogador->sendMessage("Inicializar");
        frame();
    }

    float Tempo(const char* clipe) { return animacao->state(clipe).normalizedTime(); }

    void Andar(int quadros) {
        for (int i = 0; i < quadros; ++i) {
            frame(Input(1));
        }
    }
    // Lifts the finger and waits until the body has stopped; the stride then holds still.
    void Parar() {
        frame(Input(0));
        while (corpo->velocity().z != 0) {
            frame(Input(0));
        }
    }
};

TEST_F(AnimationChoiceTest, TheFirstStanceIsTheLeftFootAndTheFirstStepStartsTheStrideAtHalf) {
    frames(3);
    EXPECT_TRUE(animacao->isPlaying("standing_pe_esquerdo"));
    EXPECT_EQ(animacoes->peDeApoio, 0);
    frame(Input(1));
    frame(Input(1));  // the physics tick of this frame sets the walking velocity
    while (!animacao->isPlaying("andando")) {
        frame(Input(1));
    }
    EXPECT_NEAR(Tempo("andando"), 0.5f, 0.05f);
}

TEST_F(AnimationChoiceTest, TheStanceFollowsWhereInTheStrideHeStopped) {
    const struct {
        float t;
        int pe;
        const char* postura;
    } casos[] = {{0.1f, 1, "standing_pe_direito"},
                 {0.9f, 1, "standing_pe_direito"},
                 {0.25f, 0, "standing_pe_esquerdo"},
                 {0.5f, 0, "standing_pe_esquerdo"},
                 {0.75f, 0, "standing_pe_esquerdo"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.t);
        Andar(20);
        ASSERT_TRUE(animacao->isPlaying("andando"));
        frame(Input(0));  // the walk axis drops to 0: the stride stands still from here on
        animacao->state("andando").setNormalizedTime(c.t);
        Parar();
        EXPECT_EQ(animacoes->peDeApoio, c.pe);
        frames(30);
        EXPECT_TRUE(animacao->isPlaying(c.postura));
        EXPECT_FALSE(animacao->isPlaying("andando"));
        // Walking on picks the stride up on the foot he stood on.
        Andar(4);
        EXPECT_NEAR(Tempo("andando"), c.pe == 0 ? 0.5f : 0.0f, 0.06f);
    }
}

TEST_F(AnimationChoiceTest, TheLeanFollowsTheBalanceOnItsSideAndTheOtherSideFades) {
    status->equilibrio = -25;
    runFor(0.5);
    EXPECT_NEAR(animacao->state("equilibrando_corpo_a_esquerda").weight(), 2.5f, 1e-3f);
    status->equilibrio = 25;
    runFor(0.5);
    EXPECT_NEAR(animacao->state("equilibrando_corpo_a_direita").weight(), 2.5f, 1e-3f);
    EXPECT_NEAR(animacao->state("equilibrando_corpo_a_esquerda").weight(), 0.0f, 1e-3f);
    status->equilibrio = 0;  // no blend is asked for: the lean stays where it was
    runFor(0.5);
    EXPECT_NEAR(animacao->state("equilibrando_corpo_a_direita").weight(), 2.5f, 1e-3f);
}

TEST_F(AnimationChoiceTest, TheFallFadesInOnceAndIsNotRestarted) {
    status->Cair();
    frame();
    EXPECT_TRUE(animacao->isPlaying("caindo"));
    runFor(0.5);
    EXPECT_NEAR(animacao->state("caindo").time(), 0.5f + 1.0f / 60, 0.05f);
}

TEST_F(AnimationChoiceTest, StandingDrawsNewStanceSpeedsEveryFourSecondsWalkingKeepsThem) {
    auto velocidades = [&] {
        return std::pair{animacao->state("standing_pe_direito").speed(),
                         animacao->state("standing_pe_esquerdo").speed()};
    };
    const auto primeiras = velocidades();
    for (const float v : {primeiras.first, primeiras.second}) {
        EXPECT_GE(v, 0.25f);
        EXPECT_LE(v, 2.0f);
    }
    runFor(4.1);
    EXPECT_NE(velocidades(), primeiras);
    const auto antes = velocidades();
    for (int i = 0; i < 60 * 5; ++i) {
        frame(Input(1));
    }
    EXPECT_EQ(velocidades(), antes);
}

}  // namespace
