#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "audio_test.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"

using engine::AudioSource;

// The pause menu's path: remember the position, stop; later set the position back and play.
TEST_P(AudioSourceTest, MusicPausedAt42_5ResumesFrom42_5) {
    AudioSource& music = source(clip(60, "music"), true);
    music.play();
    runFor(42.5, 0.25);
    ASSERT_NEAR(music.time(), 42.5, 1e-9);

    const double remembered = music.time();
    music.stop();
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(music.time(), 0);  // stopping rewinds, which is why the position is remembered
    runFor(3, 0.25);

    music.setTime(remembered);
    EXPECT_NEAR(music.time(), 42.5, 1e-9);
    EXPECT_FALSE(music.isPlaying());  // a position set while stopped waits for play()
    music.play();
    EXPECT_TRUE(music.isPlaying());
    EXPECT_NEAR(music.time(), 42.5, 1e-9);
    expectDeviceAt(music, 42.5);
    runFor(0.5, 0.25);
    EXPECT_NEAR(music.time(), 43.0, 1e-9);
}

// Interface sounds share one source: stop, set the clip, play.
TEST_P(AudioSourceTest, SecondInterfaceSoundCutsTheFirst) {
    const auto first = clip(1.0, "click");
    const auto second = clip(0.5, "pause");
    AudioSource& effects = source(first);
    effects.play();
    runFor(0.3, 0.05);

    effects.stop();
    effects.setClip(second);
    effects.play();
    EXPECT_EQ(effects.clip(), second);
    EXPECT_TRUE(effects.isPlaying());
    EXPECT_EQ(effects.time(), 0);
    expectDeviceAt(effects, 0);

    runFor(0.45, 0.05);
    EXPECT_TRUE(effects.isPlaying());
    EXPECT_NEAR(effects.time(), 0.45, 1e-9);
    runFor(0.1, 0.05);
    EXPECT_FALSE(effects.isPlaying());  // the second clip's end, though the first had time left
}

// Here the clip changes without a stop() before it, so setClip() itself has to end playback and
// reset the position.
TEST_P(AudioSourceTest, SettingAClipStopsAndRewinds) {
    AudioSource& s = source(clip(1.0));
    s.play();
    runFor(0.5);
    s.setClip(clip(2.0));
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0);
}

TEST_P(AudioSourceTest, NonLoopingClipEndsLoopingClipWraps) {
    struct Case {
        bool loop;
        bool playingAfter;
        double timeAfter;
    };
    // After 0.6 seconds of a 0.5 second clip, the one played once has ended and stands at 0, while
    // the looping one has wrapped to 0.1.
    for (const Case c : {Case{false, false, 0.0}, Case{true, true, 0.1}}) {
        SCOPED_TRACE(c.loop ? "looping" : "once");
        AudioSource& s = source(clip(0.5), c.loop);
        s.play();
        runFor(0.4, 0.05);
        EXPECT_TRUE(s.isPlaying());
        EXPECT_NEAR(s.time(), 0.4, 1e-9);
        runFor(0.2, 0.05);
        EXPECT_EQ(s.isPlaying(), c.playingAfter);
        EXPECT_NEAR(s.time(), c.timeAfter, 1e-9);
    }
}

// Running out leaves the source ready at 0, so a plain play() is enough to hear it again.
TEST_P(AudioSourceTest, EndedClipPlaysAgainFromTheStart) {
    AudioSource& s = source(clip(0.5));
    s.play();
    runFor(1.0, 0.05);
    ASSERT_FALSE(s.isPlaying());
    s.play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.time(), 0);
    expectDeviceAt(s, 0);
}

