/*
 * Renders short mixes with Synth and measures the samples that come out. Where the waveform is
 * known the tests compare exact levels; elsewhere they take zero crossings for pitch, roughness
 * for brightness and rms for loudness. Tones mostly go through the helper render(), which asks for
 * a peak of 1.0 that its mixes stay under, so gains can be read straight from the samples. Tests
 * of length, peak and compression build their own Synth to pass other arguments. The flat envelope
 * keeps the level steady, so that a measured change comes from the feature under test.
 */
#include "platform/audio/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

using engine::Envelope;
using engine::Synth;
using engine::Tone;
using engine::Waveform;

namespace {

// Divides evenly into the spans used below: 100 Hz is 80 samples a period, kRate / 10 is 0.1 s.
constexpr int kRate = 8000;
// A clip keeps 16-bit samples: levels hold to within one of their steps.
constexpr double kStep = 1.0 / 32767;
// Full level from the first sample to note-off, nothing after.
constexpr Envelope kFlat{.attack = 0, .decay = 0, .sustain = 1, .release = 0};

std::vector<float> render(const std::vector<Tone>& tones, double seconds, bool wrap = false) {
    Synth synth(kRate, seconds, wrap);
    for (const Tone& t : tones) {
        synth.add(t);
    }
    return synth.render("test", 1.0f)->samples();
}

// Counts sign changes between neighbours within [from, to), taking a sample of exactly zero as
// positive. A plain tone crosses twice a period, so 200 Hz over 0.1 s gives about 40.
int zeroCrossings(const std::vector<float>& s, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        n += (s[i - 1] < 0) != (s[i] < 0);
    }
    return n;
}

// Mean squared step between neighbouring samples: the energy of the high frequencies.
double roughness(const std::vector<float>& s) {
    // Grows with the square of the level, so two clips compare fairly only at the same gain.
    double sum = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        sum += (s[i] - s[i - 1]) * (s[i] - s[i - 1]);
    }
    return sum / static_cast<double>(s.size());
}

}  // namespace

TEST(Synth, WaveformsOverOnePeriod) {
    struct Case {
        Waveform waveform;
        // At 1/8, 1/4, 5/8 and 3/4 of a period (away from the square's edges).
        std::vector<double> expected;
    };
    // Levels are scaled by the gain of 0.5: an eighth into its period the sine stands at sin 45
    // degrees, the triangle halfway up to its peak.
    const std::vector<Case> cases{
        {Waveform::Sine, {0.5 * std::sqrt(0.5), 0.5, -0.5 * std::sqrt(0.5), -0.5}},
        {Waveform::Triangle, {0.25, 0.5, -0.25, -0.5}},
        {Waveform::Square, {0.5, 0.5, -0.5, -0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.waveform));
        // 100 Hz: 80 samples a period.
        const auto s = render({Tone{.waveform = c.waveform,
                                    .duration = 0.1,
                                    .frequency = 100,
                                    .gain = 0.5,
                                    .envelope = kFlat}},
                              0.1);
        // Out of 80 samples: 10 is 1/8 of the period, 20 is 1/4, 50 is 5/8 and 60 is 3/4.
        const std::vector<std::size_t> at{10, 20, 50, 60};
        for (std::size_t i = 0; i < at.size(); ++i) {
            // The tolerance is about three 16-bit steps, so rounding in the clip passes.
            EXPECT_NEAR(s[at[i]], c.expected[i], 1e-4) << "sample " << at[i];
            EXPECT_NEAR(s[at[i] + 80], c.expected[i], 1e-4) << "next period, sample " << at[i];
        }
    }
}

TEST(Synth, NoiseIsBoundedVariedAndRepeatable) {
    const Tone noise{.waveform = Waveform::Noise, .duration = 1, .gain = 0.5, .envelope = kFlat};
    const auto once = render({noise}, 1);
    // Each call builds a new Synth, so the noise must follow from the recipe alone and not from a
    // clock or from earlier renders.
    EXPECT_EQ(once, render({noise}, 1));
    EXPECT_LE(*std::max_element(once.begin(), once.end()), 0.5f);
    EXPECT_GE(*std::min_element(once.begin(), once.end()), -0.5f);
    const double mean = std::accumulate(once.begin(), once.end(), 0.0) / once.size();
    EXPECT_NEAR(mean, 0, 0.02);
    // Independent samples spread evenly over +-0.5 would give 2 x 1/12, about 0.17; a noise that
    // moved smoothly would fall short.
    EXPECT_GT(roughness(once), 0.1);

    // Two noise tones of one recipe are different noises, so they do not simply add up.
    Tone first = noise;
    first.duration = 0.5;
    Tone second = first;
    second.start = 0.5;
    const auto both = render({first, second}, 1);
    // Compares the first 4000 samples with the last 4000, one tone in each half.
    EXPECT_FALSE(std::equal(both.begin(), both.begin() + kRate / 2, both.begin() + kRate / 2));
}

