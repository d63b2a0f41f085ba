/*
 * Keeps a sound as 16-bit samples, or as a function that makes them, and hands them to the device
 * on demand. Each constructor settles the frame count and checks the rate; playback length and
 * upload size both follow from that count.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_device.h"
#include "platform/audio/device_resources.h"
#include "platform/core/log.h"

namespace engine {

namespace {

constexpr float kFullScale = 32767.0f;

}  // namespace

// Delegates with zeroed samples of the right size, then fills them in. A bad rate has emptied pcm_
// by then, and writing into it would run past its end.
AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : AudioClip(std::move(name), sampleRate, Pcm{std::vector<std::int16_t>(samples.size())}) {
    if (!pcm_.empty()) {
        std::transform(samples.begin(), samples.end(), pcm_.begin(), pcmOf);
    }
}

AudioClip::AudioClip(std::string name, int sampleRate, Pcm pcm)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      frames_(pcm.samples.size()),
      pcm_(std::move(pcm.samples)) {
    if (!validRate()) {
        pcm_.clear();
    }
}

AudioClip::AudioClip(std::string name, int sampleRate, std::size_t frames,
                     std::function<Pcm()> make)
    : name_(std::move(name)), sampleRate_(sampleRate), frames_(frames), make_(std::move(make)) {
    if (!validRate()) {
        make_ = nullptr;
    }
}

bool AudioClip::validRate() {
    if (sampleRate_ >= 1) {
        return true;
    }
    Log::error("audio: clip \"" + name_ + "\" has no valid sample rate, it stays silent");
    sampleRate_ = 1;
    frames_ = 0;
    return false;
}

// NaN is caught first because clamp would let it through to lround. 0.5 gives 16383.5, rounded to
// 16384; -1 gives -32767.
std::int16_t AudioClip::pcmOf(double sample) {
    const double clamped = std::isnan(sample) ? 0.0 : std::clamp(sample, -1.0, 1.0);
    return static_cast<std::int16_t>(std::lround(clamped * kFullScale));
}

std::vector<std::int16_t> AudioClip::pcm() const {
    if (!make_) {
        return pcm_;
    }
    // Resizing cuts surplus samples or pads with zeros, which are silence.
    std::vector<std::int16_t> made = make_().samples;
    // The length the sources have timed their playback by, whatever the maker gave.
    made.resize(frames_);
    return made;
}

std::vector<float> AudioClip::samples() const {
    const std::vector<std::int16_t> pcm = this->pcm();
    std::vector<float> samples(pcm.size());
    std::transform(pcm.begin(), pcm.end(), samples.begin(),
                   [](std::int16_t s) { return static_cast<float>(s) / kFullScale; });
    return samples;
}

// Defined here because the header only declares DeviceBuffer, and unique_ptr needs the full type
// to delete it.
AudioClip::~AudioClip() = default;

double AudioClip::length() const {
    return static_cast<double>(frames_) / sampleRate_;
}

// A refused buffer is kept, so later calls return its 0 without another upload.
unsigned AudioClip::deviceBuffer() const {
    if (frames_ == 0 || !AudioDevice::available()) {
        return 0;
    }
    // A buffer released by a closed device is uploaded again to the one open now.
    if (!buffer_ || (buffer_->id() == 0 && !buffer_->refused())) {
        buffer_ = std::make_unique<detail::DeviceBuffer>(*this);
    }
    return buffer_->id();
}

}  // namespace engine