TEST_P(AudioSourceTest, PauseHoldsStopRewindsPlayAgainStartsOver) {
    AudioSource& s = source(clip(5.0));
    s.play();
    runFor(1.0, 0.25);
    s.pause();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_NEAR(s.time(), 1.0, 1e-9);
    runFor(2.0, 0.25);
    EXPECT_NEAR(s.time(), 1.0, 1e-9);

    s.play();
    expectDeviceAt(s, 1.0);
    runFor(0.5, 0.25);
    EXPECT_NEAR(s.time(), 1.5, 1e-9);

    // Unlike the play() after the pause above, this one meets a source that is already playing, so
    // it starts over at 0 instead of going on from 1.5.
    s.play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.time(), 0);

    runFor(0.5, 0.25);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0);
}

TEST_P(AudioSourceTest, SetTimeIsKeptWithinTheClip) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        bool loop;
        double requested;
        double expected;
    };
    // Negative times and NaN go to 0. Past the end of the 2 second clip, a source played once
    // stops at 2.0, while a looping one wraps: 2.5 becomes 0.5, and 4.0, two full rounds, becomes
    // 0.
    for (const Case c : {Case{false, -1, 0}, Case{false, nan, 0}, Case{false, 1.5, 1.5},
                         Case{false, 2.5, 2.0}, Case{true, 2.5, 0.5}, Case{true, 4.0, 0}}) {
        SCOPED_TRACE(::testing::Message() << "loop " << c.loop << " at " << c.requested);
        AudioSource& s = source(clip(2.0), c.loop);
        s.setTime(c.requested);
        EXPECT_NEAR(s.time(), c.expected, 1e-9);
        s.play();
        // Set at the end of a clip played once, there is nothing left to play.
        EXPECT_EQ(s.isPlaying(), c.loop || c.expected < 2.0);
    }
}

// The jump must reach the device as well as the source's own clock, and playback goes on from
// there without another play().
TEST_P(AudioSourceTest, SetTimeWhilePlayingJumps) {
    AudioSource& s = source(clip(4.0));
    s.play();
    runFor(0.5, 0.25);
    s.setTime(3.0);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 3.0, 1e-9);
    expectDeviceAt(s, 3.0);
    runFor(0.5, 0.25);
    EXPECT_NEAR(s.time(), 3.5, 1e-9);
}

TEST_P(AudioSourceTest, TurningLoopOffWhilePlayingKeepsThePosition) {
    AudioSource& s = source(clip(1.0), true);
    s.play();
    // One and a half rounds of the 1 second clip leave the position at 0.5. With the loop off,
    // 0.25 more reaches 0.75 and still plays, and another 0.5 passes the end.
    runFor(1.5, 0.25);
    ASSERT_NEAR(s.time(), 0.5, 1e-9);
    s.setLoop(false);
    EXPECT_NEAR(s.time(), 0.5, 1e-9);
    runFor(0.25, 0.25);
    EXPECT_TRUE(s.isPlaying());
    runFor(0.5, 0.25);
    EXPECT_FALSE(s.isPlaying());
}

TEST_P(AudioSourceTest, SourceWithoutClipDoesNotPlay) {
    AudioSource& s = source(nullptr);
    s.play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0);
    // A clip of zero length counts as nothing to play, the same as no clip.
    s.setClip(clip(0));
    s.play();
    EXPECT_FALSE(s.isPlaying());
}

TEST_P(AudioSourceTest, PlayOnStartPlaysWhenTheSceneLoads) {
    const auto music = clip(20, "music");
    // The scene function runs again on each load, after this statement is over, so it captures the
    // clip by value.
    engine::Engine::registerScene("audio-scene", [music](engine::Engine& e) {
        AudioSource& m = e.createObject("music").addComponent<AudioSource>();
        m.setClip(music);
        m.setLoop(true);
        m.setPlayOnStart(true);
        // Has the same clip but no play on start, which shows that having a clip does not start a
        // source by itself.
        e.createObject("effects").addComponent<AudioSource>().setClip(music);
    });
    engine.loadScene("audio-scene");
    frame();
    AudioSource* const m = engine.find("music")->getComponent<AudioSource>();
    EXPECT_TRUE(m->isPlaying());
    EXPECT_FALSE(engine.find("effects")->getComponent<AudioSource>()->isPlaying());
    runFor(2.0);
    m->stop();

    // A reload makes new sources, and the music starts over by itself.
    engine.loadScene("audio-scene");
    frame();
    // Looked up again because the reload replaced the objects, so the earlier pointer must not be
    // used any more.
    AudioSource* const again = engine.find("music")->getComponent<AudioSource>();
    EXPECT_TRUE(again->isPlaying());
    EXPECT_NEAR(again->time(), kFrame,
                1e-9);  // started as the scene loaded, before the frame's time
    expectDeviceAt(*again, 0);
}

