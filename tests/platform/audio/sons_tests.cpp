#include "scenes/sons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct Som {
    std::string nome;
    engine::AudioClipPtr Sons::*clip;
    double minimo;  // seconds
    double maximo;
    bool repete;
};

const std::vector<Som> kSons{
    {"clickBotao", &Sons::clickBotao, 0.02, 0.1, false},
    {"pausa", &Sons::pausa, 0.15, 0.5, false},
    {"despausa", &Sons::despausa, 0.15, 0.5, false},
    {"gameover", &Sons::gameover, 1.3, 1.7, false},
    {"trilhaSonora", &Sons::trilhaSonora, 16, 30, true},
    {"recorde", &Sons::recorde, 0.8, 1.5, false},
    {"conquista", &Sons::conquista, 0.8, 1.5, false},
    {"contagem", &Sons::contagem, 0.01, 0.08, false},
    {"pontos", &Sons::pontos, 0.3, 1, false},
    {"passoEsquerdo", &Sons::passoEsquerdo, 0.1, 0.4, false},
    {"passoDireito", &Sons::passoDireito, 0.1, 0.4, false},
    {"vento", &Sons::vento, 4, 30, true},
    {"abutre", &Sons::abutre, 1, 2.5, false},
    {"sopro", &Sons::sopro, 0.6, 1.5, false},
    {"grito", &Sons::grito, 0.8, 2, false},
};

// Zero crossings per second between two times: twice the pitch of a plain tone.
double Cruzamentos(const engine::AudioClip& clip, double de, double ate) {
    const auto& s = clip.samples();
    const auto primeiro = static_cast<std::size_t>(de * clip.sampleRate());
    const auto ultimo = static_cast<std::size_t>(ate * clip.sampleRate());
    int n = 0;
    for (std::size_t i = primeiro + 1; i < ultimo; ++i) {
        n += (s[i - 1] < 0) != (s[i] < 0);
    }
    return n / (ate - de);
}

}  // namespace

class SonsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_sons = SintetizarSons(); }
    static inline Sons s_sons;
};

TEST_F(SonsTest, EverySoundIsSoundAndFitsItsUse) {
    for (const Som& som : kSons) {
        SCOPED_TRACE(som.nome);
        const engine::AudioClip& clip = *(s_sons.*som.clip);
        EXPECT_EQ(clip.name(), som.nome);
        EXPECT_GE(clip.length(), som.minimo);
        EXPECT_LE(clip.length(), som.maximo);
        const auto& s = clip.samples();
        float maior = 0;
        std::vector<float> saltos;  // sample-to-sample steps
        for (std::size_t i = 0; i < s.size(); ++i) {
            maior = std::max(maior, std::abs(s[i]));
            if (i > 0) {
                saltos.push_back(std::abs(s[i] - s[i - 1]));
            }
        }
        EXPECT_LE(maior, 1.0f);
        EXPECT_GT(maior, 0.2f);  // clearly audible
        if (som.repete) {
            // The step from the last sample back to the first is no bigger than the steps
            // inside the clip: no click where it loops.
            std::sort(saltos.begin(), saltos.end());
            const float tipico = saltos[saltos.size() * 999 / 1000];
            EXPECT_LE(std::abs(s.back() - s.front()), tipico);
        } else {
            // Starts and ends in silence, without a click.
            EXPECT_LT(std::abs(s.front()), 1e-3f);
            EXPECT_LT(std::abs(s.back()), 1e-3f);
        }
    }
}

TEST_F(SonsTest, SynthesisIsDeterministic) {
    const Sons outra = SintetizarSons();
    for (const Som& som : kSons) {
        EXPECT_EQ((s_sons.*som.clip)->samples(), (outra.*som.clip)->samples()) << som.nome;
    }
}

TEST_F(SonsTest, PauseFallsResumeRisesGameOverDescends) {
    // Pause and resume: two notes, the second 0.11 s after the first.
    EXPECT_GT(Cruzamentos(*s_sons.pausa, 0.01, 0.08), 1.2 * Cruzamentos(*s_sons.pausa, 0.12, 0.19));
    EXPECT_LT(Cruzamentos(*s_sons.despausa, 0.01, 0.08),
              Cruzamentos(*s_sons.despausa, 0.12, 0.19) / 1.2);
    // Game over: from high notes down to a long low one.
    EXPECT_GT(Cruzamentos(*s_sons.gameover, 0.01, 0.14),
              2 * Cruzamentos(*s_sons.gameover, 0.6, 1.0));
}
