/*
 * Maps a fixed design canvas onto the real screen and finds GUI rectangles by name. NewInstance
 * picks one of four layouts from the screen's width over its height; the chosen constructor hands
 * its table to the base, which computes the matrix and copies the rectangles into fields.
 * GetInstance builds the layout on first use, and Recriar rebuilds it for the current screen size.
 * Rectangles, whether read from the fields or looked up through Retangulo, are in canvas units;
 * matrix is what turns them into screen pixels.
 */
#include "screens/GUIRects.h"

#include <array>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/core/statics.h"

// Zero stands for not measured yet: GetRatio measures again for any value below 1.
float GUIRects::screenRatio = 0;
// Holds the base class by value. The layout classes serve to fill it, and only their GUIRects part
// is kept.
std::optional<GUIRects> GUIRects::instance;

namespace {
const engine::StaticReset resetStatics([] {
    GUIRects::screenRatio = 0;
    GUIRects::instance.reset();
});

using Retangulos = std::array<engine::Rect, 24>;

// Field of each rectangle, in the order of the tables below.
constexpr std::array<engine::Rect GUIRects::*, 24> kCampos{
    &GUIRects::peliculaPreta,    &GUIRects::btVoltar,          &GUIRects::logo,
    &GUIRects::btJogar,          &GUIRects::btAvaliar,         &GUIRects::btMaisJogos,
    &GUIRects::btOpcoes,         &GUIRects::btConquistas,      &GUIRects::btPlacares,
    &GUIRects::lbConectando,     &GUIRects::btPauseToggle,     &GUIRects::lbDistanciaHUD,
    &GUIRects::btHomeMenuPausa,  &GUIRects::btReplayMenuPausa, &GUIRects::trofeuMenuPausa,
    &GUIRects::recordeMenuPausa, &GUIRects::lbJogoEmPausa,     &GUIRects::btAudioToggle,
    &GUIRects::lbTutAndar,       &GUIRects::lbTutAndarImg,     &GUIRects::lbTutGirar,
    &GUIRects::lbTutGirarImg,    &GUIRects::grTelaDePontos,    &GUIRects::grTelaOpcoes,
};

// Entry i names the field in kCampos[i], and Retangulo relies on that shared index. Inserting or
// moving an entry here means doing the same in kCampos and in all four layout tables.
constexpr std::array<std::string_view, 24> kNomes{
    "peliculaPreta",    "btVoltar",          "logo",
    "btJogar",          "btAvaliar",         "btMaisJogos",
    "btOpcoes",         "btConquistas",      "btPlacares",
    "lbConectando",     "btPauseToggle",     "lbDistanciaHUD",
    "btHomeMenuPausa",  "btReplayMenuPausa", "trofeuMenuPausa",
    "recordeMenuPausa", "lbJogoEmPausa",     "btAudioToggle",
    "lbTutAndar",       "lbTutAndarImg",     "lbTutGirar",
    "lbTutGirarImg",    "grTelaDePontos",    "grTelaOpcoes",
};

// An element inside a screen's group, named for the scripts that click it.
struct ElementoDeGrupo {
    std::string_view nome;
    // A pointer to member, because the group's position depends on the layout in use, while linha
    // and retangulo are the same for every layout.
    engine::Rect GUIRects::*grupo;
    engine::Rect linha;  // a row group between the screen's group and the element, or empty
    engine::Rect retangulo;
};

// All zeros, so adding its x and y in Retangulo changes nothing.
constexpr engine::Rect kSemLinha{0, 0, 0, 0};

// The three option sliders share one rectangle and differ only by their row; without linha they
// would all resolve to the same place.
constexpr std::array<ElementoDeGrupo, 10> kElementosDeGrupo{{
    {"btConquistasTelaDePontos", &GUIRects::grTelaDePontos, kSemLinha,
     GUIRects::btConquistasTelaDePontos},
    {"btHomeTelaDePontos", &GUIRects::grTelaDePontos, kSemLinha, GUIRects::btHomeTelaDePontos},
    {"btReplayTelaDePontos", &GUIRects::grTelaDePontos, kSemLinha, GUIRects::btReplayTelaDePontos},
    {"btTwitterTelaDePontos", &GUIRects::grTelaDePontos, kSemLinha,
     GUIRects::btTwitterTelaDePontos},
    {"btPlacaresTelaDePontos", &GUIRects::grTelaDePontos, kSemLinha,
     GUIRects::btPlacaresTelaDePontos},
    {"sliderAudioOpcoes", &GUIRects::grTelaOpcoes, GUIRects::grAudioOpcoes,
     GUIRects::sliderDaLinhaOpcoes},
    {"sliderTutorialOpcoes", &GUIRects::grTelaOpcoes, GUIRects::grTutorialOpcoes,
     GUIRects::sliderDaLinhaOpcoes},
    {"sliderModoEconomicoOpcoes", &GUIRects::grTelaOpcoes, GUIRects::grModoEconomicoOpcoes,
     GUIRects::sliderDaLinhaOpcoes},
    {"btIdiomaAnteriorOpcoes", &GUIRects::grTelaOpcoes, kSemLinha,
     GUIRects::btIdiomaAnteriorOpcoes},
    {"btIdiomaSeguinteOpcoes", &GUIRects::grTelaOpcoes, kSemLinha,
     GUIRects::btIdiomaSeguinteOpcoes},
}};

// Converted to float so that GetRatio's division keeps its fraction: 1280 / 720 has to give about
// 1.778, since a result of 1 would choose a portrait layout.
float LarguraDaTela() {
    return static_cast<float>(engine::Engine::current().screenWidth());
}

float AlturaDaTela() {
    return static_cast<float>(engine::Engine::current().screenHeight());
}

// The product acts on a point from right to left: it is scaled first and moved last, so offset is
// in screen pixels and is not scaled itself. The rotation is the identity and turns nothing.
engine::Matrix4 Transformacao(engine::Vector3 offset, float escalaX, float escalaY) {
    const engine::Matrix4 translacao = glm::translate(engine::Matrix4(1.0f), offset);
    const engine::Matrix4 rotacao = glm::mat4_cast(engine::identityRotation());
    const engine::Matrix4 escala =
        glm::scale(engine::Matrix4(1.0f), engine::Vector3(escalaX, escalaY, 1.0f));
    return translacao * rotacao * escala;
}

}  // namespace

