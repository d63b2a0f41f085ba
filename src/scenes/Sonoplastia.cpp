#include "scenes/Sonoplastia.h"

#include <algorithm>
#include <cmath>

#include "game/GameManager.h"
#include "platform/audio/audio_device.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "scenes/Recursos.h"
#include "screens/TelaDePontos.h"

namespace {

// Whether a clip played forwards from `de` to `ate` (normalized, wrapping at 1) passed `marca`.
bool Passou(float de, float ate, float marca) {
    if (ate >= de) {
        return de < marca && marca <= ate;
    }
    return marca > de || marca <= ate;
}

}  // namespace

void Sonoplastia::onStart() {
    andando = &animacao->state("andando");
}

void Sonoplastia::onFrame() {
    // Nobody hears a game without a sound device, and nothing else reads these sounds.
    if (!engine::AudioDevice::available()) {
        return;
    }
    const double agora = engine::Time::unscaledTime();
    intervalo = static_cast<float>(agora - instanteAnterior);
    instanteAnterior = agora;
    Pausar(engine::Time::timeScale() == 0);
    Passos();
    Preparar();
    Vento();
    Abutre();
    Queda();
    Pontos();
}

// The run's sounds hold with the game and go on where they were; the wind fades by itself.
void Sonoplastia::Pausar(bool pausar) {
    if (pausar == pausado) {
        return;
    }
    pausado = pausar;
    for (const engine::Ref<engine::AudioSource>& fonte :
         {passoEsquerdo, passoDireito, abutre, sopro, grito}) {
        if (pausar && fonte->isPlaying()) {
            fonte->pause();
            seguraram.push_back(fonte);
        }
    }
    if (!pausar) {
        for (const engine::Ref<engine::AudioSource>& fonte : seguraram) {
            if (fonte) {
                fonte->play();
            }
        }
        seguraram.clear();
    }
}

void Sonoplastia::Passos() {
    const bool anda = andando->isPlaying() && andando->weight() >= 0.5f && andando->speed() > 0 &&
                      !playerStatus->caiu;
    const float t = andando->normalizedTime();
    // Only from one walking frame to the next: a walk that starts puts the clip where it
    // begins, which is no step.
    if (anda && andava) {
        if (Passou(tempoDoPasso, t, kPisaEsquerdo)) {
            Pisar(*passoEsquerdo);
        }
        if (Passou(tempoDoPasso, t, kPisaDireito)) {
            Pisar(*passoDireito);
        }
    }
    andava = anda;
    tempoDoPasso = t;
}

// A sound is synthesized when it is first needed; the run's are made ahead of their first play,
// since the vulture's call takes longer to make than a frame should wait.
void Sonoplastia::Preparar() {
    if (andava && preparados < sonsDaCorrida.size()) {
        sonsDaCorrida[preparados++]->prepare();
    }
}

void Sonoplastia::Pisar(engine::AudioSource& passo) {
    std::uniform_real_distribution<float> forca(0.8f, 1.0f);
    passo.setVolume(volumeDosPassos * forca(variacao));
    passo.play();
}

// Calm in the menu, after the fall and on the score screen; silent while paused.
float Sonoplastia::VentoAlvo() const {
    if (engine::Time::timeScale() == 0) {
        return 0;
    }
    if (playerStatus->caiu) {
        return kVentoCalmo;
    }
    return kVentoCalmo + (1 - kVentoCalmo) * ventoVisto.Forca();
}

void Sonoplastia::Vento() {
    ventoVisto.Atualizar(gm.get(), engine::Time::deltaTime());
    // Eased, so the bed swells with the gusts rather than flutter with every sample.
    const float k = 1 - std::exp(-intervalo / kSeguimentoDoVento);
    ventoAtual += (VentoAlvo() - ventoAtual) * k;
    vento->setVolume(volumeDoVento * ventoAtual);
}

void Sonoplastia::Abutre() {
    const engine::Object* inimigo = gm ? gm->inimigoInstanciado.get() : nullptr;
    if (!inimigo || !inimigo->activeInHierarchy()) {
        return;
    }
    const float aFrente = inimigo->position().z - playerStatus->object().position().z;
    // Placed ahead again after it has passed: the next pass may call.
    if (aFrente > kDistanciaDoChamado) {
        chamou = false;
    } else if (!chamou && aFrente > 0 && !playerStatus->caiu) {
        chamou = true;
        abutre->play();
    }
    if (abutre->isPlaying()) {
        const float perto = 1 - std::min(std::fabs(aFrente) / kDistanciaDoChamado, 1.0f);
        abutre->setVolume(volumeDoAbutre * (kChamadoDistante + (1 - kChamadoDistante) * perto));
    }
}

void Sonoplastia::Queda() {
    if (playerStatus->caiu && !caiu) {
        sopro->play();
        grito->play();
    }
    caiu = playerStatus->caiu;
}

// The ticks come with the shown distance, so they slow down as the count eases into its value.
void Sonoplastia::Pontos() {
    const TelaDePontos* tela = gm ? gm->object().getComponent<TelaDePontos>() : nullptr;
    if (!tela || !tela->montado) {
        return;
    }
    if (tela->distancia > 0) {
        const auto tique = static_cast<int>(
            std::floor(tela->distanciaMostrada / tela->distancia * kTiquesDaContagem));
        if (tique > tiques && !tela->contagemTerminada) {
            pontos->setClip(contagem);
            pontos->setVolume(volumeDaContagem);
            pontos->play();
        }
        tiques = std::max(tiques, tique);
    }
    // A new best has its fanfare as the count arrives.
    if (tela->contagemTerminada && !chegou) {
        chegou = true;
        if (!tela->novoRecorde) {
            pontos->setClip(chegadaDosPontos);
            pontos->setVolume(1);
            pontos->play();
        }
    }
}

Sonoplastia& CriarSonoplastia(engine::Engine& e, PlayerStatus& status, engine::Animation& animacao,
                              GameManager& gm) {
    const Sons& sons = SonsDoJogo();
    engine::Object& o = e.createObject("Sonoplastia");
    const auto fonte = [&o](const engine::AudioClipPtr& clip) {
        engine::AudioSource& s = o.addComponent<engine::AudioSource>();
        s.setClip(clip);
        return &s;
    };
    Sonoplastia& s = o.addComponent<Sonoplastia>();
    s.playerStatus = &status;
    s.animacao = &animacao;
    s.gm = &gm;
    s.passoEsquerdo = fonte(sons.passoEsquerdo);
    s.passoDireito = fonte(sons.passoDireito);
    s.vento = fonte(sons.vento);
    s.vento->setLoop(true);
    s.vento->setPlayOnStart(true);
    s.abutre = fonte(sons.abutre);
    s.sopro = fonte(sons.sopro);
    s.grito = fonte(sons.grito);
    s.pontos = fonte(sons.pontos);
    s.contagem = sons.contagem;
    s.chegadaDosPontos = sons.pontos;
    s.sonsDaCorrida = {sons.passoEsquerdo, sons.passoDireito, sons.abutre, sons.sopro,
                       sons.grito,         sons.contagem,     sons.pontos};
    return s;
}
