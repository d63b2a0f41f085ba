#pragma once
// The game's sounds, synthesized (each when first needed): no audio files ship with the game.
#include "platform/audio/audio_clip.h"

struct Sons {
    engine::AudioClipPtr clickBotao;
    engine::AudioClipPtr pausa;
    engine::AudioClipPtr despausa;
    engine::AudioClipPtr gameover;
    engine::AudioClipPtr recorde;
    engine::AudioClipPtr conquista;
    // The score screen: one tick of the counting distance, and the count arriving.
    engine::AudioClipPtr contagem;
    engine::AudioClipPtr pontos;
    // Loops without a seam.
    engine::AudioClipPtr trilhaSonora;

    // The run: each foot landing on the line, the wind (looping), the vulture's call as it
    // comes, and the fall's whoosh and cry.
    engine::AudioClipPtr passoEsquerdo;
    engine::AudioClipPtr passoDireito;
    engine::AudioClipPtr vento;
    engine::AudioClipPtr abutre;
    engine::AudioClipPtr sopro;
    engine::AudioClipPtr grito;
};

Sons SintetizarSons();
