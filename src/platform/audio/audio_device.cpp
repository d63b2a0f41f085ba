/*
 * Opens and closes the one OpenAL device and context of the process and remembers whether opening
 * was tried. The outcome of the first attempt, good or bad, stands until close() clears it. The
 * context pointer is set only after everything needed has succeeded, so it alone tells whether
 * sound can be played.
 */
#include "platform/audio/audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdlib>
#include <string>

#include "platform/audio/audio_listener.h"
#include "platform/audio/device_resources.h"
#include "platform/core/log.h"
#include "platform/core/statics.h"

namespace engine {

namespace {

struct DeviceState {
    bool attempted = false;
    bool closeAtExit = false;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

DeviceState s_state;
// Kept apart from DeviceState because close() clears the attempt but must leave this choice
// standing.
bool s_noDevice = false;

// Tests start each case with the device closed, as at process start.
const StaticReset s_reset([] {
    AudioDevice::close();
    s_noDevice = false;
});

// Undoes a partly finished open: the context goes first, since OpenAL does not close a device that
// still has one. The result is false so that open() can return it directly.
bool fail(ALCdevice* device, ALCcontext* context) {
    if (context) {
        alcDestroyContext(context);
    }
    if (device) {
        alcCloseDevice(device);
    }
    Log::info("audio: no sound device, playing silently");
    return false;
}

}  // namespace

void AudioDevice::useSilentDriver() {
    // The last argument, 0, leaves a value already in the environment as it is.
    setenv("ALSOFT_DRIVERS", "null", 0);
}

void AudioDevice::useNoDevice() {
    // Closing also clears an earlier attempt, so the next open() reaches the test of s_noDevice
    // instead of repeating its old answer.
    close();
    s_noDevice = true;
}

bool AudioDevice::open() {
    if (s_state.attempted) {
        return available();
    }
    // Set before trying, so a failure is remembered too and sources that call open() again cause
    // neither another try nor another log line.
    s_state.attempted = true;
    if (s_noDevice) {
        Log::info("audio: no sound device in a run without a window");
        return false;
    }
    ALCdevice* const device = alcOpenDevice(nullptr);
    if (!device) {
        return fail(nullptr, nullptr);
    }
    ALCcontext* const context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        return fail(device, context);
    }
    // Stored before the listener's volume is applied below, because applyToDevice() does nothing
    // until available() is true.
    s_state.device = device;
    s_state.context = context;
    // close() leaves this flag set, so reopening does not register a second handler.
    if (!s_state.closeAtExit) {
        // Registered after the statics that exist by now, so it runs before they are destroyed.
        s_state.closeAtExit = true;
        std::atexit([] { AudioDevice::close(); });
    }
    // Turns off attenuation by distance. This is state of the context, so it is set again for each
    // one opened.
    alDistanceModel(AL_NONE);
    AudioListener::applyToDevice();
    const char* const name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    Log::info(std::string("audio: playing on ") + (name ? name : "the default device"));
    return true;
}

bool AudioDevice::available() {
    return s_state.context != nullptr;
}

void AudioDevice::close() {
    if (s_state.context) {
        // Buffers and sources are released while their context is still current. After that the
        // context is detached, destroyed, and its device closed, in the order OpenAL requires.
        detail::DeviceResources::get().releaseAll();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s_state.context);
        alcCloseDevice(s_state.device);
    }
    s_state.device = nullptr;
    s_state.context = nullptr;
    // Reset even when no context exists, so that a failed open can be tried again.
    s_state.attempted = false;
}

}  // namespace engine
