#pragma once
// Device-side objects (OpenAL buffers and sources) owned by clips and sources. The device
// releases them all when it closes, so an owner that outlives the device (a clip in a class-wide
// field at process exit) never touches a dead context.
#include <cstddef>
#include <vector>

namespace engine {

class AudioClip;

namespace detail {

// Samples uploaded into one OpenAL buffer.
class DeviceBuffer {
public:
    // Uploads the clip; id() stays 0 when the device refuses it.
    explicit DeviceBuffer(const AudioClip& clip);
    ~DeviceBuffer();
    DeviceBuffer(const DeviceBuffer&) = delete;
    DeviceBuffer& operator=(const DeviceBuffer&) = delete;

    unsigned id() const { return id_; }
    // The device would not take the samples; asking again would only repeat the failure.
    bool refused() const { return refused_; }
    void release();

private:
    unsigned id_ = 0;
    bool refused_ = false;
};

// One OpenAL source set up for non-positional playback.
class DeviceSource {
public:
    DeviceSource();
    ~DeviceSource();
    DeviceSource(const DeviceSource&) = delete;
    DeviceSource& operator=(const DeviceSource&) = delete;

    unsigned id() const { return id_; }
    // The device had no source left to give; asking again would only repeat the failure.
    bool refused() const { return refused_; }
    void release();

    // Attaches a buffer (0 detaches); the source is stopped first, as OpenAL requires.
    void attach(unsigned buffer);
    void play(double seconds, bool loop, float gain);
    void pause();
    void stop();
    void setLoop(bool loop);
    // A change of less than a tenth of a decibel is not handed to the device (silence always is):
    // a volume that follows the wind changes every frame, and each gain costs the browser's
    // OpenAL an audio graph update.
    void setGain(float gain);
    void seek(double seconds);
    bool playing() const;
    double seconds() const;
    float gain() const;

private:
    unsigned id_ = 0;
    unsigned buffer_ = 0;
    bool refused_ = false;
    float gain_ = 1;  // as the device has it

    void setOffset(double seconds);
};

// What the device releases when it closes: sources first, since a buffer still attached to a
// source cannot be deleted.
struct DeviceResources {
    std::vector<DeviceSource*> sources;
    std::vector<DeviceBuffer*> buffers;

    static DeviceResources& get();
    void releaseAll();
};

}  // namespace detail
}  // namespace engine
