// Far from the start: the world moves back under the walker, who walks as he does near it.
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "app/trace.h"
#include "support/run_fixture.h"

namespace {

// A run started at a world distance, walked for a while; the world z (position plus the origin's
// moves) after every frame.
struct Caminhada : CenaDeCorrida {
    explicit Caminhada(float distancia) {
        engine::Vector3 largada = GameManager::kPosicaoDeLargada;
        largada.z += distancia;
        CriarJogador(largada);
        CriarGameManager();
        Iniciar();
    }

    double ZNoMundo() const { return jogador->position().z + engine.originOffset().z; }

    std::vector<double> Andar(int quadros) {
        std::vector<double> zs;
        for (int i = 0; i < quadros; ++i) {
            frame(Input(1));
            zs.push_back(ZNoMundo());
        }
        return zs;
    }
};

// The moves of the physics steps among the frames (a 60 Hz frame has one step or none).
std::vector<double> Passos(const std::vector<double>& zs) {
    std::vector<double> passos;
    for (size_t i = 1; i < zs.size(); ++i) {
        if (zs[i] != zs[i - 1]) {
            passos.push_back(zs[i] - zs[i - 1]);
        }
    }
    return passos;
}

// Float z rounds a 0.03 step to 0.029785 between 4,096 and 8,192 and to 0.030273 beyond; below
// the shift threshold it stays within 3e-5 of the step.
TEST(FloatingOrigin, EveryStepMovesAsFarAtTenKilometresAsAtTenMetres) {
    const std::vector<double> perto = Passos(Caminhada(10).Andar(60));
    ASSERT_FALSE(perto.empty());
    for (const float distancia : {1000.0f, 1023.0f, 4500.0f, 10000.0f, 10001.7f, 50000.0f}) {
        SCOPED_TRACE(distancia);
        Caminhada caminhada(distancia);
        const std::vector<double> zs = caminhada.Andar(60);
        EXPECT_NEAR(zs.front(), distancia + GameManager::kPosicaoDeLargada.z, 0.05);
        EXPECT_LT(caminhada.jogador->position().z, GameManager::kLimiteDaOrigem);
        const std::vector<double> passos = Passos(zs);
        ASSERT_EQ(passos.size(), perto.size());
        for (const double passo : passos) {
            EXPECT_NEAR(passo, perto.front(), 5e-5);
        }
    }
}

// The trace's z and distance, in world units, grow by one step at a time through the shift, and
// the track, scenery and camera keep their places around the walker.
TEST(FloatingOrigin, TheTraceKeepsCountingThroughAShiftAndTheWorldMovesAsOne) {
    Caminhada caminhada(1020);
    engine::Object& camera = caminhada.engine.createObject("Camera");
    camera.setPosition(caminhada.jogador->position() + engine::Vector3(0, 1, -5.6f));
    caminhada.Andar(2);
    const auto emVolta = [&] {
        const engine::Vector3 j = caminhada.jogador->position();
        return std::vector<float>{caminhada.gm->posUltimoCenarioColocado.z - j.z,
                                  caminhada.gm->poolCenario[0]->position().z - j.z,
                                  caminhada.gm->poolObjCenario[0]->position().z - j.z,
                                  camera.position().z - j.z};
    };
    const std::regex numero(R"re("(z|distance)":(-?[0-9.]+))re");
    std::vector<double> zs;
    std::vector<double> distancias;
    bool deslocou = false;
    for (int quadro = 0; quadro < 600; ++quadro) {
        const double offsetAntes = caminhada.engine.originOffset().z;
        const std::vector<float> volta = emVolta();
        caminhada.frame(CenaDeCorrida::Input(1));
        if (caminhada.engine.originOffset().z != offsetAntes) {
            deslocou = true;
            const std::vector<float> depois = emVolta();
            for (size_t i = 0; i < volta.size(); ++i) {
                SCOPED_TRACE(i);
                // Relative places change by at most the one step walked in this frame.
                EXPECT_NEAR(depois[i], volta[i], 0.031);
            }
        }
        const std::string linha = TraceLine(caminhada.engine);
        for (std::sregex_iterator m(linha.begin(), linha.end(), numero), fim; m != fim; ++m) {
            ((*m)[1] == "z" ? zs : distancias).push_back(std::stod((*m)[2]));
        }
    }
    ASSERT_TRUE(deslocou);
    EXPECT_DOUBLE_EQ(caminhada.engine.originOffset().z, 1000);
    ASSERT_EQ(zs.size(), 600U);
    ASSERT_EQ(distancias.size(), 600U);
    for (size_t i = 1; i < zs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(zs[i] - zs[i - 1], 0);
        EXPECT_LT(zs[i] - zs[i - 1], 0.0301);
        EXPECT_NEAR(distancias[i] - distancias[i - 1], zs[i] - zs[i - 1], 2e-6);
    }
    EXPECT_GT(zs.back(), 1020 + 8 * 1.5);
}

}  // namespace
