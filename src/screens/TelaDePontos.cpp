/*
 * Carries the end of a run from the result to the scene's reload. The run driver's callback adds
 * this component and calls Montar, which keeps the result and starts two tasks side by side: the
 * fade-in and the count-up. onGui draws from the fields those tasks advance. The back key, home
 * and replay all leave through SairDoMenu, which sets saindo, darkens the scene and then reloads
 * it at once or after the ad.
 */
#include "screens/TelaDePontos.h"

#include <algorithm>
#include <string>

#include "ads/AnunciosHelper.h"
#include "game/GameManager.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/gui/gui.h"
#include "platform/services/social_service.h"
#include "screens/AbrirLink.h"
#include "screens/GUIRects.h"
#include "screens/TelaAtual.h"
#include "screens/Utilidades.h"
#include "text/Textos.h"
#include "zembra/config.h"

namespace {

// Without a run driver there is no fade to wait for, so the screen is drawn.
bool FadeEmAndamento() {
    const GameManager* gm = GameManager::GetInstance();
    return gm && gm->IsFading();
}

void RecarregarCena() {
    engine::Engine& motor = engine::Engine::current();
    motor.loadScene(motor.sceneName());
}

}  // namespace

void TelaDePontos::LigarAoFimDaCorrida(GameManager& gm) {
    gm.aoFimDeJogo = [] {
        Utilidades::PararTrilhaSonora();
        Utilidades::TocarSomGameOver();
    };
    // The callback keeps a reference to gm and is stored in gm itself, so it must not be copied to
    // anything that outlives it.
    gm.aoMostrarPontos = [&gm](const ResultadoDaCorrida& r) {
        gm.object().addComponent<TelaDePontos>().Montar(r.distancia, r.recorde, r.novoRecorde);
    };
}

void TelaDePontos::onCreate() {
    TelaAtual::Definir(Tela::Pontos);
}

void TelaDePontos::onStart() {
    guiSkin = Utilidades::GetGUISkin();
    guiRects = &GUIRects::GetInstance();
}

void TelaDePontos::Montar(float d, float dr, bool nRecorde) {
    distancia = d;
    distanciaRecorde = dr;
    novoRecorde = nRecorde;
    // Until this is set, onGui opens its pass but draws nothing, so a component added without a
    // result shows no zeros.
    montado = true;
    startTask(MostrarGUI());
    startTask(ContarDistancia());
}

// The distance counts up from 0, quickly first and slowing into its value; a new best is
// celebrated as the count arrives: the badge pops in and its fanfare plays.
engine::Task TelaDePontos::ContarDistancia() {
    float t = 0;
    while (t < kDuracaoDaContagem) {
        t += engine::Time::deltaTime();
        const float k = std::min(t / kDuracaoDaContagem, 1.0f);
        // A cubic ease-out: for a run of 100 m, half the time gives k = 0.5 and shows 100 * (1 -
        // 0.125) = 87.5 m, leaving the last 12.5 m for the second half.
        distanciaMostrada = distancia * (1 - (1 - k) * (1 - k) * (1 - k));
        co_await engine::nextFrame();
    }
    distanciaMostrada = distancia;
    contagemTerminada = true;
    if (novoRecorde) {
        Utilidades::SomDeRecorde();
    }
    // The badge's clock starts only here, after the count, so the pop-in begins on the frames in
    // which the badge is first drawn.
    while (tempoDoSelo < kDuracaoDoSelo) {
        tempoDoSelo += engine::Time::deltaTime();
        co_await engine::nextFrame();
    }
}

engine::Rect TelaDePontos::RetanguloDoSelo() const {
    const engine::Rect selo{318, 134, 315, 38};
    const float k = std::min(tempoDoSelo / kDuracaoDoSelo, 1.0f);
    // The badge shrinks from 1.6 times its size to 1, through 1.15 at half time. Its centre stays
    // put: at the start the width is 315 * 1.6 = 504 and x is 318 + (315 - 504) / 2 = 223.5.
    const float escala = 1 + 0.6f * (1 - k) * (1 - k);
    const float w = selo.width * escala;
    const float h = selo.height * escala;
    return {selo.x + (selo.width - w) / 2, selo.y + (selo.height - h) / 2, w, h};
}

engine::Task TelaDePontos::MostrarGUI() {
    while (alfa < 1) {
        // Three units a second make the fade last about a third of a second. The last step may
        // pass 1, so onFrame tests for at least 1, not for equality.
        alfa += engine::Time::deltaTime() * 3;
        co_await engine::nextFrame();
    }
}

// While a view of the social service is drawn over the screen, the back key closes the view and
// does not also leave the screen.
void TelaDePontos::onFrame() {
    if (alfa >= 1 && engine::Input::keyDown(engine::Key::Escape) && !saindo &&
        !engine::social().isViewOpen()) {
        startTask(SairDoMenu());
    }
}