TEST(Synth, EnvelopeRisesDecaysHoldsAndReleases) {
    const Envelope e{.attack = 0.1, .decay = 0.1, .sustain = 0.5, .release = 0.2};
    struct Case {
        double t;
        // Seconds from the start of the note to its note-off; the level is asked for at t on the
        // same clock.
        double held;
        double level;
    };
    // With held 1, the release runs from 1.0 to 1.2 starting at the sustain level, so at 1.1 half
    // of 0.5 is left.
    for (const Case c : {Case{-0.01, 1, 0}, Case{0, 1, 0}, Case{0.05, 1, 0.5}, Case{0.1, 1, 1},
                         Case{0.15, 1, 0.75}, Case{0.2, 1, 0.5}, Case{0.6, 1, 0.5},
                         Case{1.1, 1, 0.25}, Case{1.2, 1, 0}, Case{5, 1, 0},
                         // Let go during the attack: the release starts from where it was.
                         Case{0.05, 0.05, 0.5}, Case{0.15, 0.05, 0.25}}) {
        EXPECT_NEAR(e.level(c.t, c.held), c.level, 1e-9) << "t " << c.t << " held " << c.held;
    }
    // Stages of no length must not divide by zero. The sustain level holds from t = 0, and at t =
    // held the note is already silent.
    const Envelope instant{.attack = 0, .decay = 0, .sustain = 0.8, .release = 0};
    EXPECT_EQ(instant.level(0, 1), 0.8);
    EXPECT_EQ(instant.level(1, 1), 0);
}

TEST(Synth, ClipHasTheRequestedLength) {
    struct Case {
        int rate;
        double seconds;
        std::size_t frames;
    };
    // Zero and negative lengths both give an empty clip that still carries its sample rate.
    for (const Case c : {Case{8000, 1.25, 10000}, Case{44100, 0.06, 2646}, Case{22050, 20, 441000},
                         Case{8000, 0, 0}, Case{8000, -1, 0}}) {
        const auto clip = Synth(c.rate, c.seconds).render("c");
        EXPECT_EQ(clip->frames(), c.frames) << c.seconds;
        EXPECT_EQ(clip->sampleRate(), c.rate);
        EXPECT_NEAR(clip->length(), std::max(c.seconds, 0.0), 1e-9);
    }
}

// A tone that sounds past the end is cut off, or with wrap continues at the start, exactly as
// the same tone continues in a longer mix.
TEST(Synth, SoundPastTheEndIsCutOrWrapped) {
    const Tone tone{.start = 0.4,
                    .duration = 0.3,
                    .frequency = 330,
                    .gain = 0.5,
                    .envelope = {.attack = 0.01, .decay = 0.05, .sustain = 0.6, .release = 0.1}};
    // One second holds the whole tone, so this mix is the reference for the two half-second ones.
    const auto longer = render({tone}, 1.0);
    const auto cut = render({tone}, 0.5);
    const auto wrapped = render({tone}, 0.5, true);
    const std::size_t n = kRate / 2;
    for (std::size_t i = 0; i < n; ++i) {
        ASSERT_FLOAT_EQ(cut[i], longer[i]) << i;
        // Sample 0 of the wrapped clip is sample 4000 of the long one. The tone starts at 0.4 s
        // and is over by 0.8 s, so one of the two addends is silence at each i. Rounding errors
        // therefore do not add up, and the tolerance can be far below a 16-bit step.
        ASSERT_NEAR(wrapped[i], longer[i] + longer[i + n], 1e-6) << i;
    }
    EXPECT_NEAR(wrapped.front(), longer[n], 1e-6);  // the seam continues the last sample
}

TEST(Synth, RenderScalesDownOnlyAboveThePeak) {
    const Tone loud{.waveform = Waveform::Square,
                    .duration = 0.1,
                    .frequency = 50,
                    .gain = 1,
                    .envelope = kFlat};
    struct Case {
        std::vector<Tone> tones;
        float peak;
        float loudest;
    };
    Tone quiet = loud;
    quiet.gain = 0.3;
    // Two loud tones sum to 2 and are scaled to the peak of 0.9, while the quiet one stays at 0.3
    // instead of being raised. With a peak of 5 the sum is under the limit, yet the clip still
    // tops out at 1.0.
    for (const Case& c : {Case{{loud, loud}, 0.9f, 0.9f}, Case{{quiet}, 0.9f, 0.3f},
                          Case{{loud, loud}, 5.0f, 1.0f}}) {
        Synth synth(kRate, 0.1);
        for (const Tone& t : c.tones) {
            synth.add(t);
        }
        const auto s = synth.render("r", c.peak)->samples();
        float loudest = 0;
        for (const float v : s) {
            loudest = std::max(loudest, std::abs(v));
        }
        EXPECT_NEAR(loudest, c.loudest, kStep) << c.peak;
    }
}

