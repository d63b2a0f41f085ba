#include <cstdlib>

#include "audio_test.h"

namespace {

// No OpenAL driver by this name exists, so opening the device fails as on a machine without a
// sound card. Set before any test runs, as OpenAL reads it once.
const bool s_noDriver = setenv("ALSOFT_DRIVERS", "no-such-driver", 1) == 0;

}  // namespace

INSTANTIATE_TEST_SUITE_P(NoDevice, AudioSourceTest, ::testing::Values(Backend::NoDevice));
INSTANTIATE_TEST_SUITE_P(NoDevice, AudioListenerTest, ::testing::Values(Backend::NoDevice));
INSTANTIATE_TEST_SUITE_P(NoDevice, AudioDeviceTest, ::testing::Values(Backend::NoDevice));