void TelaDePontos::onGui() {
    // Once the exit has begun nothing is drawn, so no button can start a second exit.
    if (saindo || FadeEmAndamento()) {
        return;
    }
    Utilidades::AbrirGUI(guiSkin, *guiRects);
    if (!montado) {
        return;
    }
    Utilidades::SetAlfaDaCor(alfa);
    engine::Gui::beginGroup(guiRects->grTelaDePontos);

    Utilidades::Texto({0, 2, 636, 120}, "game over",
                      {"texto100centro_sombra", "texto100centro_contorno", "texto100centro"});
    engine::Gui::label({0, 124, 640, 209}, "", "bg_amarelo");
    // White on the yellow panel reads only with a dark rim.
    Utilidades::Texto({4, 172, 317, 38}, Textos::GetTexto(TextosEnum::Distancia),
                      {"texto40centro_sombra", "texto40centro_contorno", "texto40centro"});
    Utilidades::Texto({6, 236, 312, 68}, textoDistancia.Texto(distanciaMostrada),
                      {"texto60centro_sombra", "texto60centro_contorno", "texto60centro"});
    if (novoRecorde && contagemTerminada) {
        Utilidades::Texto(RetanguloDoSelo(), Textos::GetTexto(TextosEnum::Novo),
                          {"texto40centro_sombra", "texto40centroVermelho"});
    }
    Utilidades::Texto({318, 172, 315, 38}, Textos::GetTexto(TextosEnum::Melhor),
                      {"texto40centro_sombra", "texto40centro_contorno", "texto40centro"});
    Utilidades::Texto({320, 236, 312, 68}, textoRecorde.Texto(distanciaRecorde),
                      {"texto60centro_sombra", "texto60centro_contorno", "texto60centro"});
    Botoes();

    engine::Gui::endGroup();
}

void TelaDePontos::Botoes() {
    const bool conectado = engine::social().isSignedIn();
    if (conectado) {
        Utilidades::BotaoComClick(GUIRects::btConquistasTelaDePontos, Icones::conquistas,
                                  [] { engine::social().showAchievements(); });
    }
    Utilidades::BotaoComClick(GUIRects::btHomeTelaDePontos, Icones::home,
                              [this] { startTask(SairDoMenu()); });
    engine::Gui::preferFocus();
    Utilidades::BotaoComClick(GUIRects::btReplayTelaDePontos, Icones::replay, [this] {
        // The flag is class-wide, so it outlives the reload that SairDoMenu ends in. It must be
        // set before that reload.
        GameManager::replay = true;
        startTask(SairDoMenu());
    });
    Utilidades::BotaoComClick(GUIRects::btTwitterTelaDePontos, Icones::twitter,
                              [this] { Tweetar(); });
    if (conectado) {
        Utilidades::BotaoComClick(GUIRects::btPlacaresTelaDePontos, Icones::placares,
                                  [] { engine::social().showLeaderboard(); });
    }
}

engine::Task TelaDePontos::SairDoMenu() {
    // Set before the wait: during the half second onFrame and onGui see it and ignore further
    // presses.
    saindo = true;
    if (GameManager* gm = GameManager::GetInstance()) {
        gm->BeginFadeIn(0.5f);
    }
    // As long as the fade begun above; change both together, or the scene reloads before it is
    // dark or stays dark longer.
    co_await engine::seconds(0.5);

    AnunciosHelper* anuncios = AnunciosHelper::GetInstance();
    if (!anuncios || !anuncios->TemAnuncio()) {
        RecarregarCena();
        co_return;
    }
    // The ad may fail to open, and then never closes: the scene reloads as when no ad was ready,
    // instead of staying black.
    anuncios->AoFechar.Inscrever(*this, &TelaDePontos::RecarregarJogo);
    anuncios->AoFalharAoAbrir.Inscrever(*this, &TelaDePontos::RecarregarJogo);
    anuncios->MostrarAnuncio();
}

void TelaDePontos::RecarregarJogo() {
    if (AnunciosHelper* anuncios = AnunciosHelper::GetInstance()) {
        // Both subscriptions are dropped whichever event came, so the other one cannot call this
        // handler again.
        anuncios->AoFechar.Desinscrever(*this, &TelaDePontos::RecarregarJogo);
        anuncios->AoFalharAoAbrir.Desinscrever(*this, &TelaDePontos::RecarregarJogo);
    }
    RecarregarCena();
}

void TelaDePontos::Tweetar() {
    // Shares the run's own distance, not distanciaMostrada, so a press during the count still
    // gives the full result.
    const std::string t = Textos::GetInstance()->GetTextoTwitter(distancia);
    startTask(AbrirLink(std::string("https://") + config::kSocialHost + "/intent/tweet?text=" + t));
}
