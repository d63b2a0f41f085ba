// Moving the origin: the world moves back as one, and physics goes on as if nothing happened.
#include <algorithm>
#include <array>
#include <vector>

#include <glm/geometric.hpp>

#include "physics_fixture.h"
#include "platform/core/object.h"

using namespace engine;

namespace {

// Keeps a world position of its own, as effects placed in world space do.
class Marco : public Component {
public:
    Vector3 ponto{0, 0, 0};
    void onOriginShift(Vector3 by) override { ponto -= by; }
};

TEST_F(PhysicsTest, ShiftingTheOriginMovesRootsBackKeepsChildrenAndAddsUpTheOffset) {
    Object& raiz = make("raiz", {1, 2, 1030});
    Object& filho = make("filho", {1, 3, 1031}, &raiz);
    const Vector3 local = filho.localPosition();
    Marco& marco = make("marco", {0, 0, 0}).addComponent<Marco>();
    marco.ponto = {0, 0, 1500};
    marco.setEnabled(false);  // a disabled component still keeps its positions

    engine.shiftOrigin({0, 0, 1000});
    engine.shiftOrigin({0, 0, 40});

    EXPECT_EQ(raiz.position(), Vector3(1, 2, -10));
    EXPECT_EQ(filho.localPosition(), local);
    EXPECT_EQ(filho.position(), Vector3(1, 3, -9));
    EXPECT_EQ(marco.ponto, Vector3(0, 0, 460));
    EXPECT_EQ(engine.originOffset(), glm::dvec3(0, 0, 1040));
}

// A walking body, a falling one and a kinematic one resting, 30 steps with or without a shift
// (small coordinates, so that float rounding of the walk itself stays below the comparison)
// after the tenth: where each ends up (in world units) and how fast it goes.
struct Estado {
    Vector3 posicao;
    Vector3 velocidade;
    float maiorVelocidade;
};

class Mundo : public PhysicsTest {
public:
    void TestBody() override {}

    std::vector<Estado> Simular(float deslocamento) {
        RigidBody& andando = floatingBody({0, 0, 30});
        RigidBody& caindo = floatingBody({2, 10, 35});
        caindo.setUseGravity(true);
        RigidBody& parado = make("parado", {-2, 0, 28}).addComponent<RigidBody>();
        parado.setIsKinematic(true);
        parado.object().addComponent<BoxCollider>();
        const std::array<RigidBody*, 3> corpos{&andando, &caindo, &parado};
        std::array<float, 3> maior{};
        for (int i = 0; i < 30; ++i) {
            if (i == 10) {
                engine.shiftOrigin({0, 0, deslocamento});
            }
            andando.setVelocity({0, 0, 1.5f});
            steps(1);
            for (size_t j = 0; j < corpos.size(); ++j) {
                maior[j] = std::max(maior[j], glm::length(corpos[j]->velocity()));
            }
        }
        std::vector<Estado> estados;
        for (size_t j = 0; j < corpos.size(); ++j) {
            const RigidBody& b = *corpos[j];
            estados.push_back(
                {b.object().position() + Vector3(0, 0, deslocamento), b.velocity(), maior[j]});
        }
        return estados;
    }
};

// No body takes the jump for motion, and each goes on as in the world that did not move.
TEST(OriginShift, PhysicsGoesOnAsInTheUnshiftedWorld) {
    const std::vector<Estado> fixo = Mundo().Simular(0);
    const std::vector<Estado> movido = Mundo().Simular(20);
    for (size_t i = 0; i < fixo.size(); ++i) {
        SCOPED_TRACE(i);
        for (int eixo = 0; eixo < 3; ++eixo) {
            EXPECT_NEAR(movido[i].posicao[eixo], fixo[i].posicao[eixo], 1e-4f);
            EXPECT_NEAR(movido[i].velocidade[eixo], fixo[i].velocidade[eixo], 1e-4f);
        }
        EXPECT_NEAR(movido[i].maiorVelocidade, fixo[i].maiorVelocidade, 1e-4f);
    }
    EXPECT_NEAR(fixo[0].posicao.z, 30 + 30 * 0.03f, 1e-3f);
    EXPECT_EQ(fixo[2].velocidade, Vector3(0, 0, 0));
}

TEST_F(PhysicsTest, ALoadedSceneStartsAtTheOriginAgain) {
    Engine::registerScene("origem", [](Engine& e) {
        e.createObject("novo").setPosition({0, 0, 5});
    });
    engine.shiftOrigin({0, 0, 1000});
    engine.loadScene("origem");
    steps(1);
    EXPECT_EQ(engine.originOffset(), glm::dvec3(0, 0, 0));
    EXPECT_EQ(engine.find("novo")->position(), Vector3(0, 0, 5));
}

}  // namespace
