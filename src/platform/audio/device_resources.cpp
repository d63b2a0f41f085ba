#include "platform/audio/device_resources.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine::detail {

namespace {

#ifdef __EMSCRIPTEN__
// A playing source's gain is handed over once it has moved this far, as a ratio of amplitudes
// (0.5 dB, about the least change in the loudness of a noise a listener tells apart), and
// glides there: each write costs the browser an audio graph update, about 20 µs.
constexpr float kHeard = 1.0593f;
// clang-format off
// The browser's OpenAL sets a gain at once; the gain node's own automation glides to it in a few
// hundredths of a second instead, in one call as well, so the coarser change never clicks.
EM_JS(void, js_glideGain, (unsigned source, float gain), {
    var context = AL.currentCtx;
    var src = context && context.sources[source];
    if (src) {
        src.gain.gain.setTargetAtTime(gain, context.audioCtx.currentTime, 0.02);
    }
});
// clang-format on
#else
// 0.1 dB as a ratio of amplitudes: below any heard change, set at once.
constexpr float kHeard = 1.0115f;
#endif

// Hands a changed gain of a playing source to the device; silence is set at once.
void changeGain(unsigned source, float gain) {
#ifdef __EMSCRIPTEN__
    if (gain != 0) {
        js_glideGain(source, gain);
        return;
    }
#endif
    alSourcef(source, AL_GAIN, gain);
}

template <class T>
void forget(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

DeviceResources& DeviceResources::get() {
    // Never destroyed: clips held in class-wide fields are destroyed at exit in no fixed order
    // relative to this list, and must still be able to leave it.
    static DeviceResources* const resources = new DeviceResources;
    return *resources;
}

void DeviceResources::releaseAll() {
    for (DeviceSource* s : sources) {
        s->release();
    }
    for (const DeviceSource::Idle& idle : idleSources) {
        alDeleteSources(1, &idle.id);
    }
    idleSources.clear();
    for (DeviceBuffer* b : buffers) {
        b->release();
    }
}

DeviceBuffer::DeviceBuffer(const AudioClip& clip) {
    alGetError();
    alGenBuffers(1, &id_);
    if (alGetError() != AL_NO_ERROR) {
        id_ = 0;
    } else {
        // The device copies the samples: made for the upload, they go with it.
        const std::vector<std::int16_t> pcm = clip.pcm();
        alBufferData(id_, AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip.sampleRate());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &id_);
            id_ = 0;
        }
    }
    if (id_ == 0) {
        refused_ = true;
        Log::error("audio: the device refused clip \"" + clip.name() + "\", it plays silently");
        return;
    }
    DeviceResources::get().buffers.push_back(this);
}

DeviceBuffer::~DeviceBuffer() {
    release();
}

void DeviceBuffer::release() {
    if (id_ == 0) {
        return;
    }
    alDeleteBuffers(1, &id_);
    id_ = 0;
    forget(DeviceResources::get().buffers, this);
}

