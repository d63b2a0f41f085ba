#pragma once
// A sound held in memory: mono samples in [-1, 1] at a sample rate, with a name for the log.
// Clips are immutable and shared between sources.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

namespace detail {
class DeviceBuffer;
}

class AudioClip {
public:
    // Samples outside [-1, 1] are clamped and NaN becomes 0; a sample rate below 1 makes the
    // clip empty (logged), since its length would be meaningless.
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    const std::vector<float>& samples() const { return samples_; }
    std::size_t frames() const { return samples_.size(); }
    // Length in seconds.
    double length() const;

    // The device's copy of the samples, uploaded on first use; 0 without a device.
    unsigned deviceBuffer() const;

private:
    std::string name_;
    int sampleRate_;
    std::vector<float> samples_;
    mutable std::unique_ptr<detail::DeviceBuffer> buffer_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