TEST_P(AudioSourceTest, DisabledSourceIsSilent) {
    AudioSource& s = source(clip(5.0), true);
    s.setPlayOnStart(true);
    s.play();
    runFor(1.0);

    // Disabling works like stop(): the position goes back to 0 instead of being held. A play()
    // meanwhile is refused and logged.
    s.setEnabled(false);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0);
    s.play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(
        engine::Log::contains("audio: the source on \"source\" is disabled and does not play"));

    s.setEnabled(true);  // plays on start, as when its object comes back
    EXPECT_TRUE(s.isPlaying());

    // Deactivating the object silences the source too, though the component itself stays enabled.
    s.object().setActive(false);
    EXPECT_FALSE(s.isPlaying());
}

TEST_P(AudioSourceTest, DestroyedWithItsObject) {
    AudioSource& s = source(clip(5.0), true);
    s.play();
    engine::Object& o = s.object();
    o.destroy();
    // The object is looked for after a frame has run. From here on the references to the source
    // and its object must not be used.
    frame();
    EXPECT_EQ(engine.find("source"), nullptr);
    // The listener no longer knows the source.
    engine::AudioListener::setPaused(true);
    engine::AudioListener::setPaused(false);
}

TEST_P(AudioSourceTest, VolumeIsClamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AudioSource& s = source(clip(1.0));
    EXPECT_EQ(s.volume(), 1.0f);
    // As with the listener, NaN becomes silence instead of passing through the clamp.
    for (const auto& [requested, expected] :
         {std::pair{0.0f, 0.0f}, std::pair{0.25f, 0.25f}, std::pair{1.0f, 1.0f},
          std::pair{-2.0f, 0.0f}, std::pair{3.0f, 1.0f}, std::pair{nan, 0.0f}}) {
        s.setVolume(requested);
        EXPECT_EQ(s.volume(), expected) << requested;
    }
}

// A volume that glides (the wind's, every frame) reaches the device within a tenth of a decibel;
// silence is silence, and a play starts at the volume itself.
TEST_P(AudioSourceTest, DeviceGainFollowsAGlidingVolume) {
    AudioSource& s = source(clip(5.0), true);
    s.setVolume(0.5f);
    s.play();
    if (!hasDevice()) {
        EXPECT_FALSE(s.devicePlayback().has_value());
        return;
    }
    // Exact, not within the tolerance: play() hands over the volume as it is.
    EXPECT_EQ(s.devicePlayback()->gain, 0.5f);
    const auto expectHeardAsSet = [&](const char* what) {
        SCOPED_TRACE(what);
        const float gain = s.devicePlayback()->gain;
        // Silence is compared exactly, since the ratio below would divide by zero. Elsewhere 0.1
        // decibel allows a difference of about 1.2 percent, roughly 0.006 at a volume of 0.5.
        if (s.volume() == 0) {
            EXPECT_EQ(gain, 0.0f);
        } else {
            EXPECT_LT(std::abs(20 * std::log10(gain / s.volume())), 0.1f) << s.volume();
        }
    };
    for (int frame = 0; frame < 240; ++frame) {
        s.setVolume(0.5f + 0.4f * std::sin(frame / 20.0f));  // tiny steps, up and down
        expectHeardAsSet("gliding");
    }
    // The step is constant, so its weight grows as the volume falls: 0.0004 is about 0.01 decibel
    // at 0.3 but several decibels near the end. Small steps that are held back must not add up
    // beyond the tolerance.
    for (float v = 0.3f; v > 0; v -= 0.0004f) {
        s.setVolume(v);
        expectHeardAsSet("fading out");
    }
    s.setVolume(0);
    expectHeardAsSet("silent");
    // Coming from 0, even a tiny volume is an unlimited change in decibels and has to reach the
    // device.
    s.setVolume(0.001f);
    expectHeardAsSet("from silence");
    s.setVolume(0.7f);
    s.stop();
    // This change is about 0.006 decibel, well inside the tolerance, so only a play() that sets
    // the gain afresh makes the exact comparison hold.
    s.setVolume(0.7005f);
    s.play();
    EXPECT_EQ(s.devicePlayback()->gain, 0.7005f);
}

