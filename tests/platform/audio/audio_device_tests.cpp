/*
 * Takes the audio device through opening, closing, refusal and reset, and checks that a source's
 * own clock and the log come out right with or without a working driver. The fixture has opened
 * the device before a test body starts, so an open() here is a repeated call or follows a close, a
 * refusal or a reset. Source time moves with the frames of runFor, while expectDeviceAt reads what
 * the device itself reports, or expects no playback where there is none.
 */
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "audio_test.h"
#include "platform/core/log.h"
#include "platform/core/statics.h"

using engine::AudioDevice;

namespace {

// Counts lines, not occurrences: a line that holds the text twice adds one.
long linesContaining(const std::string& text) {
    const auto& lines = engine::Log::lines();
    return std::count_if(lines.begin(), lines.end(), [&](const engine::LogLine& l) {
        return l.text.find(text) != std::string::npos;
    });
}

}  // namespace

TEST_P(AudioDeviceTest, OpenSaysOnceWhetherSoundPlays) {
    EXPECT_EQ(AudioDevice::available(), hasDevice());
    // The fixture's SetUp has called open() already; the counts below stay at one because a
    // repeated call logs nothing more.
    EXPECT_EQ(AudioDevice::open(), hasDevice());
    EXPECT_EQ(linesContaining("audio: playing on"), hasDevice() ? 1 : 0);
    EXPECT_EQ(linesContaining("audio: no sound device, playing silently"), hasDevice() ? 0 : 1);
}

TEST_P(AudioDeviceTest, SourcesLiveThroughTheDeviceClosing) {
    engine::AudioSource& s = source(clip(5), true);
    s.play();
    AudioDevice::close();
    EXPECT_FALSE(AudioDevice::available());
    EXPECT_FALSE(s.devicePlayback().has_value());
    runFor(1.0, 0.25);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 1.0, 1e-9);

    EXPECT_EQ(AudioDevice::open(), hasDevice());
    // play() on a playing source would start over at 0; after a pause it resumes, here at 1.0 on
    // the reopened device.
    s.pause();
    s.play();
    expectDeviceAt(s, 1.0);
}

TEST_P(AudioDeviceTest, SilentDriverKeepsTheUsersChoice) {
    const char* const before = std::getenv("ALSOFT_DRIVERS");
    // Copied into a string because the setenv and unsetenv calls below may invalidate getenv's
    // pointer. The whole process shares the environment, so the value is put back at the end.
    const std::optional<std::string> saved =
        before ? std::optional<std::string>(before) : std::nullopt;
    unsetenv("ALSOFT_DRIVERS");
    AudioDevice::useSilentDriver();
    EXPECT_STREQ(std::getenv("ALSOFT_DRIVERS"), "null");
    setenv("ALSOFT_DRIVERS", "pulse", 1);
    AudioDevice::useSilentDriver();
    EXPECT_STREQ(std::getenv("ALSOFT_DRIVERS"), "pulse");
    if (saved) {
        setenv("ALSOFT_DRIVERS", saved->c_str(), 1);
    } else {
        unsetenv("ALSOFT_DRIVERS");
    }
}

// A run nobody hears opens no device even where a driver works; sources keep time as without
// one, and a reset brings the device back.
TEST_P(AudioDeviceTest, NoDeviceOpensNothingUntilAReset) {
    engine::AudioSource& s = source(clip(5), true);
    AudioDevice::useNoDevice();
    EXPECT_FALSE(AudioDevice::available());
    s.play();
    EXPECT_FALSE(AudioDevice::open());
    EXPECT_FALSE(s.devicePlayback().has_value());
    runFor(1.0, 0.25);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 1.0, 1e-9);
    EXPECT_EQ(linesContaining("audio: no sound device in a run without a window"), 1);

    engine::Statics::resetAll();
    EXPECT_EQ(AudioDevice::open(), hasDevice());
}

// A synthesized clip is made for the device that plays it, once, or again for a device opened
// later; a game without a device never makes it.
TEST_P(AudioDeviceTest, MadeClipIsMadeOncePerDeviceAndNeverWithoutOne) {
    int made = 0;
    const auto clip = std::make_shared<const engine::AudioClip>("made", 8000, 16000, [&made] {
        ++made;
        return engine::AudioClip::Pcm{std::vector<std::int16_t>(16000)};
    });
    engine::AudioSource& s = source(clip);
    s.play();
    s.stop();
    s.play();
    EXPECT_EQ(made, hasDevice() ? 1 : 0);
    expectDeviceAt(s, 0.0);

    AudioDevice::close();
    EXPECT_EQ(AudioDevice::open(), hasDevice());
    // The new device needs the clip made afresh. prepare() does that here, so the play() below
    // adds none.
    clip->prepare();
    EXPECT_EQ(made, hasDevice() ? 2 : 0);
    s.stop();
    s.play();
    EXPECT_EQ(made, hasDevice() ? 2 : 0);
    expectDeviceAt(s, 0.0);
}
