#pragma once
// The sounds of the run and of the score screen, heard from what the game does: a step at each
// foot contact of the walking clip, a wind bed as loud as the wind looks, the vulture's call once
// per pass, growing as it comes, the fall's whoosh and cry, and the score counting up; all of
// them hold while the game is paused. It only reads the game; nothing of the run (state, random
// numbers) depends on it.
#include <random>
#include <vector>

#include "platform/animation/animation.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "player/PlayerStatus.h"
#include "scenes/VentoSuavizado.h"

class GameManager;
namespace engine {
class Engine;
}

class Sonoplastia : public engine::Component {
public:
    // Scene data.
    engine::Ref<PlayerStatus> playerStatus;
    engine::Ref<engine::Animation> animacao;
    engine::Ref<GameManager> gm;
    // One source a foot: changing a source's clip makes the audio library allocate.
    engine::Ref<engine::AudioSource> passoEsquerdo;
    engine::Ref<engine::AudioSource> passoDireito;
    engine::Ref<engine::AudioSource> vento;  // looping, playing from the scene's start
    engine::Ref<engine::AudioSource> abutre;
    engine::Ref<engine::AudioSource> sopro;
    engine::Ref<engine::AudioSource> grito;
    engine::Ref<engine::AudioSource> pontos;
    engine::AudioClipPtr contagem;
    engine::AudioClipPtr chegadaDosPontos;
    // Made one a frame as the first run begins, in the order they are first heard.
    std::vector<engine::AudioClipPtr> sonsDaCorrida;

    // The mix: each sound's volume at its loudest.
    float volumeDosPassos = 0.65f;
    float volumeDoVento = 0.7f;
    float volumeDoAbutre = 0.7f;
    float volumeDaContagem = 0.9f;

    // Foot contacts of the walking clip, in its normalized time: the left foot lands at a
    // quarter of the stride, the right at three quarters.
    static constexpr float kPisaEsquerdo = 0.25f;
    static constexpr float kPisaDireito = 0.75f;
    // The wind's floor while calm, and how fast its loudness follows (unscaled seconds, so it
    // also fades out as the game pauses).
    static constexpr float kVentoCalmo = 0.25f;
    static constexpr float kSeguimentoDoVento = 0.15f;
    // The vulture calls once this close ahead, some 2.6 s before it arrives, at this part of
    // its volume, and at its full volume as it arrives.
    static constexpr float kDistanciaDoChamado = 30;
    static constexpr float kChamadoDistante = 0.5f;
    // Ticks while the score counts up.
    static constexpr int kTiquesDaContagem = 12;

    void onStart() override;
    void onFrame() override;

private:
    engine::AnimationState* andando = nullptr;  // found by name once

    void Passos();
    void Vento();
    void Abutre();
    void Queda();
    void Pontos();
    void Preparar();
    void Pisar(engine::AudioSource& passo);
    void Pausar(bool pausar);
    float VentoAlvo() const;

    double instanteAnterior = 0;
    float intervalo = 0;  // unscaled seconds since the last frame: the wind eases while paused
    bool andava = false;
    std::size_t preparados = 0;
    float tempoDoPasso = 0;
    // The gust as the streaks and ribbons show it, so the wind sounds as hard as it looks.
    VentoSuavizado ventoVisto;
    float ventoAtual = kVentoCalmo;
    bool chamou = false;
    bool caiu = false;
    bool pausado = false;
    std::vector<engine::Ref<engine::AudioSource>> seguraram;  // held by the pause
    int tiques = 0;
    bool chegou = false;
    // Variation of the steps from a generator of its own: the game's random numbers decide the
    // run, and a sound must never change them.
    std::minstd_rand variacao{2024};
};

// The component on an object of its own, with the game's clips and a source for each sound, so
// none cuts another; the wind plays from the start, looping.
Sonoplastia& CriarSonoplastia(engine::Engine& e, PlayerStatus& status, engine::Animation& animacao,
                              GameManager& gm);
