// The tutorial's hints stand clear of the walker as the run's camera shows him, in every layout
// class: the real game scene, the walker's body parts seen through the camera and mapped onto
// the canvas.
#include <algorithm>
#include <string>

#include "game/GameManager.h"
#include "platform/core/object.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "scenes/Cenas.h"
#include "scenes/Personagem.h"
#include "screen_test.h"

namespace {

// Loads the real game scene once, then resizes the screen under it and checks each hint against
// the walker's outline. NaTela takes a world point through the camera to pixels and back through
// the GUI matrix to canvas units, the units of the hint rectangles. Silhueta gathers the corners
// of the body parts that way into one rectangle. The scene must be loaded first, since both look
// up its objects without a check.
class TutorialLayoutTest : public ScreenTest {
protected:
    TutorialLayoutTest() { engine.setPhysics(std::make_unique<engine::PhysicsWorld>()); }

    // Where a point of the world lands on the canvas.
    engine::Vector2 NaTela(engine::Vector3 mundo) const {
        const engine::Object& o = *engine.find("Camera");
        const engine::Camera& camera = *o.getComponent<engine::Camera>();
        const float aspecto = float(engine.screenWidth()) / float(engine.screenHeight());
        const engine::Vector4 clip =
            camera.projection(aspecto) * camera.view() * engine::Vector4(mundo, 1);
        // Dividing by w gives coordinates from -1 to 1.
        const engine::Vector2 ndc(clip.x / clip.w, clip.y / clip.w);
        // The y axis turns over here: 1 in these coordinates is the top of the screen, which is
        // pixel row 0.
        const engine::Vector4 pixel((ndc.x + 1) / 2 * float(engine.screenWidth()),
                                    (1 - ndc.y) / 2 * float(engine.screenHeight()), 0, 1);
        const engine::Vector4 canvas = glm::inverse(GUIRects::GetInstance().matrix) * pixel;
        return {canvas.x, canvas.y};
    }

    // The canvas rectangle around every body part of the walker and the pole.
    engine::Rect Silhueta() const {
        // Starts inside out, so the first corner sets all four sides.
        engine::Vector2 min(1e9f);
        engine::Vector2 max(-1e9f);
        const engine::Object& jogador = *engine.find("Jogador");
        for (const Articulacao& a : ESQUELETO_DO_PERSONAGEM) {
            const engine::Object& junta = *jogador.findChild(a.nome);
            // The three bits of canto choose the side on each axis: 5 is binary 101, which gives
            // +0.5 in x, -0.5 in y and +0.5 in z, half the part's size from its centre.
            for (int canto = 0; canto < 8; ++canto) {
                const engine::Vector3 sinal((canto & 1) ? 0.5f : -0.5f, (canto & 2) ? 0.5f : -0.5f,
                                            (canto & 4) ? 0.5f : -0.5f);
                const engine::Vector3 local = a.centroDaPeca + sinal * a.tamanhoDaPeca;
                const engine::Vector2 p =
                    NaTela(engine::Vector3(junta.worldMatrix() * engine::Vector4(local, 1)));
                min = glm::min(min, p);
                max = glm::max(max, p);
            }
        }
        return {min.x, min.y, max.x - min.x, max.y - min.y};
    }
};

// The comparisons are strict, so rectangles that merely share an edge do not touch: one ending at
// x 10 and one starting at x 10 are apart.
bool SeTocam(engine::Rect a, engine::Rect b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

TEST_F(TutorialLayoutTest, TheHintsStandClearOfTheWalkerInEveryLayoutClass) {
    // Set before the load, as the play-again button does, so that the scene finds it when it is
    // built.
    GameManager::replay = true;
    engine::Engine::registerScene(CENA_JOGO, CenaJogo);
    engine.loadScene(CENA_JOGO);
    runFor(4);
    for (const auto& [largura, altura] :
         {std::pair{1280, 720}, std::pair{1024, 768}, std::pair{768, 1024}, std::pair{800, 1280}}) {
        SCOPED_TRACE(std::to_string(largura) + "x" + std::to_string(altura));
        TamanhoDaTela(largura, altura);
        // The outline is measured only after a frame has run at the new size, with the layout
        // already rebuilt.
        frame();
        // A margin for his sway and for leans against the wind.
        engine::Rect corpo = Silhueta();
        // Moving the corner by 30 and adding 60 to the size leaves 30 on every side: a body from
        // 100 to 200 becomes 70 to 230.
        corpo = {corpo.x - 30, corpo.y - 30, corpo.width + 60, corpo.height + 60};
        const GUIRects& r = GUIRects::GetInstance();
        for (const auto& [nome, dica] :
             {std::pair{"lbTutAndar", r.lbTutAndar}, std::pair{"lbTutAndarImg", r.lbTutAndarImg},
              std::pair{"lbTutGirar", r.lbTutGirar}, std::pair{"lbTutGirarImg", r.lbTutGirarImg}}) {
            EXPECT_FALSE(SeTocam(dica, corpo))
                << nome << " (" << dica.x << ", " << dica.y << ", " << dica.width << ", "
                << dica.height << ") and the walker (" << corpo.x << ", " << corpo.y << ", "
                << corpo.width << ", " << corpo.height << ")";
            EXPECT_GE(dica.x, 0) << nome;
            EXPECT_LE(dica.x + dica.width, r.GetWidthFixo()) << nome;
        }
    }
}

}  // namespace
