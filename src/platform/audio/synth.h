#pragma once
// A small deterministic synthesizer: tones of simple waveforms shaped by ADSR envelopes, mixed
// into a clip. The same recipe always gives the same samples, so a clip keeps the recipe and mixes
// it whenever its samples are needed: a sound never played costs nothing.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace engine {

enum class Waveform { Sine, Triangle, Square, Noise };

// Attack to full level, decay to the sustain level, held until note-off, then release to 0.
// Times in seconds, sustain from 0 to 1.
struct Envelope {
    double attack = 0.005;
    double decay = 0.05;
    double sustain = 0.7;
    double release = 0.05;

    // Level t seconds after note-on for a note held `held` seconds.
    double level(double t, double held) const;
};

struct Tone {
    Waveform waveform = Waveform::Sine;
    double start = 0;         // seconds from the start of the clip
    double duration = 0.1;    // seconds until note-off; the release follows
    double frequency = 440;   // Hz at note-on
    double frequencyEnd = 0;  // Hz reached at note-off in a linear glide; 0 keeps `frequency`
    double gain = 0.5;
    Envelope envelope;
    double lowpass = 0;      // cut-off of a one-pole low-pass filter in Hz; 0 leaves the tone as is
    double lowpassEnd = 0;   // cut-off reached at note-off in a linear sweep; 0 keeps `lowpass`
    double vibratoRate = 0;  // Hz of a sine wobble of the frequency
    double vibratoDepth = 0;  // its depth, a fraction of the frequency
};

// Evens out a mix's loudness before its peak is set: above `threshold` (a fraction of the mix's
// loudest sample) the level grows only 1/`ratio` as fast. The gain follows the level's envelope,
// which jumps up with every louder sample, so no peak slips through, and falls back slowly, so
// the gain shapes the dynamics without bending the waveform.
struct Compression {
    double threshold = 0.3;
    double ratio = 3;
    double release = 0.15;  // seconds
};

class Synth {
public:
    // A mix of `seconds` length. With `wrap`, whatever sounds past the end continues at the
    // start, so the clip loops without a seam.
    Synth(int sampleRate, double seconds, bool wrap = false);

    void add(const Tone& tone);

    // The mix as a clip, scaled down so that no sample exceeds `peak` (never scaled up).
    AudioClipPtr render(std::string name, float peak = 0.9f) const;
    // The same after compression, scaled so that its loudest sample is `peak`: the quieter parts
    // come up by as much as the compression took off the loudest.
    AudioClipPtr render(std::string name, float peak, const Compression& compression) const;

private:
    struct Recipe {
        int sampleRate;
        bool wrap;
        std::size_t frames;
        std::vector<Tone> tones;
    };
    Recipe recipe_;

    AudioClipPtr clip(std::string name, float peak, std::optional<Compression> compression) const;
    static AudioClip::Pcm make(const Recipe& recipe, float peak,
                               const std::optional<Compression>& compression);
};

}  // namespace engine
