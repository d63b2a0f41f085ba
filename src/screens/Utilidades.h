#pragma once
// What every screen shares: the GUI skin and the opening of a GUI pass, the buttons, text drawn
// as a stack of styles, the interface sounds and the music track. The game scene's component copies
// its clips and sources into class-wide fields before its first frame, so screens and the run
// driver reach them without a link to the component.
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/gui/skin.h"

// An icon and where it sits inside its button; every button with that icon uses the same place.
struct IconeDeBotao {
    std::string_view estilo;
    engine::Rect retangulo;
};

class GUIRects;

struct Icones {
    static constexpr IconeDeBotao pause{"botao_pause", {32, 29, 36, 40}};
    static constexpr IconeDeBotao play{"botao_play", {36, 28, 34, 43}};
    static constexpr IconeDeBotao replay{"botao_replay", {31, 32, 38, 34}};
    static constexpr IconeDeBotao home{"botao_home", {30, 29, 40, 38}};
    static constexpr IconeDeBotao audioOn{"botao_audio_on", {19, 28, 63, 46}};
    static constexpr IconeDeBotao audioOff{"botao_audio_off", {35, 28, 36, 42}};
    static constexpr IconeDeBotao setaEsquerda{"seta_esquerda", {23, 32, 51, 36}};
    static constexpr IconeDeBotao jogar{"icone_jogar", {51, 35, 69, 80}};
    static constexpr IconeDeBotao opcoes{"icone_opcoes", {25, 24, 51, 51}};
    static constexpr IconeDeBotao placares{"icone_placares_google", {21, 26, 57, 45}};
    static constexpr IconeDeBotao conquistas{"icone_conquistas_google", {30, 18, 41, 61}};
    static constexpr IconeDeBotao twitter{"icone_twitter", {28, 32, 44, 36}};
};

// A distance shown every frame: formatted anew only when the shown tenth changes, so a steady
// frame does no number formatting and no allocation.
class DistanciaEscrita {
public:
    const std::string& Texto(float distancia);
    // In the first pass that draws, and again after a change of language: lays out without
    // drawing what this distance shows from one whole digit to seven, in each digit, in the
    // styles given, so that the frame on which the distance grows a digit finds its size and
    // characters ready.
    void Preparar(engine::Rect rect, std::initializer_list<std::string_view> estilos);

private:
    std::string texto;
    double decimo = -1;  // the tenth shown, rounded; -1 before the first text
    bool negativa = false;
    std::optional<unsigned> preparadaNaGeracao;  // of the fonts' shaping
};

class Utilidades : public engine::Component {
public:
    // Scene data.
    engine::AudioClipPtr somClickBotao;
    engine::AudioClipPtr somPausa;
    engine::AudioClipPtr somDespausa;
    engine::Ref<engine::AudioSource> trilhaSonora;
    engine::AudioClipPtr somGameover;
    engine::AudioClipPtr somRecorde;
    engine::AudioClipPtr somConquista;
    engine::Ref<engine::AudioSource> aSrc;

    static engine::AudioClipPtr s_clickBotao;
    static engine::AudioClipPtr s_pausa;
    static engine::AudioClipPtr s_despausa;
    static engine::Ref<engine::AudioSource> s_trilhaSonora;
    static float tempoTrilha;
    static engine::AudioClipPtr s_gameover;
    static engine::AudioClipPtr s_recorde;
    static engine::AudioClipPtr s_conquista;
    static engine::Ref<engine::AudioSource> s_aSrc;
    static std::shared_ptr<const engine::Skin> guiSkin;

    static void SetGUISkin(std::shared_ptr<const engine::Skin> gs);
    static const std::shared_ptr<const engine::Skin>& GetGUISkin() { return guiSkin; }

    // The opening of every screen's GUI pass: its skin, and the layout's matrix from the virtual
    // canvas to the screen.
    static void AbrirGUI(const std::shared_ptr<const engine::Skin>& skin, const GUIRects& rects);

    // Every button of the screens is drawn here: a text button, true in the GUI pass in which it
    // was clicked. Plays no sound.
    static bool Botao(engine::Rect rect, std::string_view texto);
    // A button at rect with the icon style drawn at icoRect inside it, as Botao.
    static bool GetBotaoComIcone(engine::Rect rect, engine::Rect icoRect, std::string_view icone);
    static bool GetBotaoComIcone(engine::Rect rect, const IconeDeBotao& icone) {
        return GetBotaoComIcone(rect, icone.retangulo, icone.estilo);
    }
    // A button whose action begins with the click sound. While `ativo` is false it is drawn and
    // takes its clicks, and nothing happens.
    template <class Acao>
    static void BotaoComClick(engine::Rect rect, std::string_view texto, Acao&& acao,
                              bool ativo = true) {
        Clicar(Botao(rect, texto) && ativo, acao);
    }
    template <class Acao>
    static void BotaoComClick(engine::Rect rect, const IconeDeBotao& icone, Acao&& acao,
                              bool ativo = true) {
        Clicar(GetBotaoComIcone(rect, icone) && ativo, acao);
    }
    // One text drawn once per style into the same rectangle, in the order given (shadow first,
    // then outline, plain last); the styles carry the offsets.
    static void Texto(engine::Rect rect, std::string_view texto,
                      std::initializer_list<std::string_view> estilos);
    // A distance as the player reads it: one decimal, grouped thousands, in the user's culture,
    // and the unit.
    static std::string FormatarDistancia(float distancia);
    // The GUI colour as it stands with its alpha replaced.
    static void SetAlfaDaCor(float alfa);

    static void SomDeClickNoBotao();
    static void SomDePausa();
    static void SomDeDespausa();
    // A new best, celebrated on the score screen.
    static void SomDeRecorde();
    // An achievement unlocked.
    static void SomDeConquista();
    static void TocarTrilhaSonora();
    static void PausarTrilhaSonora();
    static void RetomarTrilhaSonora();
    static void PararTrilhaSonora();
    static void TocarSomGameOver();

    void onStart() override;

private:
    static void TocarSomDeInterface(const engine::AudioClipPtr& som);

    template <class Acao>
    static void Clicar(bool clicado, Acao& acao) {
        if (clicado) {
            SomDeClickNoBotao();
            acao();
        }
    }
};
