/*
 * Keeps a fixed pool of streaks and draws them as stretched GUI labels. Each frame that counts
 * smooths the wind, ages the streaks and then lets new ones rise, so a slot freed by ageing can be
 * taken again in the same frame. A streak is placed and moved in world space, and is projected to
 * the screen only when drawn. Drawing changes no streak, so the GUI pass can run while the game is
 * held.
 */
#include "scenes/VentoVisivel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/gui/gui.h"
#include "scenes/PontoNaTela.h"
#include "screens/Utilidades.h"

namespace {

// Seconds a streak lives, drawn evenly between these two; their mean, 1 s, sets the rate of rising
// in Nascer.
constexpr float kVidaMinima = 0.7f;
constexpr float kVidaMaxima = 1.3f;
constexpr float kVelocidadeCalma = 4;
constexpr float kVelocidadeForte = 16;
// A streak is the path of its last moment: its length shows its speed.
constexpr float kRastro = 0.16f;
constexpr float kEspessura = 0.06f;
constexpr float kOpacidade = 0.9f;
// White alone is lost against the pale sky and the clouds: a cool, wider halo under each streak
// outlines it.
constexpr engine::Colour kHalo{0.45f, 0.55f, 0.72f, 0.35f};
constexpr float kLarguraDoHalo = 2.4f;
// Depths from the camera where streaks rise: in front of the walker, behind him and beside.
constexpr float kPertoDaCamera = 3;
constexpr float kLongeDaCamera = 16;

}  // namespace

int VentoVisivel::Visiveis() const {
    return static_cast<int>(
        std::count_if(rajadas.begin(), rajadas.end(), [](const Rajada& r) { return r.vida > 0; }));
}

// Linear between the two speeds: a force of 0.5 gives 4 + 12 * 0.5 = 10. A lean of exactly 0
// counts as rightwards.
float VentoVisivel::Velocidade() const {
    const float rapidez = kVelocidadeCalma + (kVelocidadeForte - kVelocidadeCalma) * vento.Forca();
    return vento.Direcao() < 0 ? -rapidez : rapidez;
}

float VentoVisivel::Sortear(float de, float ate) {
    return std::uniform_real_distribution<float>(de, ate)(sorteio);
}

void VentoVisivel::onFrame() {
    const float dt = engine::Time::deltaTime();
    if (dt <= 0 || !object().engine().seen()) {
        return;
    }
    vento.Atualizar(gm.get(), dt);
    Envelhecer(dt);
    Nascer(dt);
}

void VentoVisivel::Envelhecer(float dt) {
    for (Rajada& r : rajadas) {
        if (r.vida <= 0) {
            continue;
        }
        r.idade += dt;
        r.posicao.x += r.velocidade * dt;
        // A life of 0 is what frees the slot for Nascer and hides it from Visiveis and onGui.
        if (r.idade >= r.vida) {
            r.vida = 0;
        }
    }
}

// As many streaks rise as keep the wind's share of them in the air.
void VentoVisivel::Nascer(float dt) {
    const float alvo = vento.Forca() * kMaxRajadas;
    // Target count over mean life gives streaks per second: at force 0.5 the target is 24, so a
    // frame of 1/60 s adds 0.4, and the fraction carries over to later frames.
    aNascer += dt * alvo / ((kVidaMinima + kVidaMaxima) / 2);
    int visiveis = Visiveis();
    for (Rajada& r : rajadas) {
        if (aNascer < 1 || static_cast<float>(visiveis) >= alvo) {
            break;
        }
        if (r.vida <= 0) {
            NascerUma(r);
            aNascer -= 1;
            ++visiveis;
        }
    }
    // At most one streak stays owed, so time spent at the target does not build up into a burst
    // later.
    aNascer = std::min(aNascer, 1.0f);
}

// Somewhere in the view at a random depth, placed so that it crosses the view's middle about
// halfway through its life.
void VentoVisivel::NascerUma(Rajada& r) {
    const engine::Camera* cam = camera.get();
    if (!cam) {
        return;
    }
    const engine::Engine& e = engine::Engine::current();
    const float aspecto = static_cast<float>(std::max(e.screenWidth(), 1)) /
                          static_cast<float>(std::max(e.screenHeight(), 1));
    // Half the field of view, from degrees to radians: 60 degrees gives tan(30°), about 0.577, the
    // view's half height at depth 1.
    const float tangente = std::tan(cam->fieldOfView * std::numbers::pi_v<float> / 360);
    const float profundidade = Sortear(kPertoDaCamera, kLongeDaCamera);
    const engine::Object& olho = cam->object();
    const engine::Quaternion giro = olho.rotation();
    const engine::Vector3 centro = olho.position() + giro * engine::Vector3(0, 0, profundidade);
    const float meiaLargura = profundidade * tangente * aspecto;
    const float meiaAltura = profundidade * tangente;
    r.vida = Sortear(kVidaMinima, kVidaMaxima);
    r.idade = 0;
    r.velocidade = Velocidade();
    r.posicao = centro + giro * engine::Vector3(Sortear(-meiaLargura, meiaLargura),
                                                Sortear(-0.8f * meiaAltura, 0.8f * meiaAltura), 0);
    // Back by half its path along world x: at speed 10 and life 1 s it starts 5 units upwind of
    // the drawn point.
    r.posicao.x -= r.velocidade * r.vida / 2;
}

void VentoVisivel::onGui() {
    const engine::Camera* cam = camera.get();
    if (!cam || !engine::Gui::drawing() || Visiveis() == 0) {
        return;
    }
    engine::Gui::setSkin(Utilidades::GetGUISkin().get());
    const float altura = static_cast<float>(engine::Engine::current().screenHeight());
    // Pixels one unit covers at distance 1, to be divided by the distance: a height of 1080 at 60
    // degrees gives about 935.
    const float pixelsPorUnidade =
        altura / (2 * std::tan(cam->fieldOfView * std::numbers::pi_v<float> / 360));
    const ProjecaoNaTela projecao(*cam);
    for (const Rajada& r : rajadas) {
        if (r.vida <= 0) {
            continue;
        }
        const std::optional<PontoNaTela> cabeca = projecao.Projetar(r.posicao);
        const std::optional<PontoNaTela> cauda =
            projecao.Projetar(r.posicao - engine::Vector3(r.velocidade * kRastro, 0, 0));
        if (!cabeca || !cauda) {
            continue;
        }
        // At least 2 pixels, so that distant streaks do not thin away.
        const float espessura = std::max(2.0f, kEspessura * pixelsPorUnidade / cabeca->distancia);
        // The head is on the left when the wind blows that way, so the label starts at whichever
        // end is further left.
        const float x = std::min(cabeca->posicao.x, cauda->posicao.x);
        const float meio = (cabeca->posicao.y + cauda->posicao.y) / 2;
        const float comprimento = std::abs(cabeca->posicao.x - cauda->posicao.x);
        // Fades in and out: 0 at birth, 1 at half its life, back towards 0 at the end.
        const float brilho = std::sin(std::numbers::pi_v<float> * r.idade / r.vida);
        const float halo = espessura * kLarguraDoHalo;
        // The halo goes first, so the white streak lies over it.
        engine::Gui::setColour({kHalo.r, kHalo.g, kHalo.b, kHalo.a * brilho});
        engine::Gui::label({x, meio - halo / 2, comprimento, halo}, "", "rajada");
        engine::Gui::setColour({1, 1, 1, kOpacidade * brilho});
        engine::Gui::label({x, meio - espessura / 2, comprimento, espessura}, "", "rajada");
    }
    engine::Gui::setColour({1, 1, 1, 1});
}
