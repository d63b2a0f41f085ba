/*
 * Drives AnunciosHelper through loads, shows, closes and failures against the engine's ad SDK. The
 * tests create the helper and step frames of 0.25 s by hand, and several show an ad and close it
 * at a chosen game time. The checks read the helper's static state, its events and the exact log
 * lines, so both the wording and the order of the messages matter.
 */
#include <algorithm>
#include <thread>

#include "ads/AnunciosHelper.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "support/engine_test.h"

namespace {

using engine::Log;

// Frames of a quarter second keep game times exact: an ad can close at exactly 100.
constexpr double kPasso = 0.25;

// Counts its calls and removes itself from AoFechar, even while that event is being raised. It
// names AoFechar also when it was called through AoFalharAoAbrir.
struct Esperador : engine::Component {
    int chamadas = 0;
    void Recarregar() {
        ++chamadas;
        Log::info("recarregar");
        AnunciosHelper::GetInstance()->AoFechar.Desinscrever(*this, &Esperador::Recarregar);
    }
};

class AnunciosTest : public EngineTest {
protected:
    AnunciosTest() { engine::AdSdk::setLoadDelay(0.05); }

    AnunciosHelper& Criar() {
        return engine.createObject("Anuncios").addComponent<AnunciosHelper>();
    }
    void Passo(const engine::FrameInput& in = {}) { frame(in, kPasso); }
    void AvancarAte(double tempo) {
        // The small tolerance ends the loop on the frame that reaches the target: for 100 it stops
        // at 100, not at 100.25.
        while (engine.gameTime() < tempo - 1e-9) {
            Passo();
        }
    }
    void EsperarCarregar(AnunciosHelper& h) {
        // The limit of 20 frames, 5 seconds of game time, makes a load that never arrives fail
        // instead of looping forever. The fatal check below leaves only this helper; the calling
        // test goes on.
        for (int i = 0; i < 20 && !h.TemAnuncioCarregado(); ++i) {
            Passo();
        }
        ASSERT_TRUE(h.TemAnuncioCarregado());
    }
    // Shows the held ad and closes it with the back key in the frame that ends at `tempo`.
    void MostrarEFecharEm(AnunciosHelper& h, double tempo) {
        // Stops two frames early: for 100 the ad is shown at 99.5, the next frame ends at 99.75
        // and the back key comes in the frame ending at 100. The last frame leaves the clock at
        // 100.25, where the callers continue.
        AvancarAte(tempo - 2 * kPasso);
        ASSERT_TRUE(h.TemAnuncio());
        h.MostrarAnuncio();
        Passo();
        Passo(key(engine::Key::Escape));
        ASSERT_DOUBLE_EQ(engine.gameTime(), tempo);
        Passo();
    }
    static long Contar(const std::string& texto) {
        return std::count_if(Log::lines().begin(), Log::lines().end(),
                             [&](const engine::LogLine& l) { return l.text == texto; });
    }
    // Gives the first line equal to the text at or after depoisDe, or npos. The start index lets a
    // test find the request that follows a close.
    static size_t Posicao(const std::string& texto, size_t depoisDe = 0) {
        for (size_t i = depoisDe; i < Log::lines().size(); ++i) {
            if (Log::lines()[i].text == texto) {
                return i;
            }
        }
        return std::string::npos;
    }
};

TEST_F(AnunciosTest, TheComponentRegistersItselfAndSurvivesSceneLoads) {
    EXPECT_EQ(AnunciosHelper::GetInstance(), nullptr);
    AnunciosHelper& h = Criar();
    EXPECT_EQ(AnunciosHelper::GetInstance(), &h);
    EXPECT_EQ(AnunciosHelper::requestId, "house-ads-interstitial");
    EXPECT_FLOAT_EQ(AnunciosHelper::intervaloEntreAnuncios, 30);
    engine::Engine::registerScene("anuncios-cena", [](engine::Engine&) {});
    h.RequisitarAnuncio();
    // The scene changes before the test has seen the load finish, so the ad has to reach the same
    // component afterwards.
    engine.loadScene("anuncios-cena");
    EsperarCarregar(h);
    EXPECT_EQ(AnunciosHelper::GetInstance(), &h);
}

TEST_F(AnunciosTest, AFirstRunEndingAfterTwentySecondsFindsAnAdReady) {
    AnunciosHelper& h = Criar();
    h.RequisitarAnuncio();
    EXPECT_TRUE(AnunciosHelper::CarregandoAnuncio());
    EXPECT_FALSE(h.GetAnuncio());
    AvancarAte(20);
    EXPECT_TRUE(h.TemAnuncio());
    EXPECT_FALSE(AnunciosHelper::carregandoAnuncio);
}

TEST_F(AnunciosTest, AfterACloseAtOneHundredNoAdIsOfferedUpToAndIncludingOneHundredThirty) {
    AnunciosHelper& h = Criar();
    h.RequisitarAnuncio();
    EsperarCarregar(h);
    MostrarEFecharEm(h, 100);
    // Close time plus interval: 100 + 30.
    EXPECT_FLOAT_EQ(AnunciosHelper::tmpUltimoAdVisto, 130);
    while (engine.gameTime() < 130 - 1e-9) {
        EXPECT_FALSE(h.TemAnuncio()) << engine.gameTime();
        Passo();
    }
    EXPECT_TRUE(h.TemAnuncioCarregado()) << "the next ad has loaded";
    EXPECT_FALSE(h.TemAnuncio()) << "at 130";
    // The limit itself is excluded: at 130 the answer is still no, at 130.25 it is yes.
    Passo();
    EXPECT_TRUE(h.TemAnuncio()) << "just after 130";
}

TEST_F(AnunciosTest, APausedMinuteDoesNotCountTowardsTheInterval) {
    AnunciosHelper& h = Criar();
    h.RequisitarAnuncio();
    EsperarCarregar(h);
    MostrarEFecharEm(h, 100);
    engine.setTimeScale(0);
    // At time scale 0 this minute adds nothing to game time, so the wait still ends just after
    // 130.
    runFor(60, kPasso);
    EXPECT_FALSE(h.TemAnuncio());
    engine.setTimeScale(1);
    AvancarAte(130);
    EXPECT_FALSE(h.TemAnuncio());
    Passo();
    EXPECT_TRUE(h.TemAnuncio());
}

TEST_F(AnunciosTest, AFailedFirstLoadLeavesNoAdForTheRestOfTheProcess) {
    engine::AdSdk::setDisabled(true);
    AnunciosHelper& h = Criar();
    h.RequisitarAnuncio();
    AvancarAte(300);
    EXPECT_TRUE(
        Log::contains("interstitial ad failed to load an ad with error : No fill: ads "
                      "are turned off"));
    const size_t erro = Posicao(
        "interstitial ad failed to load an ad with error : No fill: ads "
        "are turned off");
    EXPECT_EQ(Log::lines()[erro].level, engine::LogLine::Level::Error);
    EXPECT_FALSE(h.TemAnuncio());
    EXPECT_FALSE(h.GetAnuncio());
    // One loading line after 300 seconds shows that the failure starts no new request; the loading
    // flag stays set as well.
    EXPECT_EQ(Contar("Loading the interstitial ad."), 1) << "no retry";
    EXPECT_TRUE(AnunciosHelper::CarregandoAnuncio());
    h.MostrarAnuncio();
    EXPECT_EQ(Log::lines().back().text, "Interstitial ad is not ready yet.");
    EXPECT_EQ(Log::lines().back().level, engine::LogLine::Level::Error);
}

TEST_F(AnunciosTest, TheAdsLifeIsLoggedLineByLine) {
    AnunciosHelper& h = Criar();
    h.RequisitarAnuncio();
    EsperarCarregar(h);
    const std::string resposta = h.GetAnuncio()->responseInfo();
    EXPECT_NE(resposta, "");
    MostrarEFecharEm(h, 10);
    std::vector<std::string> linhas;
    for (const engine::LogLine& l : Log::lines()) {
        linhas.push_back(l.text);
    }
    const std::vector<std::string> esperadas = {
        "Requisitando Anuncio AdMob",
        "Requisitando Anuncio AdMob Intersticial (Starting ad)",
        "Loading the interstitial ad.",
        "Interstitial ad loaded with response : " + resposta,
        "Showing interstitial ad.",
        "Interstitial ad full screen content opened.",
        "Interstitial ad recorded an impression.",
        "Interstitial ad paid 0 USD.",
        "Interstitial ad full screen content closed.",
        "Requisitando Anuncio AdMob",
        "Requisitando Anuncio AdMob Intersticial (Starting ad)",
        "Loading the interstitial ad.",
    };
    // The second load may log more lines, so the list is cut to the 12 expected ones. The size
    // check comes first because resize would pad a shorter list with empty strings.
    ASSERT_GE(linhas.size(), esperadas.size());
    linhas.resize(esperadas.size());
    EXPECT_EQ(linhas, esperadas);
}

TEST_F(AnunciosTest, AHandlerThatUnsubscribesItselfRunsOnceBeforeTheNextRequest) {
    AnunciosHelper& h = Criar();
    Esperador& esperador = engine.createObject("Tela").addComponent<Esperador>();
    h.RequisitarAnuncio();
    EsperarCarregar(h);
    h.AoFechar.Inscrever(esperador, &Esperador::Recarregar);
    // Drops the lines of the first request, so the positions below belong to this close.
    Log::clear();
    MostrarEFecharEm(h, 50);
    EXPECT_EQ(esperador.chamadas, 1);
    EXPECT_EQ(h.AoFechar.Quantidade(), 0);
    const size_t fechou = Posicao("Interstitial ad full screen content closed.");
    const size_t recarregou = Posicao("recarregar");
    const size_t pediu = Posicao("Requisitando Anuncio AdMob", fechou);
    ASSERT_NE(recarregou, std::string::npos);
    EXPECT_LT(fechou, recarregou);
    EXPECT_LT(recarregou, pediu);

    EsperarCarregar(h);
    MostrarEFecharEm(h, 100);
    // Still 1 after a second close, because the handler removed itself during the first.
    EXPECT_EQ(esperador.chamadas, 1);
}

TEST_F(AnunciosTest, ALoadFinishedOnTheWorkerIsTakenOnlyByAMainThreadFrame) {
    AnunciosHelper& h = Criar();
    h.RequisitarAnuncio();
    // Sleeping runs no frame: the worker gets time to finish while the main thread takes nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(h.GetAnuncio());
    EXPECT_TRUE(std::none_of(Log::lines().begin(), Log::lines().end(), [](const auto& l) {
        return l.text.starts_with("Interstitial ad loaded");
    }));
    EsperarCarregar(h);
    EXPECT_TRUE(h.GetAnuncio());
}

TEST_F(AnunciosTest, AnAdThatFailsToOpenAsksForTheNextWithoutCallingTheCloseHandlers) {
    AnunciosHelper& h = Criar();
    Esperador& esperador = engine.createObject("Tela").addComponent<Esperador>();
    h.RequisitarAnuncio();
    EsperarCarregar(h);

    // Another ad already covers the screen.
    std::optional<engine::Interstitial> outro;
    // The callback writes to outro by reference, so outro must outlive the frames below that
    // deliver the ad.
    engine::AdSdk::loadInterstitial(
        "other", {},
        [&](std::optional<engine::Interstitial> a, std::optional<engine::AdError>) { outro = a; });
    for (int i = 0; i < 20 && !outro; ++i) {
        Passo();
    }
    ASSERT_TRUE(outro);
    outro->show();

    h.AoFechar.Inscrever(esperador, &Esperador::Recarregar);
    h.AoFalharAoAbrir.Inscrever(esperador, &Esperador::Recarregar);
    Log::clear();
    h.MostrarAnuncio();
    Passo();
    // Indices count from the clear above; index 2 is left for the handler's own line, between the
    // error and the new request.
    EXPECT_EQ(Log::lines()[1].text,
              "Interstitial ad failed to open full screen content with error : Another ad is "
              "showing");
    EXPECT_EQ(Log::lines()[1].level, engine::LogLine::Level::Error);
    EXPECT_EQ(esperador.chamadas, 1) << "only the failure handler";
    EXPECT_EQ(Log::lines()[3].text, "Requisitando Anuncio AdMob");
    EXPECT_FALSE(h.GetAnuncio());
    EXPECT_TRUE(AnunciosHelper::carregandoAnuncio);
}

TEST_F(AnunciosTest, LowMemoryIsLogged) {
    Criar();
    // One low-memory signal must give exactly one log line, with no ad requested beforehand.
    engine.raiseLowMemory();
    EXPECT_EQ(Contar("OnLowMemory"), 1);
}

}  // namespace
