/*
 * Shows three switches and a language choice, and carries changes to the engine and the player's
 * record. Opening copies the record into the slider floats, which onGui lets the player drag
 * freely. A pointer release or a key move sends them through VerificarValores, which snaps,
 * applies and copies them. Changes gather in alterouValores, and the record is saved once, in
 * onDisable, however the screen was closed.
 */
#include "screens/MenuOpcoes.h"

#include <string>

#include "data/PlayerInfo.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/gui/gui.h"
#include "screens/GUIRects.h"
#include "screens/TelaAtual.h"
#include "screens/Utilidades.h"
#include "text/IdiomaHelper.h"
#include "text/Textos.h"

namespace {

// A switch position as it stands once the pointer lets go: exactly 0.5 is off.
float Encaixar(float valor) {
    return valor > 0.5f ? 1.0f : 0.0f;
}

// Copies a snapped switch into the record when it differs; true when it did.
bool Copiar(PlayerInfo& registro, float valor, int (PlayerInfo::*get)() const,
            void (PlayerInfo::*set)(int)) {
    if (static_cast<float>((registro.*get)()) == valor) {
        return false;
    }
    (registro.*set)(static_cast<int>(valor));
    return true;
}

}  // namespace

void MenuOpcoes::onCreate() {
    playerInfo = PlayerInfo::GetInstance();
}

void MenuOpcoes::onEnable() {
    TelaAtual::Definir(Tela::Opcoes);
    // Reloaded on each opening, because the record may have changed elsewhere since, as when a run
    // clears the tutorial flag.
    audioSlider = static_cast<float>(playerInfo->GetAudio());
    tutorialSlider = static_cast<float>(playerInfo->GetTutorial());
    modoEconomicoSlider = static_cast<float>(playerInfo->GetModoEconomico());
}

void MenuOpcoes::onStart() {
    guiSkin = Utilidades::GetGUISkin();
    guiRects = &GUIRects::GetInstance();
}

void MenuOpcoes::onFrame() {
    // A release anywhere counts, not just one over a slider, so a drag that ends outside its row
    // still snaps. Until then a slider may rest at a value such as 0.7.
    if (engine::Input::pointerReleased()) {
        VerificarValores();
    }
}

void MenuOpcoes::VerificarValores() {
    PlayerInfo& registro = *playerInfo;
    engine::Engine& motor = engine::Engine::current();

    audioSlider = Encaixar(audioSlider);
    engine::AudioListener::setVolume(audioSlider);
    // The |= keeps an earlier change on record: a switch turned off and on again still leads to a
    // save on closing, though the value is back where it began.
    alterouValores |= Copiar(registro, audioSlider, &PlayerInfo::GetAudio, &PlayerInfo::SetAudio);

    modoEconomicoSlider = Encaixar(modoEconomicoSlider);
    const bool economico = modoEconomicoSlider == 1;
    // Economy mode halves the frame rate and lets the screen go to sleep.
    motor.setTargetFrameRate(economico ? 30 : 60);
    motor.setScreenNeverSleeps(!economico);
    alterouValores |= Copiar(registro, modoEconomicoSlider, &PlayerInfo::GetModoEconomico,
                             &PlayerInfo::SetModoEconomico);

    tutorialSlider = Encaixar(tutorialSlider);
    alterouValores |=
        Copiar(registro, tutorialSlider, &PlayerInfo::GetTutorial, &PlayerInfo::SetTutorial);
}

void MenuOpcoes::LinhaDeInterruptor(engine::Rect linha, std::string_view texto, float& valor) {
    engine::Gui::beginGroup(linha);
    engine::Gui::box({0, 0, 460, 62}, "", "bg_amarelo");
    Utilidades::Texto({14, 18, 330, 38}, texto, {"texto32esquerda_sombra", "texto32esquerda"});
    const float novo = engine::Gui::horizontalSlider(GUIRects::sliderDaLinhaOpcoes, valor, 0, 1);
    // A key moves a switch all the way at once, and it takes effect as a release would.
    const bool porTecla = novo != valor && engine::Gui::handlingKey();
    valor = novo;
    engine::Gui::endGroup();
    // Done after valor is stored, since VerificarValores reads the slider fields that valor refers
    // to, not the local novo.
    if (porTecla) {
        VerificarValores();
    }
}

void MenuOpcoes::onGui() {
    Utilidades::AbrirGUI(guiSkin, *guiRects);

    engine::Gui::box(guiRects->peliculaPreta, "", "");
    engine::Gui::beginGroup(guiRects->grTelaOpcoes);

    Utilidades::Texto({0, 20, 588, 120}, Textos::GetTexto(TextosEnum::Configuracoes),
                      {"texto70centro_sombra", "texto70centro_contorno", "texto70centro"});
    Utilidades::Texto({70, 165, 452, 40}, Textos::GetTexto(TextosEnum::Off_on),
                      {"texto32direita_sombra", "texto32direita"});
    LinhaDeInterruptor(GUIRects::grAudioOpcoes, Textos::GetTexto(TextosEnum::Audio), audioSlider);
    LinhaDeInterruptor(GUIRects::grTutorialOpcoes, Textos::GetTexto(TextosEnum::Tutorial),
                       tutorialSlider);
    LinhaDeInterruptor(GUIRects::grModoEconomicoOpcoes,
                       Textos::GetTexto(TextosEnum::Modo_economico), modoEconomicoSlider);
    Utilidades::Texto({80, 450, 460, 40}, Textos::GetTexto(TextosEnum::Idioma),
                      {"texto40centro_sombra", "texto40centro"});

    // The language name sits between its two buttons, all relative to the options group: the left
    // one spans 0 to 58, this strip 65 to 525, and the right one 530 to 588.
    engine::Gui::beginGroup({65, 490, 460, 62});
    engine::Gui::box({0, 0, 460, 62}, "", "bg_amarelo");
    Utilidades::Texto({14, 16, 460, 38}, IdiomaHelper::GetIdiomaStringNativo(),
                      {"texto32centro_sombra", "texto32centro"});
    engine::Gui::endGroup();

    Utilidades::BotaoComClick(GUIRects::btIdiomaAnteriorOpcoes, "<", [] {
        IdiomaHelper::IdiomaAnterior();
        // The texts are refreshed right after the step, so labels fetched from then on are in the
        // new language.
        Textos::GetInstance()->AtualizarTextos();
    });
    Utilidades::BotaoComClick(GUIRects::btIdiomaSeguinteOpcoes, ">", [] {
        IdiomaHelper::IdiomaSeguinte();
        Textos::GetInstance()->AtualizarTextos();
    });
    engine::Gui::endGroup();

    // Placed after the outer group is closed, because btVoltar is in canvas units. Disabling is
    // all it does; onDisable handles the saving.
    Utilidades::BotaoComClick(guiRects->btVoltar, Icones::setaEsquerda,
                              [this] { setEnabled(false); });
}

void MenuOpcoes::onDisable() {
    TelaAtual::Definir(Tela::Menu);
    PlayerInfo& registro = *playerInfo;
    const std::string codigo = IdiomaHelper::GetIdiomaString();
    // The language is compared only on closing, so stepping forward and then back to the same one
    // does not cause a save by itself.
    if (codigo != registro.GetIdioma()) {
        registro.SetIdioma(codigo);
        alterouValores = true;
    }
    if (alterouValores) {
        registro.Salvar();
        alterouValores = false;
    }
}
