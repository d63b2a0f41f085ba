/*
 * Plays a clip by keeping a state, a position and the clock time at which that position held;
 * while playing, the current position is worked out from these. The device source is optional and
 * follows the same calls, but its answers do not feed back into the state. Nothing runs when a
 * clip ends: queries compute the end, and the methods that depend on the state call settle() first
 * to record it. Sources list themselves in live() so that the listener can pause and resume them.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_device.h"
#include "platform/audio/device_resources.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace engine {

AudioSource::AudioSource() {
    live().push_back(this);
}

AudioSource::~AudioSource() {
    auto& sources = live();
    sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
}

std::vector<AudioSource*>& AudioSource::live() {
    // An index of the sources that exist, not state of its own (it empties as they go), and
    // never destroyed: an engine held in a static may destroy its sources after it would be.
    static auto* const sources = new std::vector<AudioSource*>;
    return *sources;
}

void AudioSource::setClip(AudioClipPtr clip) {
    stop();
    // Detached before the old clip (and maybe its device buffer) goes.
    if (device_) {
        device_->attach(0);
    }
    clip_ = std::move(clip);
}

void AudioSource::setLoop(bool loop) {
    // A clip that has already ended must be recorded as stopped first, or turning looping on would
    // bring it back to life.
    settle();
    if (state_ == State::Playing) {
        // Restarts the count from the wrapped position. A 2 s loop started 5 s ago stands at 1 s;
        // with looping switched off it plays its last second, whereas the raw 5 s would count as
        // ended.
        position_ = time();
        startedAt_ = now();
    }
    loop_ = loop;
    if (device_) {
        device_->setLoop(loop);
    }
}

void AudioSource::setVolume(float volume) {
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (device_) {
        device_->setGain(volume_);
    }
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        Log::error("audio: the source on \"" + object().name() +
                   "\" is disabled and does not play");
        return;
    }
    if (!clip_ || length() <= 0) {
        return;
    }
    settle();
    // After settle(), Playing means truly still sounding, and that starts over at 0. A stopped or
    // paused source goes on from its stored position.
    const double from = state_ == State::Playing ? 0.0 : position_;
    if (!loop_ && from >= length()) {
        stop();  // set to the very end: nothing is left to play
        return;
    }
    start(from);
}

void AudioSource::start(double from) {
    state_ = State::Playing;
    position_ = from;
    startedAt_ = now();
    pausedByListener_ = false;
    // device() may open the sound device, so it comes before deviceBuffer(), which gives 0 until
    // one is open. Without a device the clock set above carries the playback alone.
    if (detail::DeviceSource* const d = device()) {
        d->attach(clip_->deviceBuffer());
        d->play(from, loop_, volume_);
    }
}

void AudioSource::pause() {
    settle();
    // Cleared before the state is tested: a pause by the caller on a source the listener has
    // paused makes it the caller's, and unpausing the listener then leaves it paused.
    pausedByListener_ = false;
    if (state_ != State::Playing) {
        return;
    }
    // Read before the state changes, since time() computes the moving position only in the Playing
    // state.
    position_ = time();
    state_ = State::Paused;
    if (device_) {
        device_->pause();
    }
}

void AudioSource::stop() {
    state_ = State::Stopped;
    position_ = 0;
    pausedByListener_ = false;
    if (device_) {
        device_->stop();
    }
}

bool AudioSource::isPlaying() const {
    return state_ == State::Playing && !ranOut();
}

double AudioSource::time() const {
    if (state_ != State::Playing) {
        return position_;
    }
    // Gives the 0 that settle() would store, without changing anything in this const method.
    if (ranOut()) {
        return 0;
    }
    const double p = elapsedPosition();
    // A 2 s loop started at 0.5 and running for 4 s has an elapsed position of 4.5, which wraps to
    // 0.5.
    return loop_ ? std::fmod(p, length()) : p;
}

void AudioSource::setTime(double seconds) {
    settle();
    double t = std::isnan(seconds) ? 0.0 : std::max(seconds, 0.0);
    const double len = length();
    if (len <= 0) {
        t = 0;
    } else if (loop_) {
        t = std::fmod(t, len);
    } else {
        t = std::min(t, len);
    }
    position_ = t;
    // The clock restarts with the new position, or the time played so far would be added to it.
    // When not playing, the device hears of the position at the next start().
    if (state_ == State::Playing) {
        startedAt_ = now();
        if (device_) {
            device_->seek(t);
        }
    }
}

std::optional<AudioSource::DevicePlayback> AudioSource::devicePlayback() const {
    if (!device_ || device_->id() == 0) {
        return std::nullopt;
    }
    return DevicePlayback{device_->playing(), device_->seconds(), device_->gain()};
}

void AudioSource::onEnable() {
    if (playOnStart_ && clip_) {
        play();
    }
}

void AudioSource::onDisable() {
    // This also drops the listener's mark, so a source disabled during a pause does not resume
    // with the others.
    stop();
}

void AudioSource::pauseForListener() {
    if (isPlaying()) {
        pause();
        // Set after pause(), which clears it.
        pausedByListener_ = true;
    }
}

void AudioSource::resumeForListener() {
    if (pausedByListener_ && state_ == State::Paused) {
        // Calls start() directly, at the stored position, which setTime() may have moved during
        // the pause.
        start(position_);
    }
    pausedByListener_ = false;
}

double AudioSource::now() const {
    return object().engine().unscaledTime();
}

double AudioSource::length() const {
    return clip_ ? clip_->length() : 0.0;
}

double AudioSource::elapsedPosition() const {
    return position_ + (now() - startedAt_);
}

bool AudioSource::ranOut() const {
    // A playing source without a usable length counts as ended, which also keeps time() from
    // wrapping by a length of 0.
    return state_ == State::Playing && (length() <= 0 || (!loop_ && elapsedPosition() >= length()));
}

void AudioSource::settle() {
    if (ranOut()) {
        state_ = State::Stopped;
        position_ = 0;
    }
}

// Makes the device source on first use, opening the device if needed. One the device refused is
// not tried again, and null tells the caller to go on silently.
detail::DeviceSource* AudioSource::device() {
    // A source released by a closed device is made anew on the one open now.
    if ((!device_ || (device_->id() == 0 && !device_->refused())) && AudioDevice::open()) {
        device_ = std::make_unique<detail::DeviceSource>();
    }
    return device_ && device_->id() != 0 ? device_.get() : nullptr;
}

}  // namespace engine