DeviceSource::DeviceSource() {
    DeviceResources& resources = DeviceResources::get();
    if (!resources.idleSources.empty()) {
        const Idle idle = resources.idleSources.back();
        resources.idleSources.pop_back();
        id_ = idle.id;
        loop_ = idle.loop;
        gain_ = idle.gain;
        resources.sources.push_back(this);
        return;
    }
    alGetError();
    alGenSources(1, &id_);
    if (alGetError() != AL_NO_ERROR) {
        id_ = 0;
        refused_ = true;
        Log::error("audio: no free sound source left, a source plays silently");
        return;
    }
    // Interface sounds and music: heard the same wherever the listener is.
    alSourcei(id_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(id_, AL_POSITION, 0, 0, 0);
    alSourcef(id_, AL_ROLLOFF_FACTOR, 0);
    resources.sources.push_back(this);
}

DeviceSource::~DeviceSource() {
    if (id_ == 0) {
        return;
    }
    // Silent and detached, as a new source is, so that its old buffer can go.
    attach(0);
    DeviceResources& resources = DeviceResources::get();
    resources.idleSources.push_back({id_, loop_, gain_});
    forget(resources.sources, this);
}

void DeviceSource::release() {
    if (id_ == 0) {
        return;
    }
    attach(0);
    alDeleteSources(1, &id_);
    id_ = 0;
    forget(DeviceResources::get().sources, this);
}

// Stops the source unless it is known to be stopped already.
void DeviceSource::halt() {
    if (last_ != Command::Stop) {
        alSourceStop(id_);
        last_ = Command::Stop;
    }
}

void DeviceSource::attach(unsigned buffer) {
    if (id_ == 0 || buffer == buffer_) {
        return;
    }
    halt();
    alSourcei(id_, AL_BUFFER, static_cast<ALint>(buffer));
    buffer_ = buffer;
}

// Playing a stopped source, or a playing one, starts it from its beginning; only a paused one
// or one that starts further in needs stopping first.
void DeviceSource::play(double seconds, bool loop, float gain) {
    if (id_ == 0 || buffer_ == 0) {
        return;
    }
    const bool fromStart = seconds <= 0;
    if (!fromStart || last_ == Command::Pause) {
        alSourceStop(id_);
        last_ = Command::Stop;
    }
    setLoop(loop);
    if (gain != gain_) {
        alSourcef(id_, AL_GAIN, gain);
        gain_ = gain;
    }
    if (!fromStart) {
        // Set on a stopped source, the offset is where the next play begins.
        setOffset(seconds);
    }
    alSourcePlay(id_);
    last_ = Command::Play;
}

void DeviceSource::pause() {
    if (id_ != 0 && last_ == Command::Play) {
        alSourcePause(id_);
        last_ = Command::Pause;
    }
}

void DeviceSource::stop() {
    if (id_ != 0) {
        halt();
    }
}

void DeviceSource::setLoop(bool loop) {
    if (id_ != 0 && loop != loop_) {
        alSourcei(id_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        loop_ = loop;
    }
}

void DeviceSource::setGain(float gain) {
    const bool heard = gain != gain_ &&
                       (gain == 0 || gain_ == 0 || gain > gain_ * kHeard || gain * kHeard < gain_);
    if (id_ != 0 && heard) {
        changeGain(id_, gain);
        gain_ = gain;
    }
}

void DeviceSource::seek(double seconds) {
    if (id_ != 0 && buffer_ != 0) {
        setOffset(seconds);
    }
}

// An offset outside the buffer is refused by OpenAL (the source keeps its own); the browser's
// OpenAL throws instead of refusing, so such an offset is never handed over. It also throws on an
// offset for a source that has played out, which a rewind (to the initial state, where the
// offset means the same: where the next play begins) first puts back at its start.
void DeviceSource::setOffset(double seconds) {
    ALint state = AL_INITIAL;
    alGetSourcei(id_, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) {
        alSourceRewind(id_);
    }
    ALint bytes = 0;
    ALint bits = 0;
    ALint channels = 0;
    ALint frequency = 0;
    alGetBufferi(buffer_, AL_SIZE, &bytes);
    alGetBufferi(buffer_, AL_BITS, &bits);
    alGetBufferi(buffer_, AL_CHANNELS, &channels);
    alGetBufferi(buffer_, AL_FREQUENCY, &frequency);
    const double frameBytes = double(bits) / 8.0 * channels;
    const double length = frameBytes > 0 && frequency > 0 ? bytes / frameBytes / frequency : 0;
    if (seconds >= 0 && seconds < length) {
        alSourcef(id_, AL_SEC_OFFSET, static_cast<ALfloat>(seconds));
    }
}

bool DeviceSource::playing() const {
    if (id_ == 0) {
        return false;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(id_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

float DeviceSource::gain() const {
    ALfloat gain = 0;
    if (id_ != 0) {
        alGetSourcef(id_, AL_GAIN, &gain);
    }
    return gain;
}

double DeviceSource::seconds() const {
    if (id_ == 0) {
        return 0;
    }
    ALfloat offset = 0;
    alGetSourcef(id_, AL_SEC_OFFSET, &offset);
    return offset;
}

}  // namespace engine::detail
