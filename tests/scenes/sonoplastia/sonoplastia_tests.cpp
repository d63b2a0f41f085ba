// The run's sounds heard through their sources: which clip starts in which frame, and at what
// volume, while the test plays the walking clip, blows the gust, flies the vulture and ends the
// run by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "platform/animation/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "player/PlayerStatus.h"
#include "scenes/Cenas.h"
#include "scenes/Personagem.h"
#include "scenes/Sonoplastia.h"
#include "screens/TelaDePontos.h"
#include "screens/screen_test.h"
#include "social/ConquistasManager.h"

namespace {

// Public: the tables' cases set the scene up through it.
class SonoplastiaTest : public ScreenTest {
public:
    engine::Object* jogador = nullptr;
    PlayerStatus* status = nullptr;
    engine::Animation* animacao = nullptr;
    GameManager* gm = nullptr;
    Sonoplastia* som = nullptr;

    // Built as a scene is loaded, so the sources start as they do in the game.
    SonoplastiaTest() {
        engine::Engine::registerScene("Sons", [this](engine::Engine& e) {
            jogador = &e.createObject("Jogador");
            status = &jogador->addComponent<PlayerStatus>();
            animacao = &CriarEsqueleto(e.createObject("Figura", jogador));
            // Without a character of its own the run driver blows no gust: the tests set it.
            gm = &e.createObject("GameManager").addComponent<GameManager>();
            gm->cenario = {"Cenario", {0, 0, 0}, engine::identityRotation(), nullptr};
            som = &CriarSonoplastia(e, *status, *animacao, *gm);
        });
        engine.loadScene("Sons");
        frame();
    }

    // A source that began its clip in the frame just run.
    static bool Comecou(const engine::AudioSource& s) { return s.isPlaying() && s.time() == 0; }

    // The clips each source began over n frames.
    std::vector<std::string> Tocados(const engine::Ref<engine::AudioSource>& fonte, int n) {
        std::vector<std::string> tocados;
        for (int i = 0; i < n; ++i) {
            frame();
            if (Comecou(*fonte)) {
                tocados.push_back(fonte->clip()->name());
            }
        }
        return tocados;
    }

    // The clips the score screen's source began while a result counted up and settled.
    std::vector<std::string> Contar(bool novoRecorde) {
        gm->object().addComponent<TelaDePontos>().Montar(57.3f, 80, novoRecorde);
        return Tocados(som->pontos, 90);
    }