// The device really mixes what the source says it plays.
TEST_P(AudioSourceTest, DeviceFollowsTheSource) {
    AudioSource& s = source(clip(5.0));
    EXPECT_FALSE(s.devicePlayback().has_value());  // nothing asked of the device yet
    s.play();
    if (!hasDevice()) {
        EXPECT_FALSE(s.devicePlayback().has_value());
        return;
    }
    // The device runs on real time, not on the frames the tests step through, so the test really
    // waits. How far it gets varies, hence the check for merely more than 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    ASSERT_TRUE(s.devicePlayback().has_value());
    EXPECT_TRUE(s.devicePlayback()->playing);
    EXPECT_GT(s.devicePlayback()->seconds, 0.0);

    s.pause();
    // After the first play the device state stays readable while paused or stopped; only its
    // playing flag changes.
    EXPECT_FALSE(s.devicePlayback()->playing);
    s.play();
    EXPECT_TRUE(s.devicePlayback()->playing);
    s.stop();
    EXPECT_FALSE(s.devicePlayback()->playing);
}

// The device is told only what changed, so what it plays must still follow every path of the
// source: a play while playing starts over, a play after a pause resumes, one after a stop or the
// clip's end starts from the beginning. The device's own clock runs in real time.
TEST_P(AudioSourceTest, DeviceStartsWhereTheSourceSays) {
    using std::chrono::milliseconds;
    struct Case {
        const char* path;
        bool pauseFirst;
        bool stopFirst;
        double clipSeconds;
        double expected;
    };
    for (const Case c : {Case{"play while playing", false, false, 5.0, 0.0},
                         Case{"play after a pause", true, false, 5.0, 0.5},
                         Case{"play after a pause and a stop", true, true, 5.0, 0.0},
                         Case{"play after a stop", false, true, 5.0, 0.0},
                         Case{"play after the clip ended", false, false, 0.2, 0.0}}) {
        SCOPED_TRACE(c.path);
        AudioSource& s = source(clip(c.clipSeconds));
        s.play();
        std::this_thread::sleep_for(milliseconds(500));
        runFor(0.5, 0.25);
        if (c.pauseFirst) {
            s.pause();
            std::this_thread::sleep_for(milliseconds(500));
        }
        if (c.stopFirst) {
            s.stop();
        }
        s.play();
        EXPECT_TRUE(s.isPlaying());
        EXPECT_NEAR(s.time(), c.expected, 1e-9);
        expectDeviceAt(s, c.expected);
        s.object().destroy();
        frame();
    }
}

// Sources outlive their owners on the device and serve the next ones, which must not inherit the
// old owner's loop or gain.
TEST_P(AudioSourceTest, ASourceAfterAnotherPlaysWithItsOwnSettings) {
    AudioSource& old = source(clip(5.0), true);
    old.setVolume(0.3f);
    old.play();
    old.object().destroy();
    frame();

    AudioSource& s = source(clip(0.1));
    s.play();
    if (!hasDevice()) {
        EXPECT_FALSE(s.devicePlayback().has_value());
        return;
    }
    EXPECT_TRUE(s.devicePlayback()->playing);
    EXPECT_EQ(s.devicePlayback()->gain, 1.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(s.devicePlayback()->playing);  // played once, not looped
}
