#pragma once
// The layout of every screen: a virtual canvas chosen by the screen's shape, the transform that
// maps it onto the screen, and the named rectangle of each screen element in virtual units.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

class GUIRects {
public:
    static float screenRatio;
    static std::optional<GUIRects> instance;

    // The layout object; the first call chooses the screen class.
    static GUIRects& GetInstance();
    static void NewInstance();
    static float GetRatio();
    // A window that changed size chooses its class and transform anew; a window of no size
    // (minimized) keeps the layout it had. The object stays where it is, so references the
    // screens hold see the new values.
    static void Recriar();

    // The rectangle of a named element in canvas units ("btJogar"; elements inside a screen's
    // group, such as "btHomeTelaDePontos", are given with the group's corner added).
    static std::optional<engine::Rect> Retangulo(std::string_view nome);
    static std::vector<std::string_view> NomesDosRetangulos();

    void AtualizarMatriz(float vl);

    float GetWidthFixo() const { return widthFixo; }
    float GetHeightFixo() const { return heightFixo; }
    float GetW() const { return w; }
    float GetH() const { return h; }
    engine::Vector3 GetOffset() const { return offset; }

    engine::Matrix4 matrix{1.0f};

    engine::Rect peliculaPreta;
    engine::Rect btVoltar;
    engine::Rect logo;
    engine::Rect btJogar;
    engine::Rect btAvaliar;
    engine::Rect btMaisJogos;
    engine::Rect btOpcoes;
    engine::Rect btConquistas;
    engine::Rect btPlacares;
    engine::Rect lbConectando;
    engine::Rect btPauseToggle;
    engine::Rect lbDistanciaHUD;
    engine::Rect btHomeMenuPausa;
    engine::Rect btReplayMenuPausa;
    engine::Rect trofeuMenuPausa;
    engine::Rect recordeMenuPausa;
    engine::Rect lbJogoEmPausa;
    engine::Rect btAudioToggle;
    engine::Rect lbTutAndar;
    engine::Rect lbTutAndarImg;
    engine::Rect lbTutGirar;
    engine::Rect lbTutGirarImg;
    engine::Rect grTelaDePontos;
    engine::Rect grTelaOpcoes;

    // Elements placed inside the score screen's group, relative to its corner (equal in every
    // screen class).
    static constexpr engine::Rect btConquistasTelaDePontos{535, 375, 101, 101};
    static constexpr engine::Rect btHomeTelaDePontos{135, 375, 101, 101};
    static constexpr engine::Rect btReplayTelaDePontos{269, 375, 101, 101};
    static constexpr engine::Rect btTwitterTelaDePontos{402, 375, 101, 101};
    static constexpr engine::Rect btPlacaresTelaDePontos{2, 375, 101, 101};

    // Elements inside the options screen's group, relative to its corner; a switch's slider is
    // relative to its row.
    static constexpr engine::Rect grAudioOpcoes{65, 200, 460, 62};
    static constexpr engine::Rect grTutorialOpcoes{65, 280, 460, 62};
    static constexpr engine::Rect grModoEconomicoOpcoes{65, 360, 460, 62};
    static constexpr engine::Rect sliderDaLinhaOpcoes{376, 18, 62, 23};
    static constexpr engine::Rect btIdiomaAnteriorOpcoes{0, 490, 58, 62};
    static constexpr engine::Rect btIdiomaSeguinteOpcoes{530, 490, 58, 62};

protected:
    struct Valores;
    explicit GUIRects(const Valores& v);

    engine::Vector3 offset{0, 0, 0};
    float w = 0;
    float h = 0;
    float heightFixo = 0;
    float widthFixo = 0;
};

class GUIRects720p : public GUIRects {
public:
    GUIRects720p();
};

class GUIRectsIPadLandscape : public GUIRects {
public:
    GUIRectsIPadLandscape();
};

class GUIRectsIPadPortrait : public GUIRects {
public:
    GUIRectsIPadPortrait();
};

class GUIRectsWXGAPortrait : public GUIRects {
public:
    GUIRectsWXGAPortrait();
};
