#include "platform/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/core/log.h"

using engine::AudioClip;

// Values beyond the range go to the nearer end and NaN becomes silence. Six samples at 4 per
// second last 1.5 seconds.
TEST(AudioClip, KeepsSamplesWithinRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const AudioClip clip("c", 4, {0.5f, 2.0f, -3.0f, nan, -1.0f, 1.0f});
    // Within a step of the 16-bit samples the clip keeps.
    const std::vector<float> kept{0.5f, 1.0f, -1.0f, 0.0f, -1.0f, 1.0f};
    const std::vector<float> samples = clip.samples();
    ASSERT_EQ(samples.size(), kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_NEAR(samples[i], kept[i], 1.0 / 32767) << i;
    }
    EXPECT_EQ(clip.name(), "c");
    EXPECT_EQ(clip.frames(), 6u);
    EXPECT_DOUBLE_EQ(clip.length(), 1.5);
}

TEST(AudioClip, WithoutASampleRateIsEmpty) {
    engine::Log::setQuiet(true);
    // Clearing first makes sure the line found below was logged by this test.
    engine::Log::clear();
    for (const int rate : {0, -8000}) {
        const AudioClip clip("broken", rate, std::vector<float>(100, 0.1f));
        EXPECT_EQ(clip.frames(), 0u);
        EXPECT_EQ(clip.length(), 0);
    }
    EXPECT_TRUE(
        engine::Log::contains("audio: clip \"broken\" has no valid sample rate, it stays silent"));
}

// A synthesized clip: its length is known without its samples, which are made each time they
// are asked for and never kept.
TEST(AudioClip, MadeClipMakesItsSamplesOnlyWhenAskedAndKeepsNone) {
    int made = 0;
    std::size_t given = 4;
    const AudioClip clip("made", 8, 4, [&] {
        ++made;
        return AudioClip::Pcm{std::vector<std::int16_t>(given, 16384)};
    });
    EXPECT_EQ(clip.frames(), 4u);
    EXPECT_DOUBLE_EQ(clip.length(), 0.5);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(clip.samples(), std::vector<float>(4, 16384 / 32767.0f));
    EXPECT_EQ(clip.pcm().size(), 4u);
    EXPECT_EQ(made, 2);
    // A maker that gives another length is held to the one the clip was timed by.
    for (const std::size_t wrong : {std::size_t{2}, std::size_t{9}}) {
        SCOPED_TRACE(wrong);
        given = wrong;
        EXPECT_EQ(clip.pcm().size(), 4u);
    }
}

TEST(AudioClip, MadeClipWithoutASampleRateIsEmptyAndNeverMade) {
    engine::Log::setQuiet(true);
    int made = 0;
    const AudioClip clip("broken", 0, 100, [&] {
        ++made;
        return AudioClip::Pcm{std::vector<std::int16_t>(100)};
    });
    EXPECT_EQ(clip.frames(), 0u);
    EXPECT_TRUE(clip.samples().empty());
    EXPECT_EQ(made, 0);
}
