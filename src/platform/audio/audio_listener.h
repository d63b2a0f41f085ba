#pragma once
// The one listener of the process: the master volume and the pause switch of all sound.
namespace engine {

class AudioListener {
public:
    // Master volume from 0 (silent) to 1 (full); values outside are clamped, NaN is silence.
    static float volume();
    static void setVolume(float volume);

    // Pausing pauses every source playing at that moment; unpausing resumes exactly those that
    // are still paused from it. A source started or stopped in between is the caller's and is
    // left alone, so a sound played while paused is heard at the master volume.
    static bool paused();
    static void setPaused(bool paused);

private:
    friend class AudioDevice;
    // Hands the current volume to a device that has just opened.
    static void applyToDevice();
};

}  // namespace engine
