// The splash: stored settings applied at start, the loading bar's timing, the first ad request
// at 15 %, and the game scene loaded when the bar is full.
#include "ads/AnunciosHelper.h"
#include "data/PlayerInfo.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/retained_ui.h"
#include "platform/services/ads_sdk.h"
#include "screens/Splash.h"
#include "support/engine_test.h"

namespace {

// Builds a splash component on a bare engine, then steps frames and watches what it does with the
// stored settings, the bar and the ad helper. The fixture registers a minimal game scene whose
// builder counts its loads, so the end of the splash is seen as a change of that count. Tests that
// start several splashes first reset the statics and reopen the settings in memory for each of
// them.
class SplashTest : public EngineTest {
protected:
    engine::FillImage* barra = nullptr;
    Splash* splash = nullptr;

    int cargasDoJogo = 0;

    SplashTest() {
        engine::Engine::registerScene("Jogo", [this](engine::Engine& e) {
            ++cargasDoJogo;
            e.createObject("Jogo");
        });
    }
    ~SplashTest() override { engine::AdSdk::reset(); }

    void CriarSplash(float duracao = 3, bool comBarra = true) {
        // The duration and the bar are assigned before endBatch, so the batch closes on a splash
        // that is fully configured.
        engine.beginBatch();
        engine::Object& o = engine.createObject("Splash");
        if (comBarra) {
            barra = &o.addComponent<engine::FillImage>();
            barra->setFillAmount(0.5f);  // the splash empties it at creation
        }
        splash = &o.addComponent<Splash>();
        splash->duracaoSplash = duracao;
        splash->barra = barra;
        engine.endBatch();
    }

    void CriarAnuncios() {
        engine::Object& o = engine.createObject("Anuncios");
        o.addComponent<AnunciosHelper>();
    }

    // Runs frames until the game scene is loaded; the unscaled time then.
    double TempoAteOJogo() {
        // Comparing with the count at entry lets a test wait for a second load. The limit of 20 is
        // on the engine's clock, not on this call, and the returned time is absolute, so a caller
        // that starts late subtracts its own start.
        const int antes = cargasDoJogo;
        while (cargasDoJogo == antes && engine.unscaledTime() < 20) {
            frame();
        }
        return engine.unscaledTime();
    }
};

TEST_F(SplashTest, AppliesTheStoredEconomyModeAndSound) {
    const struct {
        int economico, som;
        int fps;
        bool semDormir;
        float volume;
    } casos[] = {{1, 1, 30, false, 1}, {0, 1, 60, true, 1}, {0, 0, 60, true, 0}};
    for (const auto& c : casos) {
        engine::Statics::resetAll();
        engine::settings().openInMemory();
        PlayerInfo::GetInstance()->SetModoEconomico(c.economico);
        PlayerInfo::GetInstance()->SetAudio(c.som);
        // Zero is none of the expected rates. Without it the third case, which expects 60 like the
        // second, could pass on the value left behind.
        engine.setTargetFrameRate(0);
        CriarSplash();
        EXPECT_EQ(engine.targetFrameRate(), c.fps);
        EXPECT_EQ(engine.screenNeverSleeps(), c.semDormir);
        EXPECT_EQ(engine::AudioListener::volume(), c.volume);
        EXPECT_EQ(barra->fillAmount(), 0);
        splash->object().destroy();
        frame();
    }
}

TEST_F(SplashTest, RequestsTheFirstAdOnTheStepThatFindsTheBarAt15Percent) {
    CriarAnuncios();
    CriarSplash();
    // The fill of the last two frames before the request.
    float penultimo = 0;
    float ultimo = 0;
    while (!AnunciosHelper::carregandoAnuncio && engine.unscaledTime() < 2) {
        penultimo = ultimo;
        // Sampled before the frame runs, so when the loop ends this is the fill that the
        // requesting step found.
        ultimo = barra->fillAmount();
        frame();
    }
    ASSERT_TRUE(AnunciosHelper::carregandoAnuncio);
    EXPECT_LT(penultimo, 0.15f);
    EXPECT_GE(ultimo, 0.15f);
    EXPECT_GT(barra->fillAmount(), ultimo);  // the same step fills on
    // 15 % of the default 3 seconds is 0.45 s.
    EXPECT_NEAR(engine.unscaledTime(), 0.45, 2 * kFrame);
    EXPECT_TRUE(engine::Log::contains("Requisitando Anuncio AdMob"));
}

TEST_F(SplashTest, FillsTheBarOverItsDurationThenLoadsTheGame) {
    for (const float duracao : {3.0f, 6.0f}) {
        engine::Statics::resetAll();
        engine::settings().openInMemory();
        CriarSplash(duracao);
        const double inicio = engine.unscaledTime();
        runFor(duracao / 2);
        EXPECT_NEAR(barra->fillAmount(), 0.5f, 0.01f);
        EXPECT_NEAR(TempoAteOJogo() - inicio, duracao, 3 * kFrame);
    }
}

TEST_F(SplashTest, LoadsTheGameWithoutAdsOrBar) {
    CriarSplash(3, false);
    EXPECT_NEAR(TempoAteOJogo(), 3, 3 * kFrame);
    EXPECT_FALSE(AnunciosHelper::carregandoAnuncio);
}

}  // namespace