// What each layout class hands to the base constructor. retangulos must follow the order of
// kCampos, as the values carry no names of their own, and fatorAltura times the screen width is
// the greatest height the canvas may take.
struct GUIRects::Valores {
    const char* diagnostico;  // null: the class writes no line
    float widthFixo;
    float heightFixo;
    float fatorAltura;
    Retangulos retangulos;
};

// Reads the screen size from the current engine, so one must exist before any layout is built. The
// canvas size, w and h have to be set before the matrix, which divides by the first and scales
// from the others.
GUIRects::GUIRects(const Valores& v) {
    if (v.diagnostico) {
        engine::Log::info(v.diagnostico);
    }
    heightFixo = v.heightFixo;
    widthFixo = v.widthFixo;
    const float larguraTela = LarguraDaTela();
    const float alturaTela = AlturaDaTela();
    // Keeps the canvas's proportions on a tall screen: 1080 x 2400 with a factor of 1.6 gives h =
    // 1728, so both axes scale by 1.35 and bands of 336 pixels stay free above and below.
    h = larguraTela * v.fatorAltura;
    // In landscape the product exceeds the screen height, so h becomes the full height and the
    // axes can stretch differently: 2400 x 1080 on the 1280 x 720 canvas scales by 1.875 across
    // and 1.5 down.
    if (h > alturaTela) {
        h = alturaTela;
    }
    w = larguraTela;
    offset = engine::Vector3(0, 0, 0);
    // w is the full screen width, so this comes to 0; side margins appear only through
    // AtualizarMatriz.
    offset.x = (larguraTela - w) * 0.5f;
    offset.y = (alturaTela - h) * 0.5f;
    matrix = Transformacao(offset, w / widthFixo, h / heightFixo);
    if (engine::settings().hasKey("ajusteTela")) {
        const float ajuste = engine::settings().getFloat("ajusteTela");
        // A damaged value would collapse or mirror the whole GUI; the plain mapping stands.
        if (std::isfinite(ajuste) && ajuste > 0) {
            AtualizarMatriz(ajuste);
        } else {
            engine::Log::error("ajusteTela " + std::to_string(ajuste) +
                               " is not a positive scale; the layout is not adjusted");
        }
    }
    for (size_t i = 0; i < kCampos.size(); ++i) {
        this->*kCampos[i] = v.retangulos[i];
    }
}

