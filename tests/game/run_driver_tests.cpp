// The run driver: wind, fades, track and scenery streaming, the vulture.
#include <algorithm>
#include <array>
#include <vector>

#include <glm/geometric.hpp>

#include "support/run_fixture.h"

namespace {

// A run scene with walker and driver created but not started. Tests call Iniciar themselves, which
// lets them change fields such as the wind's ceiling first, or call the driver's methods with no
// run going on.
class RunDriverTest : public RunFixture {
protected:
    void SetUp() override {
        CriarJogador();
        CriarGameManager();
    }
    int ObjetosAtivos() const {
        int n = 0;
        for (const engine::Object* o : gm->poolObjCenario) {
            n += o->activeSelf() ? 1 : 0;
        }
        return n;
    }
};

TEST_F(RunDriverTest, SmoothingIsTheMeanOfTheLastTenSamples) {
    EXPECT_FLOAT_EQ(gm->SuavizarRajadaDeVento(6), 6);
    gm->SuavizarRajadaDeVento(3);
    // Until ten samples are in, the sum is divided by the number received: (6 + 3 + 0) / 3 = 3.
    EXPECT_FLOAT_EQ(gm->SuavizarRajadaDeVento(0), 3);
    for (int i = 0; i < 6; ++i) {
        gm->SuavizarRajadaDeVento(1);
    }
    EXPECT_FLOAT_EQ(gm->SuavizarRajadaDeVento(1), 1.6f);  // ten samples: 6, 3, 0 and seven 1s
    EXPECT_FLOAT_EQ(gm->SuavizarRajadaDeVento(1), 1.1f);  // the eleventh overwrites the 6
    // Round after round only the last ten count: after 20, 21, ... 45 the mean is that of 36 to 45.
    for (int i = 20; i < 45; ++i) {
        gm->SuavizarRajadaDeVento(static_cast<float>(i));
    }
    EXPECT_FLOAT_EQ(gm->SuavizarRajadaDeVento(45), 40.5f);
}

TEST_F(RunDriverTest, CreationBuildsThePoolsAndDisablesTheDriver) {
    EXPECT_EQ(GameManager::GetInstance(), gm);
    EXPECT_FALSE(gm->enabled());
    EXPECT_EQ(gm->maxObjetosDeCenario, 8);
    // Copies of one template lie next to each other in the pool: two of Nuvem0, then Nuvem1 from
    // index 2.
    EXPECT_EQ(gm->poolObjCenario[0]->name(), "Nuvem0");
    EXPECT_EQ(gm->poolObjCenario[1]->name(), "Nuvem0");
    EXPECT_EQ(gm->poolObjCenario[2]->name(), "Nuvem1");
    // Creation already places one batch of four objects along with the first track piece.
    EXPECT_EQ(ObjetosAtivos(), 4);
    EXPECT_TRUE(gm->poolCenario[0]->activeSelf());
    EXPECT_FALSE(gm->poolCenario[1]->activeSelf());
    EXPECT_FALSE(status->enabled());
}

TEST_F(RunDriverTest, EnablingStartsTheCharactersComponents) {
    Iniciar();
    EXPECT_TRUE(status->enabled());
    EXPECT_TRUE(controle->enabled());
}

TEST_F(RunDriverTest, WindGrowsTwiceTheFrameTimeAndStopsPastTheCeiling) {
    Iniciar();
    runFor(10);
    EXPECT_NEAR(gm->forcaDoVento, 20, 0.05f);
    // The ceiling is compared before the step is added. From 99.99 one more frame adds 2/60,
    // giving about 100.02, and from then on the strength stays there, so it can end slightly above
    // the ceiling.
    gm->forcaDoVento = 99.99f;
    frame();
    const float passou = gm->forcaDoVento;
    EXPECT_GT(passou, 100);
    frame();
    EXPECT_FLOAT_EQ(gm->forcaDoVento, passou);
}

TEST_F(RunDriverTest, WithoutACeilingTheWindNeverBlows) {
    // This has to come before Iniciar, so that not even the first gust sees the normal ceiling.
    gm->maxForcaDoVento = 0;
    Iniciar();
    runFor(5);
    EXPECT_FLOAT_EQ(gm->forcaDoVento, 0);
    EXPECT_FLOAT_EQ(status->equilibrio, 0);
}

// Each gust adds its step's share to the strength, so the strength counts the gusts.
TEST(WindAtEveryFrameRate, GustsComeSixtyTimesASecondOfGameTimeWhateverTheFrames) {
    struct Caso {
        double dt;
        int quadros;
        int rajadas;
    };
    // Game time short of a full step is carried to later frames: one frame of 1/144 s gives no
    // gust, yet 144 of them give 60. A long frame catches up, so 1/3 s gives 20 gusts at once.
    for (const Caso& c :
         {Caso{1 / 60.0, 1, 1}, Caso{1 / 30.0, 1, 2}, Caso{1 / 3.0, 1, 20}, Caso{1 / 144.0, 1, 0},
          Caso{1 / 144.0, 144, 60}, Caso{1 / 30.0, 30, 60}, Caso{1 / 60.0, 600, 600}}) {
        SCOPED_TRACE(testing::Message() << c.quadros << " frames of " << c.dt << " s");
        CenaDeCorrida corrida;
        corrida.CriarJogador();
        corrida.CriarGameManager();
        corrida.Iniciar();
        corrida.frames(c.quadros, c.dt);
        EXPECT_NEAR(corrida.gm->forcaDoVento / (2 * GameManager::kPassoDoVento), c.rajadas, 0.01);
    }
}

TEST_F(RunDriverTest, WhilePausedTheWindStandsStill) {
    Iniciar();
    runFor(5);
    const float forca = gm->forcaDoVento;
    const float equilibrio = status->equilibrio;
    // An unmoved filter position shows that no gust was sampled at all, which an unchanged
    // strength alone would not prove.
    const int pos = gm->posFilter;
    engine.setTimeScale(0);
    frames(3);
    EXPECT_EQ(gm->posFilter, pos);
    EXPECT_FLOAT_EQ(gm->forcaDoVento, forca);
    EXPECT_FLOAT_EQ(status->equilibrio, equilibrio);
}

TEST_F(RunDriverTest, TheBalanceDriftsUnderTheWindUntilHeFallsAndTheEndComesOnce) {
    Iniciar();
    float maiorDesvio = 0;
    // The limit is 300 s at 60 frames a second, 18,000 frames. If he stays on his feet that long
    // the loop ends and the test fails instead of hanging.
    for (int i = 0; i < 60 * 300 && !status->caiu; ++i) {
        frame(Input(1));
        maiorDesvio = std::max(maiorDesvio, std::fabs(status->equilibrio));
    }
    EXPECT_TRUE(status->caiu);
    EXPECT_GT(maiorDesvio, 50);
    EXPECT_TRUE(gm->fimDeJogo);
}

// A walker who walks on and never leans against the wind, at a steady frame rate: where he
// falls, over a set of seeds, as its quartiles.
std::array<float, 3> QuedasDeQuemNuncaSeEquilibra(double fps) {
    std::vector<float> quedas;
    for (uint64_t semente = 1; semente <= 40; ++semente) {
        CenaDeCorrida corrida;
        corrida.CriarJogador();
        corrida.CriarGameManager();
        // Seeding after the scene is created keeps any draws made during creation from shifting
        // the sequence, so a seed starts the same sequence at every frame rate.
        engine::Random::seed(semente);
        corrida.Iniciar();
        // The time limit is in game seconds, so it allows 300 s at any rate. A walker still
        // standing then counts with the distance he has reached.
        for (int i = 0; i < fps * 300 && !corrida.status->caiu; ++i) {
            corrida.frame(CenaDeCorrida::Input(1), 1 / fps);
        }
        quedas.push_back(corrida.status->distanciaPercorrida);
    }
    std::sort(quedas.begin(), quedas.end());
    // With 40 sorted falls, indices 10, 20 and 30 stand for the lower quartile, the median and the
    // upper quartile.
    return {quedas[10], quedas[20], quedas[30]};
}

// With a gust per frame the median fall lay at 48 m at 30 fps, 69 m at 60 and 80 m at 144.
TEST(WindAtEveryFrameRate, ANeverBalancingWalkerFallsAsFarAtThirtySixtyAndAHundredFortyFourFps) {
    // The 60 fps run is the reference. Each quartile at another rate may differ by 8% of it: for a
    // reference of 50 m, by 4 m. Comparing quartiles catches a change of spread that the median
    // alone would hide.
    const std::array<float, 3> a60 = QuedasDeQuemNuncaSeEquilibra(60);
    for (const double fps : {30.0, 144.0}) {
        SCOPED_TRACE(fps);
        const std::array<float, 3> quedas = QuedasDeQuemNuncaSeEquilibra(fps);
        for (std::size_t q = 0; q < quedas.size(); ++q) {
            EXPECT_NEAR(quedas[q], a60[q], 0.08f * a60[q]) << "quartile " << q + 1;
        }
    }
}

TEST_F(RunDriverTest, FadeOutClearsInASecondOnAFirstStart) {
    frame();
    // Fading out takes the black away, alpha 1 to 0, while BeginFadeIn brings it on. At the end of
    // a fade-out the object is switched off; after a fade-in it stays active, since it has to keep
    // covering the screen.
    gm->BeginFadeOut();
    EXPECT_TRUE(fade->object().activeSelf());
    EXPECT_FLOAT_EQ(fade->alpha(), 1.0f - 1.0f / 60);  // the first step runs in the call
    EXPECT_TRUE(gm->IsFading());
    runFor(0.5);
    EXPECT_NEAR(fade->alpha(), 0.5f, 0.02f);
    runFor(0.55);
    EXPECT_FLOAT_EQ(fade->alpha(), 0);
    EXPECT_FALSE(gm->IsFading());
    EXPECT_FALSE(fade->object().activeSelf());
}

TEST_F(RunDriverTest, FadeOutOnAReplayHoldsBlackHalfASecondFirst) {
    GameManager::replay = true;
    frame();
    gm->BeginFadeOut();
    // During the hold IsFading is still false, so it cannot tell a caller that a fade-out is
    // pending. At 1 s in all, half a second of fading has passed and alpha is near 0.5; by 1.55 s
    // it is clear.
    runFor(0.45);
    EXPECT_FLOAT_EQ(fade->alpha(), 1);
    EXPECT_FALSE(gm->IsFading());
    runFor(0.55);
    EXPECT_NEAR(fade->alpha(), 0.5f, 0.06f);
    runFor(0.55);
    EXPECT_FLOAT_EQ(fade->alpha(), 0);
    EXPECT_FALSE(fade->object().activeSelf());
}

TEST_F(RunDriverTest, FadeInDarkensInItsDurationOrCoversWhatRemains) {
    fade->setAlpha(0);
    gm->BeginFadeIn(0.5f);
    runFor(0.25);
    EXPECT_NEAR(fade->alpha(), 0.5f, 0.04f);
    runFor(0.3);
    EXPECT_FLOAT_EQ(fade->alpha(), 1);
    EXPECT_FALSE(gm->IsFading());
    EXPECT_TRUE(fade->object().activeSelf());

    // The speed comes from the whole range: 1 / 0.5 s is 2 a second. Starting half dark, the
    // remaining 0.5 takes 0.25 s, so 0.26 s is enough.
    fade->setAlpha(0.5f);
    gm->BeginFadeIn(0.5f);
    runFor(0.26);
    EXPECT_FLOAT_EQ(fade->alpha(), 1);
}

TEST_F(RunDriverTest, TrackLeapfrogsFortyUnitsOnceTheCharacterIsFivePast) {
    Iniciar();
    // The limit itself does not count: at 5.0 the second piece stays hidden, at 5.01 it is placed
    // at 40. The next move is due past 45, so 45.5 sends the first piece to 80 and the index
    // returns to 0.
    jogador->setPosition({0, 3.33f, 5.0f});
    frame();
    EXPECT_FALSE(gm->poolCenario[1]->activeSelf());
    jogador->setPosition({0, 3.33f, 5.01f});
    frame();
    EXPECT_TRUE(gm->poolCenario[1]->activeSelf());
    EXPECT_FLOAT_EQ(gm->poolCenario[1]->position().z, 40);
    jogador->setPosition({0, 3.33f, 45.5f});
    frame();
    EXPECT_FLOAT_EQ(gm->poolCenario[0]->position().z, 80);
    EXPECT_EQ(gm->indicePoolCenario, 0);
}

TEST_F(RunDriverTest, BatchesLieTenToFortyPastTheirPieceAlternatingSides) {
    for (int batch = 0; batch < 20; ++batch) {
        const float origem = 40.0f * static_cast<float>(batch + 1);
        // This is 5 units past the start of the piece before, the place where a new piece comes
        // due. It leaves the older objects far enough behind to be reused.
        jogador->setPosition({0, 3.33f, origem - 35});
        // The x of 3 does not move the objects: the sides are measured from x = 0, as the checks
        // below show.
        gm->ColocarObjetosDeCenario({3, 7, origem});
        std::vector<engine::Object*> lote;
        for (engine::Object* o : gm->poolObjCenario) {
            // The farthest object of the previous batch lies exactly at this origin (the old
            // origin plus 40), so dz is 0 for it and only the new batch is above 0.
            const float dz = o->position().z - origem;
            if (o->activeSelf() && dz > 0) {
                lote.push_back(o);
            }
        }
        ASSERT_EQ(lote.size(), 4u);
        // Pool order says nothing about distance, because objects are reused, so the batch is
        // sorted by z before its spacing and sides are checked.
        std::sort(lote.begin(), lote.end(),
                  [](auto* a, auto* b) { return a->position().z < b->position().z; });
        for (int i = 0; i < 4; ++i) {
            const engine::Vector3 p = lote[i]->position();
            EXPECT_FLOAT_EQ(p.z, origem + 10.0f * (i + 1));
            // The nearest object goes to negative x, the next to positive x, and so on, at whole
            // distances of 4 to 9 units from the middle.
            const float lado = i % 2 == 0 ? -1.0f : 1.0f;
            EXPECT_GT(p.x * lado, 3.9f);
            EXPECT_LT(p.x * lado, 9.1f);
            EXPECT_EQ(p.x, std::round(p.x));
        }
    }
}

TEST_F(RunDriverTest, PassedObjectsAreFreedByTheNextPick) {
    jogador->setPosition({0, 3.33f, 100});
    // The pick first switches off what the walker has passed, then returns a free object without
    // activating it. That is why the count is 0 and not 1.
    gm->GetObjetoDeCenario();
    EXPECT_EQ(ObjetosAtivos(), 0);
}

TEST_F(RunDriverTest, APoolTooSmallIsRaisedToEightAndSaysSo) {
    for (const auto& [templates, copies] :
         std::vector<std::pair<int, int>>{{1, 1}, {3, 2}, {5, 1}}) {
        CriarGameManager(templates, copies);
        EXPECT_GE(gm->maxObjetosDeCenario, GameManager::kMinObjetosDeCenario);
        // The size stays a multiple of the number of templates, so each template has the same
        // number of copies.
        EXPECT_EQ(gm->maxObjetosDeCenario % templates, 0);
    }
    EXPECT_TRUE(
        engine::Log::contains("cenario: pool too small, using 8 copies of each scenery object"));
    jogador->setPosition({0, 0, 0});
    // Each round places a piece and its batch, then walks 40 units, which leaves old objects
    // behind for the next pick to free. A pool too small for the objects ahead and those just
    // passed would run dry here.
    for (int i = 0; i < 50; ++i) {
        gm->ColocarCenario();  // never spins forever looking for a free object
        jogador->translate({0, 0, 40});
    }
}

TEST_F(RunDriverTest, TheVultureComesAfterTheIntervalFortyAheadAndFliesAtHim) {
    Iniciar();
    while (!gm->inimigoInstanciado) {
        frame();
    }
    EXPECT_NEAR(engine.gameTime(), 3.0, 1e-4);
    const engine::Vector3 p = gm->inimigoInstanciado->position();
    // The side is either of the two, so only the distance from the middle is fixed.
    EXPECT_FLOAT_EQ(std::fabs(p.x), 1.5f);
    EXPECT_FLOAT_EQ(p.y, 3.5f);
    EXPECT_FLOAT_EQ(p.z, jogador->position().z + 40);
    runFor(1);
    // It flies 10 units a second towards lower z and keeps its x, so it does not steer after the
    // walker.
    EXPECT_NEAR(gm->inimigoInstanciado->position().z, p.z - 10, 0.01f);
    EXPECT_FLOAT_EQ(gm->inimigoInstanciado->position().x, p.x);
    // With a vulture already present, placing one again must not create a second.
    gm->ColocarInimigo({0, 0, 0});
    EXPECT_EQ(engine.findWithTag("Inimigo").size(), 1u);
}

TEST_F(RunDriverTest, PausingStopsTheVulturesScheduleAndFlight) {
    Iniciar();
    engine.setTimeScale(0);
    runFor(10);
    EXPECT_FALSE(gm->inimigoInstanciado);
    engine.setTimeScale(1);
    // The full 3 s interval still has to pass after the pause: ten real seconds at scale 0 counted
    // for nothing.
    runFor(3.05);
    ASSERT_TRUE(gm->inimigoInstanciado);
    const float z = gm->inimigoInstanciado->position().z;
    engine.setTimeScale(0);
    runFor(1);
    EXPECT_FLOAT_EQ(gm->inimigoInstanciado->position().z, z);
}

TEST_F(RunDriverTest, APassedVultureMovesAheadOnlyBeyondFiveUnitsAndNotAfterTheEnd) {
    Iniciar();
    gm->ColocarInimigo({0, 0, 10});
    engine::Object& abutre = *gm->inimigoInstanciado;
    // With no speed of its own, any change of z below comes from the driver moving it ahead.
    abutre.getComponent<Abutre>()->velocidade = 0;
    const engine::Vector3 j = jogador->position();
    // The limit is on the straight-line distance, sideways part included: 1.5 across and 4.7
    // behind give about 4.93, under 5, so it stays where it is. At 4.9 behind, the distance passes
    // 5 and it reappears 40 ahead.
    abutre.setPosition({j.x + 1.5f, 3.5f, j.z - 4.7f});  // 4.7 behind, but 4.93 away
    frame();
    EXPECT_FLOAT_EQ(abutre.position().z, j.z - 4.7f);
    abutre.setPosition({j.x + 1.5f, 3.5f, j.z - 4.9f});  // 5.13 away
    frame();
    EXPECT_NEAR(abutre.position().z, j.z + 40, 1e-3f);
    gm->fimDeJogo = true;
    abutre.setPosition({j.x + 1.5f, 3.5f, j.z - 20});
    frame();
    EXPECT_FLOAT_EQ(abutre.position().z, j.z - 20);
}

}  // namespace