    void Andar(float velocidade) {
        engine::AnimationState& andando = animacao->state("andando");
        andando.setSpeed(velocidade);
        animacao->play("andando");
    }
};

TEST_F(SonoplastiaTest, AStepSoundsAtEachFootContactOfTheWalkingClip) {
    // Standing on the clip at 0.1, then walking on from 0.6 as a walk that starts does: the
    // jump over the left foot's contact is no step.
    Andar(0);
    animacao->state("andando").setNormalizedTime(0.1f);
    frame();
    Andar(1);
    animacao->state("andando").setNormalizedTime(0.6f);
    struct Passo {
        std::string clip;
        float tempo;  // the clip's normalized time in the frame the step began
    };
    std::vector<Passo> passos;
    for (int i = 0; i < 120; ++i) {
        frame();
        for (const engine::AudioSource* fonte : {&*som->passoEsquerdo, &*som->passoDireito}) {
            if (Comecou(*fonte)) {
                passos.push_back(
                    {fonte->clip()->name(), animacao->state("andando").normalizedTime()});
            }
        }
    }
    // Two strides of one second: right, left, right, left, each within a frame of its contact.
    ASSERT_EQ(passos.size(), 4u);
    for (std::size_t i = 0; i < passos.size(); ++i) {
        SCOPED_TRACE(i);
        const bool esquerdo = i % 2 == 1;
        EXPECT_EQ(passos[i].clip, esquerdo ? "passoEsquerdo" : "passoDireito");
        const float contato = esquerdo ? Sonoplastia::kPisaEsquerdo : Sonoplastia::kPisaDireito;
        EXPECT_GE(passos[i].tempo, contato);
        EXPECT_LE(passos[i].tempo, contato + 1.05f / 60);
    }
}

TEST_F(SonoplastiaTest, NoStepWithoutAWalk) {
    struct Caso {
        const char* nome;
        void (*preparar)(SonoplastiaTest&);
    };
    const Caso casos[] = {
        {"standing still", [](SonoplastiaTest& t) { t.Andar(0); }},
        {"standing on one foot",
         [](SonoplastiaTest& t) {
             t.Andar(1);
             t.animacao->crossFade("standing_pe_direito", 0.1f);
         }},
        {"fallen",
         [](SonoplastiaTest& t) {
             t.Andar(1);
             t.status->caiu = true;
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.preparar(*this);
        frames(10);  // the fade has ended
        EXPECT_TRUE(Tocados(som->passoEsquerdo, 60).empty());
        EXPECT_TRUE(Tocados(som->passoDireito, 60).empty());
    }
}

TEST_F(SonoplastiaTest, TheWindIsAsLoudAsTheGustAndCalmOutsideTheRun) {
    const float calmo = som->volumeDoVento * Sonoplastia::kVentoCalmo;
    const float metade = som->volumeDoVento * (Sonoplastia::kVentoCalmo + 1) / 2;
    struct Caso {
        const char* nome;
        float rajada;
        bool correndo;
        bool caiu;
        float escala;
        float volume;
    };
    const Caso casos[] = {
        {"no gust", 0, true, false, 1, calmo},
        {"half a strong gust", VentoSuavizado::kRajadaForte / 2, true, false, 1, metade},
        {"the same from the other side", -VentoSuavizado::kRajadaForte / 2, true, false, 1, metade},
        {"a strong gust", VentoSuavizado::kRajadaForte, true, false, 1, som->volumeDoVento},
        {"beyond strong", 3 * VentoSuavizado::kRajadaForte, true, false, 1, som->volumeDoVento},
        {"in the menu", VentoSuavizado::kRajadaForte, false, false, 1, calmo},
        {"after the fall", VentoSuavizado::kRajadaForte, true, true, 1, calmo},
        {"paused", VentoSuavizado::kRajadaForte, true, false, 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        gm->setEnabled(c.correndo);
        gm->rajadaAtual = c.rajada;
        status->caiu = c.caiu;
        engine::Time::setTimeScale(c.escala);
        frames(180);
        EXPECT_NEAR(som->vento->volume(), c.volume, 0.01f);
        EXPECT_TRUE(som->vento->isPlaying());
    }
}

TEST_F(SonoplastiaTest, TheVultureCallsOncePerPassLouderAsItComes) {
    engine::Object& abutre = engine.createObject("Abutre");
    gm->inimigoInstanciado = &abutre;
    const float z = jogador->position().z;
    for (int passagem = 0; passagem < 2; ++passagem) {
        SCOPED_TRACE(passagem);
        int chamados = 0;
        float ultimoVolume = 0;
        bool crescendo = true;
        // From 40 ahead to 10 behind at the speed they close in, then placed ahead again.
        for (float aFrente = 40; aFrente > -10; aFrente -= 11.5f / 60) {
            abutre.setPosition({1.5f, 3.5f, z + aFrente});
            frame();
            if (Comecou(*som->abutre)) {
                ++chamados;
                EXPECT_LE(aFrente, Sonoplastia::kDistanciaDoChamado);
                EXPECT_GT(aFrente, Sonoplastia::kDistanciaDoChamado - 1);
            }
            if (som->abutre->isPlaying() && aFrente > 0) {
                crescendo = crescendo && som->abutre->volume() >= ultimoVolume;
                ultimoVolume = som->abutre->volume();
            }
        }
        EXPECT_EQ(chamados, 1);
        EXPECT_TRUE(crescendo);
        EXPECT_GT(ultimoVolume, 1.5f * som->volumeDoAbutre * Sonoplastia::kChamadoDistante)
            << "clearly louder near";
    }
}

TEST_F(SonoplastiaTest, APauseHoldsTheCallAndResumingGoesOnWhereItWas) {
    engine::Object& abutre = engine.createObject("Abutre");
    gm->inimigoInstanciado = &abutre;
    abutre.setPosition(jogador->position() + engine::Vector3(1.5f, 0, 20));
    frames(30);
    ASSERT_TRUE(som->abutre->isPlaying());
    const double ondeEstava = som->abutre->time();
    engine::Time::setTimeScale(0);
    frames(60);
    EXPECT_FALSE(som->abutre->isPlaying());
    engine::Time::setTimeScale(1);
    frame();
    EXPECT_TRUE(som->abutre->isPlaying());
    EXPECT_NEAR(som->abutre->time(), ondeEstava, 1.5 / 60);
}

TEST_F(SonoplastiaTest, TheFallWhooshesAndCriesOnce) {
    status->caiu = true;
    frame();
    EXPECT_TRUE(Comecou(*som->sopro));
    EXPECT_TRUE(Comecou(*som->grito));
    EXPECT_TRUE(Tocados(som->sopro, 180).empty());
    EXPECT_TRUE(Tocados(som->grito, 180).empty());
}

TEST_F(SonoplastiaTest, TheScoreTicksAsItCountsUpThenLands) {
    const std::vector<std::string> tocados = Contar(false);
    ASSERT_FALSE(tocados.empty());
    EXPECT_EQ(tocados.back(), "pontos");
    const std::vector<std::string> tiques(tocados.begin(), tocados.end() - 1);
    // A frame may take two ticks at the fast start.
    EXPECT_GE(tiques.size(), Sonoplastia::kTiquesDaContagem - 4);
    EXPECT_LE(tiques.size(), Sonoplastia::kTiquesDaContagem);
    EXPECT_EQ(std::count(tiques.begin(), tiques.end(), "contagem"), tiques.size());
}

TEST_F(SonoplastiaTest, ANewBestLandsOnItsFanfareAlone) {
    const std::vector<std::string> tocados = Contar(true);
    EXPECT_GE(tocados.size(), Sonoplastia::kTiquesDaContagem - 4);
    EXPECT_EQ(std::count(tocados.begin(), tocados.end(), "pontos"), 0);
}

class CenaDoJogoTest : public ScreenTest {};

TEST_F(CenaDoJogoTest, TheWindBlowsFromTheStartAndAnUnlockChimes) {
    GameManager::replay = true;
    engine::Engine::registerScene(CENA_JOGO, CenaJogo);
    engine.loadScene(CENA_JOGO);
    runFor(4);
    const Sonoplastia* som = engine.find("Sonoplastia")->getComponent<Sonoplastia>();
    ASSERT_TRUE(som);
    EXPECT_TRUE(som->vento->isPlaying());
    EXPECT_TRUE(som->vento->loop());

    ConquistasManager& conquistas = *ConquistasManager::GetInstance();
    ASSERT_TRUE(conquistas.pronto);
    conquistas.DesbloquearConquista(conquistas.listaConquistas->front());
    frame();
    const engine::AudioSource* efeitos = Utilidades::s_aSrc.get();
    ASSERT_TRUE(efeitos);
    EXPECT_TRUE(efeitos->isPlaying());
    EXPECT_EQ(efeitos->clip()->name(), "conquista");
}

}  // namespace
