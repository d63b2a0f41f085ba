/*
 * Poses the character's skeleton with its clips and measures where joints and body parts end up in
 * the world. The measurements use the boxes of the skeleton table, carried through each joint's
 * world matrix, and need no drawn mesh. Most tests choose a clip, set its time or weight and call
 * sample() to apply the pose at once; the falling and breathing tests run frames instead. A second
 * fixture redirects the asset folder before the character is created, to see what happens when
 * clips cannot be loaded.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "platform/animation/animation.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "scenes/Personagem.h"
#include "support/engine_test.h"

using engine::Animation;
using engine::Object;
using engine::Vector3;

namespace {

// Where the run puts the character: his feet on the line.
const Vector3 kPosicaoNaLinha{0, 3.33f, 0.177f};

// Takes a point in the joint's own frame to the world. The fourth component of 1 makes the matrix
// apply its translation as well as its rotation.
Vector3 Mundo(const Object& junta, Vector3 local) {
    return Vector3(junta.worldMatrix() * engine::Vector4(local, 1));
}

const Articulacao& DaTabela(std::string_view nome) {
    for (const Articulacao& a : ESQUELETO_DO_PERSONAGEM) {
        if (a.nome == nome) {
            return a;
        }
    }
    // An ASSERT cannot be used in a function that returns a value. The failure is recorded and the
    // first row returned, so the caller still has a valid reference.
    ADD_FAILURE() << "no joint " << nome;
    return ESQUELETO_DO_PERSONAGEM.front();
}

// The lowest point of a joint's body part, in the world.
float FundoDaPeca(const Object& junta) {
    const Articulacao& a = DaTabela(junta.name());
    float fundo = 1e9f;
    // Bits 0, 1 and 2 of canto choose the side along x, y and z: 5 gives (+0.5, -0.5, +0.5). All
    // eight corners are tried because any of them may be the lowest once the joint is turned.
    for (int canto = 0; canto < 8; ++canto) {
        const Vector3 sinal((canto & 1) ? 0.5f : -0.5f, (canto & 2) ? 0.5f : -0.5f,
                            (canto & 4) ? 0.5f : -0.5f);
        fundo = std::min(fundo, Mundo(junta, a.centroDaPeca + sinal * a.tamanhoDaPeca).y);
    }
    return fundo;
}

class PersonagemTest : public EngineTest {
protected:
    Object& raiz = engine.createObject("personagem");
    // Must stay declared after raiz, since members are initialized in that order. "idle" is
    // already playing when a test begins.
    Animation& animacao = CriarEsqueleto(raiz);

    const Object& Junta(std::string_view nome) const {
        const Object* junta = raiz.findChild(nome);
        EXPECT_NE(junta, nullptr) << nome;
        return *junta;
    }
    // Only this clip at full weight, at a normalized time.
    void Posar(std::string_view clipe, float t) {
        animacao.play(clipe);
        animacao[clipe].setNormalizedTime(t);
        // Applies the pose without running a frame, so the clip stays at exactly the time set
        // above.
        animacao.sample();
    }
    // Adds a clip to whatever is already playing, where Posar replaces it. The weight may exceed
    // 1, and the clip's time is left as it was.
    void Inclinar(std::string_view clipe, float peso) {
        animacao[clipe].setEnabled(true);
        animacao[clipe].setWeight(peso);
        animacao.sample();
    }
    // The top of the chest and of the head, in the world.
    Vector3 TopoDoTronco() const { return Mundo(Junta("tronco"), {0, 0.5f, 0}); }
    Vector3 TopoDaCabeca() const { return Mundo(Junta("cabeca"), {0, 0.25f, 0}); }
};

TEST_F(PersonagemTest, RestPoseStandsOnTheRootWithTheHeadAt1Point8) {
    // The idle clip would move the joints; stopping it and sampling again brings back the rest
    // pose.
    animacao.stop("idle");
    animacao.sample();
    for (const Articulacao& a : ESQUELETO_DO_PERSONAGEM) {
        const Object& junta = Junta(a.nome);
        EXPECT_EQ(junta.parent(), a.pai.empty() ? &raiz : &Junta(a.pai)) << a.nome;
        EXPECT_GE(FundoDaPeca(junta), -1e-4f) << a.nome;
    }
    EXPECT_NEAR(FundoDaPeca(Junta("pe.E")), 0, 1e-4f);
    EXPECT_NEAR(FundoDaPeca(Junta("pe.D")), 0, 1e-4f);
    EXPECT_NEAR(TopoDaCabeca().y, 1.8f, 0.02f);
    // The hands hold the pole.
    for (const char* antebraco : {"antebraco.E", "antebraco.D"}) {
        // The hand lies 0.26 below the forearm's joint. Only height and depth are compared with
        // the pole, since each hand grips it at its own place along x.
        const Vector3 mao = Mundo(Junta(antebraco), {0, -0.26f, 0});
        const Vector3 vara = Junta("vara").position();
        EXPECT_NEAR(mao.y, vara.y, 0.03f) << antebraco;
        EXPECT_NEAR(mao.z, vara.z, 0.03f) << antebraco;
    }
}

TEST_F(PersonagemTest, EveryClipLoadsCleanlyAndMovesTheBody) {
    // The message is evaluated only on failure, so front() is not called on an empty log.
    EXPECT_TRUE(engine::Log::lines().empty()) << engine::Log::lines().front().text;
    EXPECT_TRUE(animacao.isPlaying("idle"));
    std::set<std::string_view> nomes;
    for (const Articulacao& a : ESQUELETO_DO_PERSONAGEM) {
        nomes.insert(a.nome);
    }
    for (const std::string_view clipe : CLIPES_DO_PERSONAGEM) {
        SCOPED_TRACE(clipe);
        ASSERT_TRUE(animacao.hasClip(clipe));
        for (const engine::JointTrack& trilha : animacao[clipe].clip()->tracks()) {
            // A track naming a joint outside the table would have no body part to move.
            EXPECT_TRUE(nomes.count(trilha.joint)) << trilha.joint;
        }
        // Posed on its own (an additive clip on the rest pose), some part leaves its rest.
        animacao.stop("idle");
        for (const std::string_view outro : CLIPES_DO_PERSONAGEM) {
            animacao.stop(outro);
        }
        animacao.sample();
        std::vector<Vector3> repouso;
        for (const Articulacao& a : ESQUELETO_DO_PERSONAGEM) {
            // Uses the part's centre, because a joint that turns in place leaves its own origin
            // where it was. The positions are kept in table order and compared by index below.
            repouso.push_back(Mundo(Junta(a.nome), a.centroDaPeca));
        }
        // Set before Inclinar, which samples the clip at this time.
        animacao[clipe].setNormalizedTime(0.5f);
        Inclinar(clipe, 5);
        float maiorDeslocamento = 0;
        for (size_t i = 0; i < ESQUELETO_DO_PERSONAGEM.size(); ++i) {
            const Articulacao& a = ESQUELETO_DO_PERSONAGEM[i];
            maiorDeslocamento = std::max(
                maiorDeslocamento, glm::length(Mundo(Junta(a.nome), a.centroDaPeca) - repouso[i]));
        }
        EXPECT_GT(maiorDeslocamento, 0.05f);
    }
}

TEST_F(PersonagemTest, WalkingPlantsTheRightFootAroundTheCycleEndsAndTheLeftInItsMiddle) {
    struct Caso {
        float t;
        bool esquerdoEmbaixo;
    };
    // The cases close to 0 and 1 hold the right foot down across the loop's seam. The stretches
    // between 0.1 and 0.4 and between 0.6 and 0.9, where the feet change over, are left open.
    const Caso casos[] = {
        {0.0f, false}, {0.05f, false}, {0.1f, false},  {0.4f, true},    {0.5f, true},
        {0.6f, true},  {0.9f, false},  {0.95f, false}, {0.999f, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.t);
        Posar("andando", c.t);
        const float esquerdo = FundoDaPeca(Junta("pe.E"));
        const float direito = FundoDaPeca(Junta("pe.D"));
        const float embaixo = c.esquerdoEmbaixo ? esquerdo : direito;
        const float erguido = c.esquerdoEmbaixo ? direito : esquerdo;
        // The other foot must be more than 0.03 higher, so two feet at the same height do not
        // count as a step.
        EXPECT_LT(embaixo + 0.03f, erguido);
        // The planted foot stands on the line, neither sunk into it nor floating.
        EXPECT_NEAR(embaixo, 0, 0.03f);
    }
}

TEST_F(PersonagemTest, EachStanceStandsOnItsOwnFootWithTheOtherLifted) {
    struct Caso {
        const char* clipe;
        const char* apoio;
        const char* erguido;
    };
    for (const Caso& c : {Caso{"standing_pe_esquerdo", "pe.E", "pe.D"},
                          Caso{"standing_pe_direito", "pe.D", "pe.E"}}) {
        // Four moments across the clip, so the stance must hold throughout and not just at its
        // start.
        for (const float t : {0.0f, 0.25f, 0.5f, 0.75f}) {
            SCOPED_TRACE(testing::Message() << c.clipe << " " << t);
            Posar(c.clipe, t);
            EXPECT_NEAR(FundoDaPeca(Junta(c.apoio)), 0, 0.03f);
            EXPECT_GT(FundoDaPeca(Junta(c.erguido)), 0.1f);
            EXPECT_NEAR(Junta(c.apoio).position().x, 0, 0.05f);  // on the line
        }
    }
}

TEST_F(PersonagemTest, TheLeanFollowsItsWeightUpToTheFullLeanAt5) {
    // With the root up on the line, heights below are measured from kPosicaoNaLinha.y.
    raiz.setPosition(kPosicaoNaLinha);
    struct Caso {
        const char* clipe;
        float lado;  // -1 left, +1 right
    };
    for (const Caso& c :
         {Caso{"equilibrando_corpo_a_esquerda", -1}, Caso{"equilibrando_corpo_a_direita", 1}}) {
        SCOPED_TRACE(c.clipe);
        // The lean is laid over each of these postures and must reach equally far from all of
        // them.
        for (const char* postura :
             {"idle", "standing_pe_esquerdo", "standing_pe_direito", "andando"}) {
            SCOPED_TRACE(postura);
            Posar(postura, 0);
            // The previous pass left a lean at weight 10. Both are stopped and the pose sampled
            // again, so the starting point is the posture alone.
            animacao.stop("equilibrando_corpo_a_esquerda");
            animacao.stop("equilibrando_corpo_a_direita");
            animacao.sample();
            const Vector3 tronco = TopoDoTronco();
            const Vector3 cabeca = TopoDaCabeca();
            EXPECT_NEAR(tronco.x, 0, 0.08f);

            Inclinar(c.clipe, 2.5f);
            // Signed, as is the full displacement it is divided by, so the ratio is positive for
            // both sides. With a full reach of 0.37, half the weight must give between 0.185 and
            // 0.222.
            const float meio = TopoDoTronco().x - tronco.x;
            Inclinar(c.clipe, 5);
            const Vector3 troncoCheio = TopoDoTronco();
            const Vector3 cabecaCheia = TopoDaCabeca();
            // The reach documented for the vulture's trigger.
            EXPECT_NEAR(troncoCheio.x - tronco.x, 0.37f * c.lado, 0.01f);
            // Sideways reach is measured from the posture without the lean, but the heights are
            // measured from the line.
            EXPECT_NEAR(troncoCheio.y - kPosicaoNaLinha.y, 1.40f, 0.01f);
            EXPECT_NEAR(cabecaCheia.x - cabeca.x, 0.56f * c.lado, 0.01f);
            EXPECT_NEAR(cabecaCheia.y - kPosicaoNaLinha.y, 1.56f, 0.01f);
            // Half the weight, about half the angle (the reach is its sine).
            EXPECT_NEAR(meio / (troncoCheio.x - tronco.x), 0.55f, 0.05f);
            // The standing foot stays on the line.
            const float pe = std::min(FundoDaPeca(Junta("pe.E")), FundoDaPeca(Junta("pe.D")));
            EXPECT_NEAR(pe, kPosicaoNaLinha.y, 0.03f);

            // Twice the full weight must give the same pose: the lean stops growing at 5.
            Inclinar(c.clipe, 10);
            EXPECT_NEAR(glm::length(TopoDoTronco() - troncoCheio), 0, 1e-4f);
        }
    }
}

TEST_F(PersonagemTest, FallingPlaysOnceAndHoldsItsLastPose) {
    animacao.crossFade("caindo", 0.75f);
    // Long enough for the 0.75-second fade to end and the clip to reach its last pose.
    runFor(3);
    EXPECT_TRUE(animacao.isPlaying("caindo"));
    EXPECT_FALSE(animacao.isPlaying("idle"));
    // The time stays at 1 instead of wrapping to 0, and the clip still counts as playing.
    EXPECT_FLOAT_EQ(animacao["caindo"].normalizedTime(), 1);
    const Vector3 vara = Junta("vara").position();
    frames(10);
    // Compared exactly, since a held pose must not drift at all.
    EXPECT_EQ(Junta("vara").position(), vara);
}

TEST_F(PersonagemTest, TheMenuIdleBreathesFromFrameToFrame) {
    // No clip is started here: the idle that plays from creation does the moving.
    const Vector3 cabeca = TopoDaCabeca();
    runFor(0.5);
    EXPECT_GT(glm::length(TopoDaCabeca() - cabeca), 0.005f);
}

class PersonagemSemClipesTest : public EngineTest {
protected:
    const std::filesystem::path pasta =
        std::filesystem::temp_directory_path() / "zembra_personagem_sem_clipes";
    std::string assetsAntes;

    // The folder is prepared in the constructor because the clips are loaded when the test body
    // creates the character.
    PersonagemSemClipesTest() {
        if (const char* atual = std::getenv("ZEMBRA_ASSETS")) {
            // Copied at once, since the setenv below may invalidate the pointer getenv returned.
            assetsAntes = atual;
        }
        std::filesystem::create_directories(pasta / "anim");
        // The third line gives 'rot' two numbers where it takes three. The temporary stream closes
        // at the end of the statement, so the file is complete before it is read. The other clips
        // are simply absent.
        std::ofstream(pasta / "anim" / "andando.clip") << "length 1\njoint coxa.E\n0 rot 1 2\n";
        setenv("ZEMBRA_ASSETS", pasta.c_str(), 1);
    }
    // Runs even when an assertion has failed, so later tests in the same process do not look for
    // assets in the temporary folder.
    ~PersonagemSemClipesTest() override {
        setenv("ZEMBRA_ASSETS", assetsAntes.c_str(), 1);
        std::filesystem::remove_all(pasta);
    }
};

TEST_F(PersonagemSemClipesTest, ClipsThatFailToLoadAreLoggedAndLeftOut) {
    Object& raiz = engine.createObject("personagem");
    Animation& animacao = CriarEsqueleto(raiz);
    // Two kinds of failure are told apart: a malformed clip is logged with the number of the bad
    // line, an absent one as unreadable.
    EXPECT_TRUE(engine::Log::contains("animation clip " +
                                      (pasta / "anim" / "andando.clip").string() +
                                      ":3: 'rot' takes 3 numbers; clip skipped"));
    EXPECT_TRUE(engine::Log::contains("animation clip " +
                                      (pasta / "anim" / "caindo.clip").string() +
                                      ": cannot be read; clip skipped"));
    for (const std::string_view clipe : CLIPES_DO_PERSONAGEM) {
        EXPECT_FALSE(animacao.hasClip(clipe)) << clipe;
    }
    // The character still stands in his rest pose and the game can still ask for clips.
    animacao.crossFade("andando");
    // Asking for a clip that was left out must still give a state that accepts a speed, so callers
    // need not check first.
    animacao["andando"].setSpeed(1);
    frames(3);
    EXPECT_FALSE(animacao.isPlaying("andando"));
    EXPECT_NE(raiz.findChild("pe.E"), nullptr);
}

}  // namespace
