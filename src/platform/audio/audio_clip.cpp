#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_device.h"
#include "platform/audio/device_resources.h"
#include "platform/core/log.h"

namespace engine {

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), samples_(std::move(samples)) {
    if (sampleRate_ < 1) {
        Log::error("audio: clip \"" + name_ + "\" has no valid sample rate, it stays silent");
        sampleRate_ = 1;
        samples_.clear();
    }
    for (float& s : samples_) {
        s = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
    }
}

AudioClip::~AudioClip() = default;

double AudioClip::length() const {
    return static_cast<double>(samples_.size()) / sampleRate_;
}

unsigned AudioClip::deviceBuffer() const {
    if (samples_.empty() || !AudioDevice::available()) {
        return 0;
    }
    // A buffer released by a closed device is uploaded again to the one open now.
    if (!buffer_ || (buffer_->id() == 0 && !buffer_->refused())) {
        buffer_ = std::make_unique<detail::DeviceBuffer>(*this);
    }
    return buffer_->id();
}

}  // namespace engine
