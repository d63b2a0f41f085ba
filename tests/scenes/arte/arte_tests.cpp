/*
 * Checks generated meshes first as plain data (winding, normals, extents, fit to joints) and then
 * on screen, by counting the pixels that differ from an empty picture. One table of named builders
 * feeds the winding, scenery and rendering tests, so a model added to it gets those checks without
 * new code. The character's parts are checked through the skeleton table instead, and the vulture
 * is mounted afresh for each of its tests, then read frame by frame as its wings beat.
 */
#include <functional>

#include "platform/core/time.h"
#include "platform/render/gl_test.h"
#include "scenes/Arte.h"
#include "scenes/AsasDoAbutre.h"
#include "scenes/Personagem.h"

using engine::Mesh;
using engine::Vector3;

namespace {

// A name for failure messages and a builder. Holding the builder rather than a mesh keeps the work
// out of static initialization, and each test gets a mesh of its own.
struct Modelo {
    const char* nome;
    std::function<Mesh()> criar;
    bool cenario;  // placed beside the line
};

// The vulture rows return the mesh by value, so it is copied out before the temporary set of parts
// is destroyed. The name "linha" is also compared in the rendering test to choose the camera
// distance.
const Modelo kModelos[] = {
    {"linha", MalhaDaLinha, false},
    {"nuvem 0", [] { return MalhaDaNuvem(0); }, true},
    {"nuvem 1", [] { return MalhaDaNuvem(1); }, true},
    {"nuvem 2", [] { return MalhaDaNuvem(2); }, true},
    {"balao 0", [] { return MalhaDoBalao(0); }, true},
    {"balao 1", [] { return MalhaDoBalao(1); }, true},
    {"balao 2", [] { return MalhaDoBalao(2); }, true},
    {"ilha", MalhaDaIlha, true},
    {"arvore", MalhaDaArvore, true},
    {"bandeira", MalhaDaBandeira, true},
    {"passaro", MalhaDoPassaro, true},
    {"pipa", MalhaDaPipa, true},
    {"dirigivel", MalhaDoDirigivel, true},
    {"corpo do abutre", [] { return *CriarPecasDoAbutre().corpo; }, false},
    {"cabeca do abutre", [] { return *CriarPecasDoAbutre().cabeca; }, false},
    {"asa esquerda", [] { return *CriarPecasDoAbutre().asaEsquerda; }, false},
    {"asa direita", [] { return *CriarPecasDoAbutre().asaDireita; }, false},
};

// Six times the enclosed volume: positive for closed parts wound outwards, zero for sheets.
float volume(const Mesh& mesh) {
    // Each triangle and the origin span a tetrahedron, and the triple product is six times its
    // signed volume. The corners (1,0,0), (0,1,0), (0,0,1) give 1. Over a closed surface the
    // shares outside the shape cancel, wherever the origin lies.
    float v = 0;
    const auto& p = mesh.vertices();
    const auto& i = mesh.indices();
    for (std::size_t k = 0; k < i.size(); k += 3) {
        v += glm::dot(p[i[k]].position, glm::cross(p[i[k + 1]].position, p[i[k + 2]].position));
    }
    return v;
}

// Farthest distance of a vertex from the vertical axis through the origin, with height left out.
// Turning the model about that axis cannot change it: a vertex at (3, 9, 4) reaches 5 at every
// heading.
float horizontalReach(const Mesh& mesh) {
    float reach = 0;
    for (const engine::Vertex& v : mesh.vertices()) {
        reach = std::max(reach, glm::length(engine::Vector2(v.position.x, v.position.z)));
    }
    return reach;
}

}  // namespace

// Culling shows the outside of a face only, so a part wound inside out would vanish.
TEST(Arte, EveryModelIsWoundOutwardsWithUnitNormalsAndFewFaces) {
    for (const Modelo& m : kModelos) {
        const Mesh mesh = m.criar();
        SCOPED_TRACE(m.nome);
        // An empty mesh has volume 0 and no normals to test, so it would pass the checks below.
        ASSERT_FALSE(mesh.empty());
        EXPECT_GE(volume(mesh), -1e-4f);
        EXPECT_LT(mesh.triangleCount(), 1500u) << "low-poly";
        for (const engine::Vertex& v : mesh.vertices()) {
            // ASSERT ends the test at the first bad normal, instead of reporting one failure per
            // vertex.
            ASSERT_NEAR(glm::length(v.normal), 1, 1e-3);
        }
    }
}

// A piece placed 4 units beside the line, turned any way, keeps clear of the walker's pole.
TEST(Arte, SceneryStaysWithinItsRadiusOfTheLine) {
    for (const Modelo& m : kModelos) {
        if (m.cenario) {
            EXPECT_LE(horizontalReach(m.criar()), kRaioDoCenario) << m.nome;
        }
    }
}