// Scales about the screen's centre. w and h keep their unadjusted values, so repeated calls do not
// compound: with both at 1280 x 720, a vl of 0.9 gives 1152 x 648 at offset (64, 36).
void GUIRects::AtualizarMatriz(float vl) {
    const float larguraTela = LarguraDaTela();
    const float alturaTela = AlturaDaTela();
    const float largura = w * vl;
    const float altura = h * vl;
    offset = engine::Vector3((larguraTela - largura) * 0.5f, (alturaTela - altura) * 0.5f, 0);
    matrix = Transformacao(offset, largura / widthFixo, altura / heightFixo);
}

// The cached value is returned only from 1 upwards. A portrait ratio lies below 1 and is measured
// on each call, while a landscape one stays until screenRatio is set back to 0.
float GUIRects::GetRatio() {
    if (screenRatio >= 1) {
        return screenRatio;
    }
    screenRatio = LarguraDaTela() / AlturaDaTela();
    return screenRatio;
}

void GUIRects::NewInstance() {
    const float r = GetRatio();
    screenRatio = r;
    if (r > 1) {
        // 1280 x 720 gives 1.78 and takes the wide layout; 1024 x 768 gives 1.33 and takes the
        // other, as does a ratio of exactly 1.5.
        if (r > 1.5f) {
            instance.emplace(GUIRects720p());
        } else {
            instance.emplace(GUIRectsIPadLandscape());
        }
    } else if (static_cast<double>(r) > 0.6575) {
        // 768 x 1024 gives 0.75 and lands here, while 800 x 1280 gives 0.625 and takes the taller
        // layout below. A square screen also lands here, since 1 is not greater than 1.
        instance.emplace(GUIRectsIPadPortrait());
    } else {
        instance.emplace(GUIRectsWXGAPortrait());
    }
}

// The reference points into instance, whose contents Recriar replaces; ask again after a rebuild
// instead of keeping it.
GUIRects& GUIRects::GetInstance() {
    if (!instance) {
        NewInstance();
    }
    return *instance;
}

void GUIRects::Recriar() {
    const engine::Engine& motor = engine::Engine::current();
    // A screen without width or height has no usable ratio and would give a zero scale, so the
    // previous layout stays in place.
    if (motor.screenWidth() <= 0 || motor.screenHeight() <= 0) {
        return;
    }
    // Without this, a cached landscape ratio such as 1.78 would survive a turn to portrait and
    // choose the wrong layout.
    screenRatio = 0;
    NewInstance();
}

// Looks through the layout's own fields first, then the elements inside groups; an unknown name
// gives nullopt. The result does not include matrix, so a caller that needs screen pixels must
// apply it.
std::optional<engine::Rect> GUIRects::Retangulo(std::string_view nome) {
    const GUIRects& layout = GetInstance();
    for (size_t i = 0; i < kNomes.size(); ++i) {
        if (kNomes[i] == nome) {
            return layout.*kCampos[i];
        }
    }
    for (const ElementoDeGrupo& e : kElementosDeGrupo) {
        if (e.nome == nome) {
            // Elements are stored relative to their group, so the positions add up: in the 720p
            // layout grTelaDePontos starts at (322, 60), and an element at (10, 20) inside it
            // would come out at (332, 80). The size is the element's own.
            const engine::Rect& grupo = layout.*e.grupo;
            return engine::Rect{grupo.x + e.linha.x + e.retangulo.x,
                                grupo.y + e.linha.y + e.retangulo.y, e.retangulo.width,
                                e.retangulo.height};
        }
    }
    return std::nullopt;
}