TEST(Synth, GlideMovesThePitch) {
    const auto s = render(
        {Tone{
            .duration = 1, .frequency = 200, .frequencyEnd = 800, .gain = 0.5, .envelope = kFlat}},
        1);
    // About 2 x 230 Hz x 0.1 s crossings at the start and 2 x 770 Hz x 0.1 s at the end.
    EXPECT_NEAR(zeroCrossings(s, 0, kRate / 10), 46, 3);
    // The pitch moves in a straight line: 200 + 600 x 0.95 is 770 Hz on average here. An
    // exponential glide would average about 747 Hz and give about 149 crossings, outside the
    // tolerance.
    EXPECT_NEAR(zeroCrossings(s, kRate - kRate / 10, kRate), 154, 3);
}

TEST(Synth, LowPassSoftensATone) {
    Tone bright{.waveform = Waveform::Square,
                .duration = 0.5,
                .frequency = 440,
                .gain = 0.5,
                .envelope = kFlat};
    Tone soft = bright;
    soft.lowpass = 300;
    // The jumps at the square's edges make up nearly all of its roughness, and they are what the
    // filter smooths.
    EXPECT_LT(roughness(render({soft}, 0.5)), roughness(render({bright}, 0.5)) / 3);
}

TEST(Synth, ASweptLowPassOpensAsTheToneGoesOn) {
    const auto s = render({Tone{.waveform = Waveform::Noise,
                                .duration = 1,
                                .gain = 0.5,
                                .envelope = kFlat,
                                .lowpass = 200,
                                .lowpassEnd = 3000}},
                          1);
    // The first and last fifth of a second, 1600 samples each, where the cutoff is near its two
    // ends.
    const std::vector<float> start(s.begin(), s.begin() + kRate / 5);
    const std::vector<float> end(s.end() - kRate / 5, s.end());
    EXPECT_GT(roughness(end), 10 * roughness(start));
}

TEST(Synth, VibratoWobblesThePitchAroundItsFrequency) {
    // 400 Hz +-25 %, wobbling twice a second: fast in the first quarter second, slow in the
    // third, and on its frequency over whole wobbles.
    const auto s = render({Tone{.duration = 1,
                                .frequency = 400,
                                .gain = 0.5,
                                .envelope = kFlat,
                                .vibratoRate = 2,
                                .vibratoDepth = 0.25}},
                          1);
    const int fast = zeroCrossings(s, 0, kRate / 4);
    const int slow = zeroCrossings(s, kRate / 4, kRate / 2);
    // A sine wobble averages 400 x (1 + 0.25 x 2/pi), about 464 Hz, in the fast quarter and 336 Hz
    // in the slow one: about 232 crossings against 168.
    EXPECT_GT(fast, slow + 30);
    EXPECT_NEAR(zeroCrossings(s, 0, kRate), 800, 4);
}

// Loudness over [from, to), which must not be empty, as the sum is divided by its length.
double rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        sum += s[i] * s[i];
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

TEST(Synth, CompressionBringsTheQuietUpCloserToTheLoudAndSetsThePeak) {
    // A loud half second, then one a tenth as loud.
    Synth synth(kRate, 1);
    synth.add(Tone{.duration = 0.5, .frequency = 300, .gain = 1, .envelope = kFlat});
    synth.add(
        Tone{.start = 0.5, .duration = 0.5, .frequency = 300, .gain = 0.1, .envelope = kFlat});
    // The same synth is rendered twice, so a render must leave the mix as it was.
    const auto plain = synth.render("plain", 0.8f)->samples();
    const auto even = synth.render("even", 0.8f, {.threshold = 0.05, .ratio = 4})->samples();
    // Skips the first 0.1 s of each half, giving the compressor time to settle after the level
    // changes.
    const auto spread = [](const std::vector<float>& s) {
        return rms(s, kRate / 10, kRate / 2) / rms(s, kRate * 6 / 10, kRate);
    };
    EXPECT_NEAR(spread(plain), 10, 0.2);
    // Both tones lie above the threshold, where a ratio of 4 would ideally turn 10 times into its
    // fourth root, about 1.8. The limit of 4 leaves room for how the level is followed.
    EXPECT_LT(spread(even), 10 / 2.5);
    float loudest = 0;
    for (const float v : even) {
        loudest = std::max(loudest, std::abs(v));
    }
    // With compression the peak is also reached from below: a level of 1 would ideally come down
    // to 0.05 x 20^(1/4), about 0.11, and has to be raised to 0.8.
    EXPECT_NEAR(loudest, 0.8f, kStep);
    EXPECT_GT(rms(even, kRate * 6 / 10, kRate), 2.5 * rms(plain, kRate * 6 / 10, kRate));
}

TEST(Synth, ACompressedLoopStartsAsLoudAsItEnds) {
    Synth synth(kRate, 1, true);
    synth.add(Tone{.duration = 1, .frequency = 200, .gain = 1, .envelope = kFlat});
    const auto s = synth.render("loop", 0.8f, {.threshold = 0.1, .ratio = 4})->samples();
    // Compares the first and last 160 samples, four whole periods each. A compressor that began
    // from silence would let the start through louder than the end, which would be heard at each
    // repeat.
    EXPECT_NEAR(rms(s, 0, kRate / 50), rms(s, kRate - kRate / 50, kRate), 0.01);
}
