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

// One OpenAL source set up for non-positional playback. It keeps what it last told the device
// (its state, looping, gain) and hands over only what changes: in the browser every call is a
// crossing into JavaScript, and some rebuild part of the audio graph.
class DeviceSource {
public:
    // Takes a source a destroyed DeviceSource gave back, if any, before making one: making one
    // costs the browser's OpenAL new audio nodes, and every run's scene makes its sources anew.
    DeviceSource();
    ~DeviceSource();
    DeviceSource(const DeviceSource&) = delete;
    DeviceSource& operator=(const DeviceSource&) = delete;

    unsigned id() const { return id_; }
    // The device had no source left to give; asking again would only repeat the failure.
    bool refused() const { return refused_; }
    // Deletes the device's source (the device is closing).
    void release();

    // Attaches a buffer (0 detaches); the source is stopped first, as OpenAL requires.
    void attach(unsigned buffer);
    void play(double seconds, bool loop, float gain);
    void pause();
    void stop();
    void setLoop(bool loop);
    // A change too small to be heard (a tenth of a decibel; in the browser, where it glides,
    // half a decibel) is not handed to the device (silence always is): a volume that follows the
    // wind changes every frame, and each gain costs the browser's OpenAL an audio graph update.
    // A source's play() sets its gain exactly.
    void setGain(float gain);
    void seek(double seconds);
    bool playing() const;
    double seconds() const;
    float gain() const;

    // A source between owners, stopped and without a buffer, and its settings as the device has
    // them.
    struct Idle {
        unsigned id;
        bool loop;
        float gain;
    };

private:
    // The last command given: a source told to play may since have stopped at its clip's end,
    // which only the device knows; one told to stop or pause is as it was told.
    enum class Command { Stop, Play, Pause };

    unsigned id_ = 0;
    unsigned buffer_ = 0;
    bool refused_ = false;
    Command last_ = Command::Stop;
    bool loop_ = false;
    float gain_ = 1;

    void halt();
    void setOffset(double seconds);
};

// What the device releases when it closes: sources first (the idle ones too), since a buffer
// still attached to a source cannot be deleted.
struct DeviceResources {
    std::vector<DeviceSource*> sources;
    std::vector<DeviceSource::Idle> idleSources;
    std::vector<DeviceBuffer*> buffers;

    static DeviceResources& get();
    void releaseAll();
};

}  // namespace detail
}  // namespace engine
