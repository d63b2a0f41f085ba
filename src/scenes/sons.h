#pragma once
// The game's sounds, synthesized at start: no audio files ship with the game.
#include "platform/audio/audio_clip.h"

struct Sons {
    engine::AudioClipPtr clickBotao;
    engine::AudioClipPtr pausa;
    engine::AudioClipPtr despausa;
    engine::AudioClipPtr gameover;
    engine::AudioClipPtr recorde;
    // Loops without a seam.
    engine::AudioClipPtr trilhaSonora;
};

Sons SintetizarSons();