TEST(Arte, TheLineRunsFromZeroToItsLengthWithItsTopUnderTheFeet) {
    const Mesh linha = MalhaDaLinha();
    EXPECT_NEAR(linha.boundsMax().z, kComprimentoDaLinha, 1e-4);
    // Starts below the lowest height accepted for the rope, so finding no vertex past the post
    // fails the check on the top.
    float topo = -1;
    for (const engine::Vertex& v : linha.vertices()) {
        // Past the post there is nothing but the rope, along the walking axis.
        if (v.position.z > 1) {
            ASSERT_LE(std::abs(v.position.x), 0.05f);
            ASSERT_GE(v.position.y, -0.1f);
            topo = std::max(topo, v.position.y);
        }
    }
    EXPECT_NEAR(topo, 0, 1e-4) << "the rope's top, where the feet rest";
    // Where one copy ends the next begins: the rope's cross-section at both ends is the same.
    std::vector<engine::Vector2> inicio;
    std::vector<engine::Vector2> fim;
    for (const engine::Vertex& v : linha.vertices()) {
        const engine::Vector2 seccao(v.position.x, v.position.y);
        if (std::abs(v.position.z - kComprimentoDaLinha) < 1e-4f) {
            // The post may have vertices at z = 0 too; only points within 0.1 of the axis count as
            // the rope's cross-section.
            fim.push_back(seccao);
        } else if (std::abs(v.position.z) < 1e-4f && glm::length(seccao) < 0.1f) {
            inicio.push_back(seccao);
        }
    }
    // With no points at the far end the loop below would compare nothing and pass.
    ASSERT_FALSE(fim.empty());
    // Points are matched by position, so their order and repeats do not matter. The search goes
    // from the far end to the near one only, and extra points at the start are allowed.
    for (const engine::Vector2 p : fim) {
        const bool achou = std::any_of(inicio.begin(), inicio.end(), [&](engine::Vector2 q) {
            return glm::length(p - q) < 1e-4f;
        });
        EXPECT_TRUE(achou) << p.x << ", " << p.y;
    }
}

// Each body part fills its joint's box: built along the wrong axis or away from the joint it
// would float off the figure.
TEST(Arte, EveryBodyPartFitsItsJointsBox) {
    constexpr float kFolga = 0.04f;
    for (const Articulacao& a : ESQUELETO_DO_PERSONAGEM) {
        const Mesh peca = MalhaDaPecaDoPersonagem(a.nome);
        SCOPED_TRACE(std::string(a.nome));
        ASSERT_FALSE(peca.empty());
        // For a box 0.2 wide centred on 0, half is 0.1: the part must lie between -0.14 and 0.14
        // and be more than 0.1 wide.
        const Vector3 meio = a.tamanhoDaPeca * 0.5f;
        for (int eixo = 0; eixo < 3; ++eixo) {
            EXPECT_GE(peca.boundsMin()[eixo], a.centroDaPeca[eixo] - meio[eixo] - kFolga);
            EXPECT_LE(peca.boundsMax()[eixo], a.centroDaPeca[eixo] + meio[eixo] + kFolga);
            EXPECT_GT(peca.boundsMax()[eixo] - peca.boundsMin()[eixo], meio[eixo])
                << "fills at least half the box along axis " << eixo;
        }
    }
    EXPECT_TRUE(MalhaDaPecaDoPersonagem("cauda").empty()) << "no such joint";
}

TEST(Arte, TheVulturesWingsSpreadToTheirOwnSidesAsMirrorImages) {
    const PecasDoAbutre pecas = CriarPecasDoAbutre();
    // Each wing is modelled in its own joint's frame with the root at x = 0, the left one reaching
    // towards -x and the right one towards +x.
    EXPECT_LE(pecas.asaEsquerda->boundsMax().x, 1e-5f);
    EXPECT_GE(pecas.asaDireita->boundsMin().x, -1e-5f);
    EXPECT_NEAR(pecas.asaEsquerda->boundsMin().x, -pecas.asaDireita->boundsMax().x, 1e-5);
    // The right joint's offset plus the left wing's length. The line above has shown both wings to
    // be equally long, so this is the distance from the body's middle to a tip.
    const float envergadura = kJuntaDaAsaDireita.x - pecas.asaEsquerda->boundsMin().x;
    EXPECT_NEAR(envergadura, 1.2f, 0.15f) << "half the span of its 2.2-unit hit box";
    // The head's mesh is relative to its joint, so the joint's z is added before it is compared
    // with the body.
    EXPECT_GT(pecas.cabeca->boundsMax().z + kJuntaDaCabeca.z, pecas.corpo->boundsMax().z)
        << "the head leads";
}

class AbutreTest : public EngineTest {
protected:
    // Initialized after the base class, so the engine already exists, and before SetUp mounts the
    // parts on it.
    engine::Object& abutre = engine.createObject("Abutre");

    void SetUp() override { MontarAbutre(abutre, CriarPecasDoAbutre()); }

