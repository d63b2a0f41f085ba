#pragma once
// A sound: mono samples in [-1, 1] at a sample rate, with a name for the log. Clips are immutable
// and shared between sources. The samples are 16-bit PCM, as the device is given them. A clip
// either holds them or makes them when they are needed (a synthesized sound): the device keeps
// its own copy, so such a clip holds nothing, and one that is never played is never made.
#include <cstddef>
#include <cstdint>
#include <functional>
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
    // `frames` samples made by `make` each time they are needed; it must give the same ones
    // every time.
    AudioClip(std::string name, int sampleRate, std::size_t frames, std::function<Pcm()> make);
    // A sample in [-1, 1] as a clip keeps it: clamped, NaN as 0.
    static std::int16_t pcmOf(double sample);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    // The samples, made now for a clip that does not hold them.
    std::vector<std::int16_t> pcm() const;
    // The samples as floats in [-1, 1].
    std::vector<float> samples() const;
    std::size_t frames() const { return frames_; }
    // Length in seconds.
    double length() const;

    // The device's copy of the samples, uploaded on first use; 0 without a device.
    unsigned deviceBuffer() const;
    // Uploads now rather than at the first play: synthesizing a long clip takes milliseconds,
    // more than a frame should wait for a sound. Without a device it does nothing.
    void prepare() const { deviceBuffer(); }

private:
    std::string name_;
    int sampleRate_;
    std::size_t frames_;
    std::vector<std::int16_t> pcm_;
    std::function<Pcm()> make_;
    mutable std::unique_ptr<detail::DeviceBuffer> buffer_;

    bool validRate();
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