// The fields come first, then the group elements, and Retangulo resolves each name returned. The
// views point at string literals, so they outlive the vector.
std::vector<std::string_view> GUIRects::NomesDosRetangulos() {
    std::vector<std::string_view> nomes(kNomes.begin(), kNomes.end());
    for (const ElementoDeGrupo& e : kElementosDeGrupo) {
        nomes.push_back(e.nome);
    }
    return nomes;
}

// The landscape classes keep the portrait classes' row of play (middle), leaderboard (left) and
// achievements (right), but low on their own canvas: at the portrait rows' heights (702 and 729)
// the buttons would fall off a 720- or 768-unit canvas.
GUIRects720p::GUIRects720p()
    : GUIRects({"720p",
                1280,
                720,
                1.777f,
                {{
                    {-110, -90, 1500, 900},  // peliculaPreta
                    {1162, 8, 101, 101},     // btVoltar
                    {431, 98, 419, 154},     // logo
                    {563, 540, 154, 154},    // btJogar
                    {8, 8, 213, 69},         // btAvaliar
                    {535, 8, 213, 69},       // btMaisJogos
                    {1170, 609, 101, 101},   // btOpcoes
                    {751, 567, 101, 101},    // btConquistas
                    {428, 567, 101, 101},    // btPlacares
                    {0, 400, 1280, 60},      // lbConectando
                    {1162, 8, 101, 101},     // btPauseToggle
                    {376, 24, 530, 110},     // lbDistanciaHUD
                    {1162, 248, 101, 101},   // btHomeMenuPausa
                    {1162, 128, 101, 101},   // btReplayMenuPausa
                    {615, 131, 48, 44},      // trofeuMenuPausa
                    {532, 200, 216, 50},     // recordeMenuPausa
                    {0, 350, 1280, 80},      // lbJogoEmPausa
                    {1162, 368, 101, 101},   // btAudioToggle
                    {900, 212, 300, 126},    // lbTutAndar
                    {927, 348, 246, 246},    // lbTutAndarImg
                    {900, 212, 300, 126},    // lbTutGirar
                    {1000, 360, 101, 179},   // lbTutGirarImg
                    {322, 60, 640, 476},     // grTelaDePontos
                    {346, -10, 588, 950},    // grTelaOpcoes
                }}}) {}

// Play is centred across the canvas, 435 + 77 = 512, and ends at 588 + 154 = 742, inside the 768
// units. In all four tables btVoltar and btPauseToggle share one rectangle, as do lbTutAndar and
// lbTutGirar, so a position alone does not tell which of the two is meant.
GUIRectsIPadLandscape::GUIRectsIPadLandscape()
    : GUIRects({"iPad landscape",
                1024,
                768,
                1.333f,
                {{
                    {-138, -116, 1300, 1000},  // peliculaPreta
                    {912, 8, 101, 101},        // btVoltar
                    {302, 98, 419, 154},       // logo
                    {435, 588, 154, 154},      // btJogar
                    {8, 8, 213, 69},           // btAvaliar
                    {406, 8, 213, 69},         // btMaisJogos
                    {912, 652, 101, 101},      // btOpcoes
                    {623, 615, 101, 101},      // btConquistas
                    {300, 615, 101, 101},      // btPlacares
                    {0, 400, 1024, 60},        // lbConectando
                    {912, 8, 101, 101},        // btPauseToggle
                    {248, 24, 530, 110},       // lbDistanciaHUD
                    {912, 248, 101, 101},      // btHomeMenuPausa
                    {912, 128, 101, 101},      // btReplayMenuPausa
                    {486, 131, 48, 44},        // trofeuMenuPausa
                    {404, 200, 216, 50},       // recordeMenuPausa
                    {0, 370, 1024, 80},        // lbJogoEmPausa
                    {912, 368, 101, 101},      // btAudioToggle
                    {50, 570, 300, 126},       // lbTutAndar
                    {640, 515, 246, 246},      // lbTutAndarImg
                    {50, 570, 300, 126},       // lbTutGirar
                    {712, 548, 101, 179},      // lbTutGirarImg
                    {194, 70, 640, 476},       // grTelaDePontos
                    {218, 20, 588, 950},       // grTelaOpcoes
                }}}) {}

