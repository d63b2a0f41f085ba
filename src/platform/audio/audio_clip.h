#pragma once
// A sound held in memory: mono samples in [-1, 1] at a sample rate, with a name for the log.
// Clips are immutable and shared between sources. The samples are kept as the 16-bit PCM the
// device is given, half the memory of floats for the same sound.
#include <cstddef>
#include <cstdint>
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
    // Samples made as the clip keeps them (pcmOf), so no float copy is needed on the way.
    struct Pcm {
        std::vector<std::int16_t> samples;
    };
    AudioClip(std::string name, int sampleRate, Pcm pcm);
    // A sample in [-1, 1] as a clip keeps it: clamped, NaN as 0.
    static std::int16_t pcmOf(double sample);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    const std::vector<std::int16_t>& pcm() const { return pcm_; }
    // The samples as floats in [-1, 1].
    std::vector<float> samples() const;
    std::size_t frames() const { return pcm_.size(); }
    // Length in seconds.
    double length() const;

    // The device's copy of the samples, uploaded on first use; 0 without a device.
    unsigned deviceBuffer() const;

private:
    std::string name_;
    int sampleRate_;
    std::vector<std::int16_t> pcm_;
    mutable std::unique_ptr<detail::DeviceBuffer> buffer_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
