#include "screens/MenuPrincipal.h"

#include <algorithm>
#include <string>

#include "data/GameInfo.h"
#include "data/PlayerInfo.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/gui/gui.h"
#include "platform/services/social_service.h"
#include "screens/AbrirLink.h"
#include "screens/GUIRects.h"
#include "screens/TelaAtual.h"
#include "screens/Utilidades.h"
#include "social/SocialHelper.h"
#include "text/IdiomaHelper.h"
#include "text/Textos.h"
#include "zembra/config.h"

namespace {

bool FadeEmAndamento() {
    const GameManager* atual = GameManager::GetInstance();
    return atual && atual->IsFading();
}

bool Conectando() {
    return SocialHelper::Conectando() || SocialHelper::Sincronizando();
}

}  // namespace

void MenuPrincipal::onCreate() {
    TelaAtual::Definir(Tela::Menu);
    if (engine::settings().getInt("av", 0) == 1) {
        PlayerInfo::avaliouJogo = true;
    }
    Utilidades::SetGUISkin(guiSkin);
    guiRects = &GUIRects::GetInstance();
    IdiomaHelper::AtualizarIdioma();
}

void MenuPrincipal::onStart() {
    alfa = 1;
    if (GameManager* atual = GameManager::GetInstance()) {
        atual->BeginFadeOut();
    }
    if (GameManager::replay) {
        ColocarPersonagem(posPersFinal);
        startTask(IniciarPartida());
    } else {
        ColocarPersonagem(kPosicaoOciosa);
    }
}

void MenuPrincipal::ColocarPersonagem(engine::Vector3 posicao) {
    if (personagem) {
        personagem->setPosition(posicao);
    }
}

bool MenuPrincipal::OpcoesAbertas() const {
    return menuOpcoes && menuOpcoes->enabled();
}

// While a view of the social service is drawn over the menu, the back key belongs to it: it
// closes the view, it does not quit the game as well.
void MenuPrincipal::onFrame() {
    AjustarTaxaDeQuadros();
    if (Conectando()) {
        return;
    }
    if (!engine::Input::keyDown(engine::Key::Escape) || iniciando ||
        engine::social().isViewOpen()) {
        return;
    }
    if (OpcoesAbertas()) {
        Utilidades::SomDeClickNoBotao();
        menuOpcoes->setEnabled(false);
    } else {
        engine::Engine::current().quit();
    }
}

void MenuPrincipal::onDisable() {
    engine::Engine::current().setQuietScreen(false);
}

void MenuPrincipal::AjustarTaxaDeQuadros() const {
    const Tela tela = TelaAtual::Get();
    engine::Engine::current().setQuietScreen(!iniciando &&
                                             (tela == Tela::Menu || tela == Tela::Opcoes));
}

// A replayed run starts straight away: the screen holds black, then clears onto the run, and the
// menu never shows (it would stand over the black for half a second).
void MenuPrincipal::onGui() {
    if (FadeEmAndamento() || GameManager::replay) {
        return;
    }
    Utilidades::AbrirGUI(guiSkin, *guiRects);
    Utilidades::SetAlfaDaCor(alfa);
    if (Conectando()) {
        Utilidades::Texto(guiRects->lbConectando,
                          std::string(Textos::GetTexto(TextosEnum::Conectando)) + "...",
                          {"texto60centro_sombra", "texto60centro"});
        return;
    }
    if (OpcoesAbertas()) {
        return;
    }
    Botoes();
}

void MenuPrincipal::Botoes() {
    const GUIRects& r = *guiRects;
    engine::Gui::label(r.logo, "", "logo");
    // Once the walk has begun the buttons still take their clicks, and do nothing.
    const bool ativo = !iniciando;
    if (!PlayerInfo::avaliouJogo) {
        Utilidades::BotaoComClick(
            r.btAvaliar, Textos::GetTexto(TextosEnum::Avaliar), [this] { Avaliar(); }, ativo);
    }
    // Return or the gamepad's A starts a run straight away.
    engine::Gui::preferFocus();
    Utilidades::BotaoComClick(
        r.btJogar, Icones::jogar, [this] { startTask(IniciarPartida()); }, ativo);
    if (engine::social().isSignedIn()) {
        Utilidades::BotaoComClick(
            r.btPlacares, Icones::placares, [] { engine::social().showLeaderboard(); }, ativo);
        Utilidades::BotaoComClick(
            r.btConquistas, Icones::conquistas, [] { engine::social().showAchievements(); }, ativo);
    }
    Utilidades::BotaoComClick(
        r.btMaisJogos, Textos::GetTexto(TextosEnum::Mais_jogos), [this] { MaisJogos(); }, ativo);
    Utilidades::BotaoComClick(
        r.btOpcoes, Icones::opcoes, [this] { menuOpcoes->setEnabled(true); }, ativo && menuOpcoes);
}

engine::Task MenuPrincipal::IniciarPartida() {
    iniciando = true;
    // A replay starts its run without the walk.
    TelaAtual::Definir(GameManager::replay ? Tela::Jogo : Tela::Intro);
    if (GameManager::replay) {
        co_await engine::seconds(0.5);
    }
    if (GameManager* atual = GameManager::GetInstance()) {
        atual->Iniciar();
    }
    if (camController) {
        camController->setEnabled(true);
    }
    if (animacaoJogador) {
        animacaoJogador->crossFade("standing_pe_esquerdo", 0.3f);
    }
    if (GameManager::replay) {
        if (gm) {
            gm->setEnabled(true);
        }
        while (FadeEmAndamento()) {
            co_await engine::endOfFrame();
        }
        GameManager::replay = false;
        destroy();
        co_return;
    }
    // He steps onto the line: the walking clip plays while he moves, the stance comes at the end.
    if (animacaoJogador) {
        animacaoJogador->crossFade("andando", 0.1f);
    }
    while (alfa > 0) {
        const float dt = engine::Time::deltaTime();
        alfa -= dt * 3;
        if (personagem) {
            const float t = std::clamp(dt * 5, 0.0f, 1.0f);
            const engine::Vector3 posicao = personagem->position();
            personagem->setPosition(posicao + (posPersFinal - posicao) * t);
        }
        co_await engine::endOfFrame();
    }
    ColocarPersonagem(posPersFinal);
    if (animacaoJogador) {
        animacaoJogador->crossFade("standing_pe_esquerdo", 0.3f);
    }
    if (gm) {
        gm->setEnabled(true);
    }
    destroy();
}

// The rating counts once the store's page has opened: a player whose desktop could not open it
// keeps the button and may try again. A store without a page records it at once.
void MenuPrincipal::Avaliar() {
    if (GameInfo::GetPlataformaAndroid() != PlataformaAndroid::GOOGLE_PLAY) {
        RegistrarAvaliacao();
        return;
    }
    startTask(AbrirLink(std::string("market://details?id=") + config::kPackageId,
                        [this] { RegistrarAvaliacao(); }));
}

void MenuPrincipal::RegistrarAvaliacao() {
    PlayerInfo::avaliouJogo = true;
    engine::settings().setInt("av", 1);
}

void MenuPrincipal::MaisJogos() {
    if (GameInfo::GetPlataformaAndroid() == PlataformaAndroid::GOOGLE_PLAY) {
        startTask(AbrirLink(std::string("market://search?q=pub:") + config::kPublisher));
    } else {
        startTask(AbrirLink(config::kWebsite));
    }
}