// The null first value keeps the constructor from logging a line. The two small buttons start 27
// units below play so that their middles line up: 702 + 77 = 779 against 729 + 50.5 = 779.5.
GUIRectsIPadPortrait::GUIRectsIPadPortrait()
    : GUIRects({nullptr,
                768,
                1024,
                1.333f,
                {{
                    {-116, -138, 1000, 1300},  // peliculaPreta
                    {656, 8, 101, 101},        // btVoltar
                    {140, 160, 489, 180},      // logo
                    {308, 702, 154, 154},      // btJogar
                    {8, 8, 213, 69},           // btAvaliar
                    {276, 936, 213, 69},       // btMaisJogos
                    {651, 914, 101, 101},      // btOpcoes
                    {493, 729, 101, 101},      // btConquistas
                    {173, 729, 101, 101},      // btPlacares
                    {0, 400, 768, 60},         // lbConectando
                    {656, 8, 101, 101},        // btPauseToggle
                    {120, 24, 530, 110},       // lbDistanciaHUD
                    {656, 248, 101, 101},      // btHomeMenuPausa
                    {656, 128, 101, 101},      // btReplayMenuPausa
                    {359, 131, 48, 44},        // trofeuMenuPausa
                    {280, 200, 216, 50},       // recordeMenuPausa
                    {0, 500, 768, 80},         // lbJogoEmPausa
                    {656, 368, 101, 101},      // btAudioToggle
                    {40, 740, 300, 126},       // lbTutAndar
                    {450, 700, 246, 246},      // lbTutAndarImg
                    {40, 740, 300, 126},       // lbTutGirar
                    {522, 715, 101, 179},      // lbTutGirarImg
                    {66, 242, 640, 476},       // grTelaDePontos
                    {92, 100, 588, 950},       // grTelaOpcoes
                }}}) {}

// The canvas is 32 units wider and 256 taller than the other portrait one. The play row, btOpcoes
// and btMaisJogos are that layout's rectangles moved by (16, 250), and the pause column is moved
// by (16, 18); the 16 is half the added width, which keeps play centred. A change to one portrait
// table usually needs its counterpart here.
GUIRectsWXGAPortrait::GUIRectsWXGAPortrait()
    : GUIRects({nullptr,
                800,
                1280,
                1.6f,
                {{
                    {-150, -110, 1100, 1500},  // peliculaPreta
                    {672, 26, 101, 101},       // btVoltar
                    {156, 220, 489, 180},      // logo
                    {324, 952, 154, 154},      // btJogar
                    {23, 16, 213, 69},         // btAvaliar
                    {292, 1186, 213, 69},      // btMaisJogos
                    {667, 1164, 101, 101},     // btOpcoes
                    {509, 979, 101, 101},      // btConquistas
                    {189, 979, 101, 101},      // btPlacares
                    {0, 400, 800, 60},         // lbConectando
                    {672, 26, 101, 101},       // btPauseToggle
                    {150, 26, 530, 110},       // lbDistanciaHUD
                    {672, 266, 101, 101},      // btHomeMenuPausa
                    {672, 146, 101, 101},      // btReplayMenuPausa
                    {375, 149, 48, 44},        // trofeuMenuPausa
                    {292, 218, 216, 50},       // recordeMenuPausa
                    {0, 530, 800, 80},         // lbJogoEmPausa
                    {672, 386, 101, 101},      // btAudioToggle
                    {40, 900, 300, 126},       // lbTutAndar
                    {470, 860, 246, 246},      // lbTutAndarImg
                    {40, 900, 300, 126},       // lbTutGirar
                    {542, 875, 101, 179},      // lbTutGirarImg
                    {82, 370, 640, 476},       // grTelaDePontos
                    {106, 200, 588, 950},      // grTelaOpcoes
                }}}) {}