    // Height of a wing's tip in the vulture's frame.
    float ponta(const char* asa, float x) {
        // Rotates a point on the wing's own x axis and then adds the joint's position. Pass a
        // negative x for the left wing and a positive one for the right, since they spread to
        // opposite sides.
        const engine::Object* o = abutre.findChild(asa);
        return (o->localPosition() + o->localRotation() * Vector3(x, 0, 0)).y;
    }
};

TEST_F(AbutreTest, MountingGivesTheBodyHeadAndWingsTheirMeshesAndTheBeat) {
    // The figure is drawn larger than its hit box, so that it reads from afar.
    const engine::Object* figura = abutre.findChild("figura");
    ASSERT_NE(figura, nullptr);
    EXPECT_NE(figura->getComponent<engine::MeshRenderer>(), nullptr);
    EXPECT_GT(figura->localScale().x, 1.5f);
    for (const char* nome : {"cabeca", "asa.E", "asa.D"}) {
        const engine::Object* parte = abutre.findChild(nome);
        ASSERT_NE(parte, nullptr) << nome;
        EXPECT_NE(parte->getComponent<engine::MeshRenderer>(), nullptr) << nome;
    }
    EXPECT_EQ(abutre.findChild("asa.E")->localPosition(), kJuntaDaAsaEsquerda);
    EXPECT_NE(abutre.getComponent<AsasDoAbutre>(), nullptr);
}

TEST_F(AbutreTest, TheWingsBeatTogetherAndHoldStillWhilePaused) {
    // Both extremes start out of the wings' reach, so the first frame replaces them.
    float mais = -10;
    float menos = 10;
    for (int i = 0; i < 60; ++i) {
        frame();
        const float esquerda = ponta("asa.E", -1);
        EXPECT_NEAR(esquerda, ponta("asa.D", 1), 1e-4) << "mirror images, frame " << i;
        mais = std::max(mais, esquerda);
        menos = std::min(menos, esquerda);
    }
    EXPECT_GT(mais, 0.3f) << "the tips rise";
    EXPECT_LT(menos, -0.2f) << "and fall";
    // Frames still run at time scale 0. The exact comparison below shows that the beat follows
    // scaled time and not the number of frames.
    engine.setTimeScale(0);
    const float parada = ponta("asa.E", -1);
    frames(10);
    EXPECT_EQ(ponta("asa.E", -1), parada);
}

// Each model, alone in front of the camera, shows: none is inside out or far from its origin.
class ArteNaTela : public RenderTest {};

TEST_F(ArteNaTela, EveryModelShowsInFrontOfTheCamera) {
    // The empty picture, taken before the object exists, is what every model is compared with.
    const engine::Image ceu = render();
    engine::Object& objeto = engine.createObject("modelo");
    auto& malha = objeto.addComponent<engine::MeshRenderer>();
    for (const Modelo& m : kModelos) {
        const auto mesh = std::make_shared<const Mesh>(m.criar());
        // One renderer serves all models. Replacing its mesh takes the previous model out of the
        // picture.
        malha.mesh = mesh;
        // Far enough back that the whole model fits the picture; the long line is seen from
        // just behind its post.
        const bool linha = std::string_view(m.nome) == "linha";
        const Vector3 foco = linha ? Vector3(0, -0.6f, 0) : mesh->centre();
        const float distancia = linha ? 4.0f : std::max(mesh->radius() * 2.2f, 1.0f);
        // Puts the focus point distancia units beyond z = -6. A radius of 2 gives a distance of
        // 4.4 and a focus at z = -1.6; a small model is held at distance 1.
        objeto.setPosition(-foco + Vector3(0, 0, distancia - 6));
        const engine::Image imagem = render();
        int diferentes = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                diferentes +=
                    render_testing::colourDistance(imagem.pixel(x, y), ceu.pixel(x, y)) > 0.05f;
            }
        }
        // The model must change more than about half a percent of the picture.
        EXPECT_GT(diferentes, kWidth * kHeight / 200) << m.nome;
    }
}

TEST_F(ArteNaTela, TheDressedFigureShowsEveryJointsPart) {
    engine::Object& figura = engine.createObject("Figura");
    for (const Articulacao& a : ESQUELETO_DO_PERSONAGEM) {
        // The parent is looked up among the joints already created, so the table must list parents
        // before their children.
        engine::Object* pai = a.pai.empty() ? &figura : figura.findChild(a.pai);
        engine::Object& junta = engine.createObject(std::string(a.nome), pai);
        junta.setLocalPosition(a.posicao);
        junta.setLocalRotation(engine::quaternionFromEuler(a.rotacao));
    }
    VestirPersonagem(figura, CriarPecasDoPersonagem());
    for (const Articulacao& a : ESQUELETO_DO_PERSONAGEM) {
        EXPECT_NE(figura.findChild(a.nome)->getComponent<engine::MeshRenderer>(), nullptr)
            << a.nome;
    }
    figura.setPosition({0, -0.9f, -3.5f});
    render();
    // One mesh drawn per joint: a part that is missing or out of view lowers the count.
    EXPECT_EQ(renderer->meshesDrawn(), ESQUELETO_DO_PERSONAGEM.size());
}
