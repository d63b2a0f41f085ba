/*
 * Holds the master volume and the pause switch for the whole process. The volume is stored even
 * without a device and handed over when one opens. Pausing goes through the list of live sources,
 * and each source remembers for itself whether it was paused from here.
 */
#include "platform/audio/audio_listener.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/core/statics.h"

namespace engine {

namespace {

float s_volume = 1;
bool s_paused = false;

// The flag is cleared directly, not through setPaused(), so a reset does not start any paused
// source.
const StaticReset s_reset([] {
    s_paused = false;
    AudioListener::setVolume(1);
});

}  // namespace

float AudioListener::volume() {
    return s_volume;
}

void AudioListener::setVolume(float volume) {
    s_volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    applyToDevice();
}

bool AudioListener::paused() {
    return s_paused;
}

void AudioListener::setPaused(bool paused) {
    // A repeated request must do nothing: a second pause would otherwise also catch sources
    // started since the first.
    if (paused == s_paused) {
        return;
    }
    s_paused = paused;
    for (AudioSource* source : AudioSource::live()) {
        if (paused) {
            source->pauseForListener();
        } else {
            source->resumeForListener();
        }
    }
}

void AudioListener::applyToDevice() {
    if (AudioDevice::available()) {
        alListenerf(AL_GAIN, s_volume);
    }
}

}  // namespace engine
