/*
 * Backs the screens with class-wide audio and skin fields and thin wrappers over the
 * immediate-mode GUI. onStart fills the audio fields from the scene's component, while the skin
 * arrives separately through SetGUISkin. Interface sounds share one source and the music has
 * another, which the game-over sound also takes over. The distance writer keeps its last text
 * between frames and can have its glyphs laid out ahead of time.
 */
#include "screens/Utilidades.h"

#include <cmath>
#include <utility>

#include "platform/core/statics.h"
#include "platform/gui/gui.h"
#include "platform/services/culture.h"
#include "screens/GUIRects.h"

engine::AudioClipPtr Utilidades::s_clickBotao;
engine::AudioClipPtr Utilidades::s_pausa;
engine::AudioClipPtr Utilidades::s_despausa;
engine::Ref<engine::AudioSource> Utilidades::s_trilhaSonora;
float Utilidades::tempoTrilha = 0;
engine::AudioClipPtr Utilidades::s_gameover;
engine::AudioClipPtr Utilidades::s_recorde;
engine::AudioClipPtr Utilidades::s_conquista;
engine::Ref<engine::AudioSource> Utilidades::s_aSrc;
std::shared_ptr<const engine::Skin> Utilidades::guiSkin;

namespace {
// Statics outlive a scene's component, so a new class-wide field needs its line here as well as in
// onStart.
const engine::StaticReset resetStatics([] {
    Utilidades::s_clickBotao.reset();
    Utilidades::s_pausa.reset();
    Utilidades::s_despausa.reset();
    Utilidades::s_trilhaSonora = nullptr;
    Utilidades::tempoTrilha = 0;
    Utilidades::s_gameover.reset();
    Utilidades::s_recorde.reset();
    Utilidades::s_conquista.reset();
    Utilidades::s_aSrc = nullptr;
    Utilidades::guiSkin.reset();
});
}  // namespace

// The music position and the skin are not touched here, so both carry over when a scene starts.
void Utilidades::onStart() {
    s_clickBotao = somClickBotao;
    s_despausa = somDespausa;
    s_pausa = somPausa;
    s_trilhaSonora = trilhaSonora.get();
    s_gameover = somGameover;
    s_recorde = somRecorde;
    s_conquista = somConquista;
    s_aSrc = aSrc.get();
}

void Utilidades::SetGUISkin(std::shared_ptr<const engine::Skin> gs) {
    guiSkin = std::move(gs);
}

// The skin goes in as a raw pointer without sharing ownership; the caller's pointer has to keep it
// alive.
void Utilidades::AbrirGUI(const std::shared_ptr<const engine::Skin>& skin, const GUIRects& rects) {
    engine::Gui::setSkin(skin.get());
    engine::Gui::setMatrix(rects.matrix);
}

bool Utilidades::Botao(engine::Rect rect, std::string_view texto) {
    return engine::Gui::button(rect, texto, "");
}

// Inside the group, coordinates count from the button's corner, so icoRect is relative to it. The
// icon comes after the button to lie on top, and the click is held until the group is closed.
bool Utilidades::GetBotaoComIcone(engine::Rect rect, engine::Rect icoRect, std::string_view icone) {
    engine::Gui::beginGroup(rect);
    const bool clicado = Botao({0, 0, rect.width, rect.height}, "");
    engine::Gui::label(icoRect, "", icone);
    engine::Gui::endGroup();
    return clicado;
}

void Utilidades::Texto(engine::Rect rect, std::string_view texto,
                       std::initializer_list<std::string_view> estilos) {
    for (const std::string_view estilo : estilos) {
        engine::Gui::label(rect, texto, estilo);
    }
}

std::string Utilidades::FormatarDistancia(float distancia) {
    return engine::Culture::formatN1(distancia) + " m";
}

// The tenth as shown: rounded half away from zero, exact for every float (see the culture's n1).
const std::string& DistanciaEscrita::Texto(float distancia) {
    // For 12.34 this gives floor(123.4 + 0.5) = 123, shown as 12.3. The sign is kept apart because
    // the absolute value drops it.
    const double decimoAgora = std::floor(std::abs(static_cast<double>(distancia)) * 10 + 0.5);
    const bool negativaAgora = std::signbit(distancia);
    if (decimo < 0 || decimoAgora != decimo || negativaAgora != negativa) {
        engine::Culture::formatN1(distancia, texto);
        texto += " m";
        decimo = decimoAgora;
        negativa = negativaAgora;
    }
    return texto;
}

