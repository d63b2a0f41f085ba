#pragma once
// A component that plays one clip at a time, non-positionally. Its state and playback position
// follow the engine's unscaled clock, whether or not a device makes the sound.
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

namespace engine {

namespace detail {
class DeviceSource;
}

class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    const AudioClipPtr& clip() const { return clip_; }
    // Stops and rewinds; the new clip plays at the next play().
    void setClip(AudioClipPtr clip);
    bool loop() const { return loop_; }
    void setLoop(bool loop);
    // Plays by itself whenever it becomes enabled, as when its scene loads.
    bool playOnStart() const { return playOnStart_; }
    void setPlayOnStart(bool playOnStart) { playOnStart_ = playOnStart; }
    // From 0 to 1; values outside are clamped, NaN is silence.
    float volume() const { return volume_; }
    void setVolume(float volume);

    // Plays from the current position: 0 after stop(), where setTime() put it, or where pause()
    // left it. A source that is already playing starts over. A disabled source does not play.
    void play();
    // Holds the position; play() continues from it.
    void pause();
    // Stops and rewinds to 0.
    void stop();
    // False once a non-looping clip has run to its end (the source is then stopped at 0).
    bool isPlaying() const;

    // Playback position in seconds, within the clip (a looping clip wraps).
    double time() const;
    // Moves the position, at once while playing, else for the next play(). Negative or NaN is 0;
    // past the end wraps for a looping clip and is the end otherwise.
    void setTime(double seconds);

    // What the device itself is doing with this source, when a device plays it.
    struct DevicePlayback {
        bool playing;
        double seconds;
        float gain;
    };
    std::optional<DevicePlayback> devicePlayback() const;

    void onEnable() override;
    void onDisable() override;

private:
    friend class AudioListener;
    enum class State { Stopped, Playing, Paused };

    AudioClipPtr clip_;
    bool loop_ = false;
    bool playOnStart_ = false;
    float volume_ = 1;
    State state_ = State::Stopped;
    // Where a stopped or paused source stands; where a playing one stood when it started.
    double position_ = 0;
    double startedAt_ = 0;
    bool pausedByListener_ = false;
    std::unique_ptr<detail::DeviceSource> device_;

    // Every source alive, for the listener's pause.
    static std::vector<AudioSource*>& live();
    void pauseForListener();
    void resumeForListener();

    double now() const;
    double length() const;
    // Position since the last start, not yet wrapped or cut at the end.
    double elapsedPosition() const;
    bool ranOut() const;
    // Puts a source whose clip ran out into the stopped state it is observed in.
    void settle();
    void start(double from);
    detail::DeviceSource* device();
};

}  // namespace engine
