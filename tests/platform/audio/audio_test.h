#pragma once
// The audio tests run twice, in two executables: once on OpenAL's null driver (a real device
// that mixes silently) and once with no device at all. The logic must not tell them apart.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
#include "support/engine_test.h"

enum class Backend { NullDriver, NoDevice };

inline void PrintTo(Backend b, std::ostream* out) {
    *out << (b == Backend::NullDriver ? "null" : "none");
}

class AudioTest : public EngineTest, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override {
        engine::AudioDevice::useSilentDriver();
        ASSERT_EQ(engine::AudioDevice::open(), hasDevice());
    }

    bool hasDevice() const { return GetParam() == Backend::NullDriver; }

    // A silent clip: what the samples are does not matter to playback logic.
    static engine::AudioClipPtr clip(double seconds, const std::string& name = "clip") {
        constexpr int kRate = 8000;
        return std::make_shared<const engine::AudioClip>(
            name, kRate, std::vector<float>(static_cast<size_t>(seconds * kRate), 0.0f));
    }

    engine::AudioSource& source(engine::AudioClipPtr c, bool loop = false) {
        engine::AudioSource& s = engine.createObject("source").addComponent<engine::AudioSource>();
        s.setClip(std::move(c));
        s.setLoop(loop);
        return s;
    }

    // The device plays this source at about `seconds` (only where there is a device).
    void expectDeviceAt(const engine::AudioSource& s, double seconds) const {
        const auto playback = s.devicePlayback();
        if (!hasDevice()) {
            EXPECT_FALSE(playback.has_value());
            return;
        }
        ASSERT_TRUE(playback.has_value());
        EXPECT_TRUE(playback->playing);
        EXPECT_NEAR(playback->seconds, seconds, 0.25);
    }
};

struct AudioSourceTest : AudioTest {};
struct AudioListenerTest : AudioTest {};
struct AudioDeviceTest : AudioTest {};