void DistanciaEscrita::Preparar(engine::Rect rect,
                                std::initializer_list<std::string_view> estilos) {
    engine::Gui* gui = engine::Gui::current();
    if (!gui || !engine::Gui::drawing() || preparadaNaGeracao == gui->fonts().generation()) {
        return;
    }
    // A new font generation makes this differ again, which lets the layout run once more.
    preparadaNaGeracao = gui->fonts().generation();
    std::string exemplo;
    for (int algarismo = 0; algarismo <= 9; ++algarismo) {
        // d.d, dd.d, ddd.d, ... and for the zeros 1.0, 10.0, 100.0, ...: each digit beside each
        // separator.
        double inteiro = algarismo == 0 ? 1 : algarismo;
        for (int algarismos = 1; algarismos <= 7; ++algarismos) {
            engine::Culture::formatN1(static_cast<float>(inteiro + algarismo / 10.0), exemplo);
            exemplo += " m";
            for (const std::string_view estilo : estilos) {
                engine::Gui::prepareLabel(rect, exemplo, estilo);
            }
            // Appends the digit: 3 becomes 33, then 333; zero starts from 1 and becomes 10, then
            // 100.
            inteiro = inteiro * 10 + algarismo;
        }
    }
}

// Replaces the alpha instead of multiplying it, so repeated calls in a fade do not compound.
void Utilidades::SetAlfaDaCor(float alfa) {
    engine::Colour cor = engine::Gui::colour();
    cor.a = alfa;
    engine::Gui::setColour(cor);
}

// Sources of the scene that was unloaded are gone; until the next game scene copies its own,
// the sounds are skipped rather than played on a destroyed source.
void Utilidades::TocarSomDeInterface(const engine::AudioClipPtr& som) {
    engine::AudioSource* efeitos = s_aSrc.get();
    if (!efeitos) {
        return;
    }
    // With a single source, a new sound cuts off the one before it.
    efeitos->stop();
    efeitos->setClip(som);
    efeitos->play();
}

void Utilidades::SomDeClickNoBotao() {
    TocarSomDeInterface(s_clickBotao);
}

void Utilidades::SomDePausa() {
    TocarSomDeInterface(s_pausa);
}

void Utilidades::SomDeDespausa() {
    TocarSomDeInterface(s_despausa);
}

void Utilidades::SomDeRecorde() {
    TocarSomDeInterface(s_recorde);
}

void Utilidades::SomDeConquista() {
    TocarSomDeInterface(s_conquista);
}

void Utilidades::TocarTrilhaSonora() {
    if (engine::AudioSource* musica = s_trilhaSonora.get()) {
        // TocarSomGameOver turns looping off on this same source, so it is set again here; the
        // clip stays whichever the source holds.
        musica->setLoop(true);
        musica->play();
    }
}

void Utilidades::PausarTrilhaSonora() {
    if (engine::AudioSource* musica = s_trilhaSonora.get()) {
        // Read before the stop, so the saved position does not depend on what stopping does to it.
        tempoTrilha = static_cast<float>(musica->time());
        musica->stop();
    }
}

void Utilidades::RetomarTrilhaSonora() {
    if (engine::AudioSource* musica = s_trilhaSonora.get()) {
        // Without an earlier pause this is the last saved position, 0 at first.
        musica->setTime(tempoTrilha);
        musica->play();
    }
}

void Utilidades::PararTrilhaSonora() {
    if (engine::AudioSource* musica = s_trilhaSonora.get()) {
        musica->stop();
    }
}

// Playing on the music source leaves the interface source free, so SomDeRecorde can sound without
// cutting this off.
void Utilidades::TocarSomGameOver() {
    if (engine::AudioSource* musica = s_trilhaSonora.get()) {
        musica->stop();
        musica->setClip(s_gameover);
        musica->setLoop(false);
        musica->play();
    }
}
