/*
 * Turns a list of tones into 16-bit samples. Synth only collects tones in a recipe; rendering
 * hands AudioClip a function that holds a copy of that recipe, and the mixing happens when that
 * function runs. It adds the tones one after another into a buffer of doubles, which may go past
 * full scale, and converts to integers only at the end, after limiting or compression. The result
 * depends on nothing but the recipe, the peak and the compression settings.
 */
#include "platform/audio/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

namespace engine {

namespace {

double fraction(double x) {
    return x - std::floor(x);
}

// One period of a sine, looked up with linear interpolation: far cheaper than std::sin per
// sample, and within 3e-7 of it.
class SineTable {
public:
    SineTable() {
        for (std::size_t i = 0; i < values_.size(); ++i) {
            values_[i] = std::sin(2 * std::numbers::pi * static_cast<double>(i) / kSize);
        }
    }
    // Phase must lie in [0, 1). The table holds one entry more than kSize so that the last step
    // has a right neighbour: phase 0.9999 gives at = 4095.59, which reads entries 4095 and 4096.
    double operator()(double phase) const {
        const double at = phase * kSize;
        const auto i = static_cast<std::size_t>(at);
        return values_[i] + (values_[i + 1] - values_[i]) * (at - static_cast<double>(i));
    }

private:
    static constexpr std::size_t kSize = 4096;
    std::array<double, kSize + 1> values_{};
};

const SineTable& sine() {
    // Filled at the first call; C++ runs this initialisation once even when several threads arrive
    // together.
    static const SineTable table;
    return table;
}

// Waveforms of one period over phase [0, 1), starting at 0 and rising like a sine.
double oscillator(Waveform waveform, double phase) {
    switch (waveform) {
        case Waveform::Sine:
            return sine()(phase);
        case Waveform::Triangle:
            // The quarter-period shift makes the wave start at 0: phase 0 gives 4 * 0.25 - 1 = 0,
            // phase 0.25 gives 4 * 0.5 - 1 = 1, phase 0.75 gives -1.
            return 4 * std::abs(fraction(phase - 0.25) - 0.5) - 1;
        case Waveform::Square:
            return fraction(phase) < 0.5 ? 1.0 : -1.0;
        case Waveform::Noise:
            break;
    }
    return 0;
}

// xorshift32: small, fast and the same on every machine.
double noise(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // A nonzero state never becomes 0, so it runs from 1 to 4294967295 and the result from just
    // above -1 to 1.
    return state / 2147483647.5 - 1.0;
}

double loudestOf(const std::vector<double>& mix) {
    double loudest = 0;
    for (const double x : mix) {
        loudest = std::max(loudest, std::abs(x));
    }
    return loudest;
}

// Adds one tone to the mix: oscillator or noise, then low-pass, then gain and envelope. With
// `wrap` the mix must not be empty, since the position is taken modulo its size; Synth::add keeps
// tones out of empty recipes.
void mixTone(std::vector<double>& mix, int sampleRate, bool wrap, const Tone& tone,
             std::uint32_t seed) {
    const long long size = static_cast<long long>(mix.size());
    const double rate = sampleRate;
    const long long first = std::llround(tone.start * rate);
    // The release sounds after note-off, so it counts towards the length: 0.5 s held plus 0.25 s
    // of release at 1000 Hz is 750 samples.
    const long long count = static_cast<long long>(
        std::ceil((tone.duration + std::max(tone.envelope.release, 0.0)) * rate));
    const double endFrequency = tone.frequencyEnd > 0 ? tone.frequencyEnd : tone.frequency;
    const auto smoothingAt = [rate](double cutoff) {
        return cutoff > 0 ? 1 - std::exp(-2 * std::numbers::pi * cutoff / rate) : 1.0;
    };
    const bool sweeps = tone.lowpass > 0 && tone.lowpassEnd > 0 && tone.duration > 0;
    double smoothing = smoothingAt(tone.lowpass);
    const double step = 1 / rate;
    // The frequency moves linearly until note-off, then holds.
    const double glide =
        tone.duration > 0 ? (endFrequency - tone.frequency) / (tone.duration * rate) : 0.0;
    double frequency = tone.frequency;
    double phase = 0;
    double filtered = 0;
    // % keeps the sign of its left side, hence the added size: first = -3 in a mix of 10 gives 7.
    // Without wrap the position stays negative; those samples are computed but not stored, so
    // phase and filter are right when the clip begins.
    long long at = wrap ? ((first % size) + size) % size : first;
    for (long long i = 0; i < count; ++i, ++at) {
        if (at >= size) {
            if (!wrap) {
                break;
            }
            // A wrapped tone longer than the mix comes round again and adds to its own earlier
            // samples.
            at = 0;
        }
        const double t = static_cast<double>(i) * step;
        const double raw =
            tone.waveform == Waveform::Noise ? noise(seed) : oscillator(tone.waveform, phase);
        if (sweeps) {
            const double k = std::min(t / tone.duration, 1.0);
            smoothing = smoothingAt(tone.lowpass + (tone.lowpassEnd - tone.lowpass) * k);
        }
        filtered += smoothing * (raw - filtered);
        if (at >= 0) {
            mix[static_cast<std::size_t>(at)] +=
                tone.gain * tone.envelope.level(t, tone.duration) * filtered;
        }
        const double wobble = tone.vibratoDepth > 0
                                  ? 1 + tone.vibratoDepth * sine()(fraction(tone.vibratoRate * t))
                                  : 1.0;
        // Accumulated rather than computed as frequency * t, so a glide or vibrato bends the pitch
        // without a jump in the wave.
        phase += frequency * wobble * step;
        if (phase >= 1) {
            phase -= std::floor(phase);
        }
        // Setting the end frequency outright after note-off drops the rounding error of the
        // repeated additions.
        frequency = t < tone.duration ? frequency + glide : endFrequency;
    }
}

// Scaled down so that no sample exceeds `peak` (never up).
std::vector<std::int16_t> limited(const std::vector<double>& mix, float peak) {
    const double loudest = loudestOf(mix);
    const double limit = std::clamp(peak, 0.0f, 1.0f);
    // A mix peaking at 1.8 with a limit of 0.9 is halved; a silent one keeps scale 1, so nothing
    // divides by 0.
    const double scale = loudest > limit ? limit / loudest : 1.0;
    std::vector<std::int16_t> pcm(mix.size());
    std::transform(mix.begin(), mix.end(), pcm.begin(),
                   [scale](double x) { return AudioClip::pcmOf(x * scale); });
    return pcm;
}

std::vector<std::int16_t> compressed(const std::vector<double>& mix, int sampleRate, bool wrap,
                                     float peak, const Compression& compression) {
    const double threshold = std::max(compression.threshold, 1e-6) * loudestOf(mix);
    const double rate = sampleRate;
    const double release = 1 - std::exp(-1 / (std::max(compression.release, 1e-6) * rate));
    // Ratio 3 gives slope 2/3: a level 8 times the threshold gets gain (1/8)^(2/3) = 1/4 and comes
    // out at twice the threshold. Ratios below 1 count as 1 and leave the gain at 1.
    const double slope = 1 - 1 / std::max(compression.ratio, 1.0);
    // Each compressed sample in turn; run twice (for the loudest, then for the clip) rather
    // than held in a second mix.
    const auto shaped = [&](const auto& each) {
        // Starts afresh in each run, so both runs shape the samples alike and the loudest one
        // measured fits the clip.
        double level = 0;
        const auto follow = [&](double x) {
            const double a = std::abs(x);
            level = a > level ? a : level + release * (a - level);
        };
        // A loop's start follows its end: the envelope comes round from there, without a seam.
        if (wrap) {
            std::for_each(mix.begin(), mix.end(), follow);
        }
        for (std::size_t i = 0; i < mix.size(); ++i) {
            follow(mix[i]);
            const double gain = level > threshold ? std::pow(threshold / level, slope) : 1.0;
            each(i, mix[i] * gain);
        }
    };
    double loudest = 0;
    shaped([&](std::size_t, double x) { loudest = std::max(loudest, std::abs(x)); });
    const double scale = loudest > 0 ? std::clamp(peak, 0.0f, 1.0f) / loudest : 1.0;
    std::vector<std::int16_t> pcm(mix.size());
    shaped([&](std::size_t i, double x) { pcm[i] = AudioClip::pcmOf(x * scale); });
    return pcm;
}

}  // namespace

double Envelope::level(double t, double held) const {
    const auto heldLevel = [this](double at) {
        if (at < attack) {
            return at / attack;
        }
        if (at < attack + decay) {
            return 1 - (1 - sustain) * (at - attack) / decay;
        }
        return sustain;
    };
    if (t < 0) {
        return 0;
    }
    if (t < held) {
        return heldLevel(t);
    }
    if (t >= held + release) {
        return 0;
    }
    return heldLevel(held) * (1 - (t - held) / release);
}

Synth::Synth(int sampleRate, double seconds, bool wrap)
    : recipe_{.sampleRate = std::max(sampleRate, 1),
              .wrap = wrap,
              .frames = static_cast<std::size_t>(
                  std::llround(std::max(seconds, 0.0) * std::max(sampleRate, 1))),
              .tones = {}} {}

void Synth::add(const Tone& tone) {
    if (recipe_.frames > 0 && tone.duration >= 0) {
        recipe_.tones.push_back(tone);
    }
}

AudioClipPtr Synth::render(std::string name, float peak) const {
    return clip(std::move(name), peak, std::nullopt);
}

AudioClipPtr Synth::render(std::string name, float peak, const Compression& compression) const {
    return clip(std::move(name), peak, compression);
}

// The function owns its copy of the recipe, so tones added to the Synth later do not change a clip
// already rendered, and the clip does not need the Synth to live on.
AudioClipPtr Synth::clip(std::string name, float peak,
                         std::optional<Compression> compression) const {
    return std::make_shared<const AudioClip>(
        std::move(name), recipe_.sampleRate, recipe_.frames,
        [recipe = recipe_, peak, compression] { return make(recipe, peak, compression); });
}

AudioClip::Pcm Synth::make(const Recipe& recipe, float peak,
                           const std::optional<Compression>& compression) {
    std::vector<double> mix(recipe.frames);
    // Advanced per noise tone, so two noise tones differ but a recipe always repeats itself.
    std::uint32_t noiseSeed = 0x9E3779B9u;
    // mixTone takes the seed by value, so the length of one noise tone has no effect on the noise
    // of the next.
    for (const Tone& tone : recipe.tones) {
        mixTone(mix, recipe.sampleRate, recipe.wrap, tone,
                noiseSeed != 0 ? noiseSeed : 1u);  // xorshift stays at 0 forever
        if (tone.waveform == Waveform::Noise) {
            noiseSeed = noiseSeed * 1664525u + 1013904223u;
        }
    }
    return {compression ? compressed(mix, recipe.sampleRate, recipe.wrap, peak, *compression)
                        : limited(mix, peak)};
}

}  // namespace engine
