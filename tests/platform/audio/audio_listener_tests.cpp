/*
 * Pauses and resumes sources through the listener and checks its volume, both as stored and as
 * OpenAL reports it. Pausing stops the sources that play at that moment, and unpausing brings back
 * those the game has not touched since. Pause state and volume are static, shared by all sources,
 * and go back to their defaults with Statics::resetAll.
 */
#include <AL/al.h>

#include <cmath>
#include <limits>

#include "audio_test.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/statics.h"

using engine::AudioListener;
using engine::AudioSource;

namespace {

// Starts at -1, which no test expects, so a failed query that leaves the variable alone shows up
// as a mismatch. It needs a current OpenAL context, hence the hasDevice() checks around its calls.
float deviceGain() {
    ALfloat gain = -1;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

}  // namespace

// Covers four states: playing, never started, paused by the game, and run out, since the
// half-second clip is over after one second. Only the first may come back on unpause.
TEST_P(AudioListenerTest, PauseResumesExactlyThePlayingSources) {
    AudioSource& playing = source(clip(10), true);
    AudioSource& stopped = source(clip(10));
    AudioSource& pausedByGame = source(clip(10));
    AudioSource& finished = source(clip(0.5));
    for (AudioSource* s : {&playing, &pausedByGame, &finished}) {
        s->play();
    }
    runFor(1.0, 0.25);
    pausedByGame.pause();

    AudioListener::setPaused(true);
    EXPECT_TRUE(AudioListener::paused());
    for (const AudioSource* s : {&playing, &stopped, &pausedByGame, &finished}) {
        EXPECT_FALSE(s->isPlaying());
    }
    runFor(2.0, 0.25);
    EXPECT_NEAR(playing.time(), 1.0, 1e-9);  // a paused listener holds the position

    AudioListener::setPaused(false);
    EXPECT_FALSE(AudioListener::paused());
    EXPECT_TRUE(playing.isPlaying());
    EXPECT_NEAR(playing.time(), 1.0, 1e-9);
    expectDeviceAt(playing, 1.0);
    EXPECT_FALSE(stopped.isPlaying());
    EXPECT_FALSE(pausedByGame.isPlaying());
    EXPECT_NEAR(pausedByGame.time(), 1.0, 1e-9);
    EXPECT_FALSE(finished.isPlaying());
}

// What the game does to a source while the listener is paused is the game's decision.
TEST_P(AudioListenerTest, SourcesTouchedWhilePausedAreLeftAlone) {
    AudioSource& stoppedMeanwhile = source(clip(10));
    AudioSource& pausedMeanwhile = source(clip(10));
    AudioSource& playedMeanwhile = source(clip(10));
    AudioSource& startedMeanwhile = source(clip(10));
    for (AudioSource* s : {&stoppedMeanwhile, &pausedMeanwhile, &playedMeanwhile}) {
        s->play();
    }
    runFor(1.0, 0.25);
    AudioListener::setPaused(true);

    stoppedMeanwhile.stop();
    pausedMeanwhile.pause();
    // play() also works under a paused listener. This source was held at 1.0 and resumes there, so
    // one more second brings it to 2.0, while the one first started now reaches 1.0.
    playedMeanwhile.play();
    startedMeanwhile.play();
    EXPECT_TRUE(playedMeanwhile.isPlaying());
    EXPECT_TRUE(startedMeanwhile.isPlaying());
    runFor(1.0, 0.25);

    AudioListener::setPaused(false);
    EXPECT_FALSE(stoppedMeanwhile.isPlaying());
    EXPECT_FALSE(pausedMeanwhile.isPlaying());
    EXPECT_TRUE(playedMeanwhile.isPlaying());
    EXPECT_NEAR(playedMeanwhile.time(), 2.0, 1e-9);  // not thrown back by the unpause
    EXPECT_TRUE(startedMeanwhile.isPlaying());
    EXPECT_NEAR(startedMeanwhile.time(), 1.0, 1e-9);
}

// The second pause finds nothing playing. If it replaced the remembered set with that empty one,
// the source would stay silent after unpausing. The second unpause must leave the running source
// as it is.
TEST_P(AudioListenerTest, PausingTwiceThenUnpausingResumesTheFirstSet) {
    AudioSource& s = source(clip(10));
    s.play();
    AudioListener::setPaused(true);
    AudioListener::setPaused(true);
    EXPECT_FALSE(s.isPlaying());
    AudioListener::setPaused(false);
    EXPECT_TRUE(s.isPlaying());
    AudioListener::setPaused(false);
    EXPECT_TRUE(s.isPlaying());
}

TEST_P(AudioListenerTest, VolumeIsClampedAndReachesTheDevice) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    // NaN needs its own case, since comparisons with it are false and a plain clamp would let it
    // through; it becomes silence. The expected values are exact in binary, so equality is enough.
    for (const auto& [requested, expected] :
         {std::pair{0.0f, 0.0f}, std::pair{1.0f, 1.0f}, std::pair{0.5f, 0.5f},
          std::pair{-1.0f, 0.0f}, std::pair{2.0f, 1.0f}, std::pair{nan, 0.0f}}) {
        AudioListener::setVolume(requested);
        EXPECT_EQ(AudioListener::volume(), expected) << requested;
        if (hasDevice()) {
            EXPECT_EQ(deviceGain(), expected) << requested;
        }
    }
}

// The splash sets the volume from the record, maybe before any sound has opened the device.
TEST_P(AudioListenerTest, VolumeSetBeforeTheDeviceOpensApplies) {
    // The device is closed first so that the volume is set with none open; opening must then apply
    // the stored value.
    engine::AudioDevice::close();
    AudioListener::setVolume(0);
    EXPECT_EQ(engine::AudioDevice::open(), hasDevice());
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    if (hasDevice()) {
        EXPECT_EQ(deviceGain(), 0.0f);
    }
}

TEST_P(AudioListenerTest, ResetRestoresFullVolumeUnpaused) {
    AudioListener::setVolume(0);
    AudioListener::setPaused(true);
    // The reset alone has to undo both settings: nothing unpauses the listener or raises its
    // volume here.
    engine::Statics::resetAll();
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_FALSE(AudioListener::paused());
}
