/*
 * Instantiates the shared audio suites with Backend::NullDriver, so their tests expect a device to
 * open.
 */
#include "audio_test.h"

INSTANTIATE_TEST_SUITE_P(NullDriver, AudioSourceTest, ::testing::Values(Backend::NullDriver));
INSTANTIATE_TEST_SUITE_P(NullDriver, AudioListenerTest, ::testing::Values(Backend::NullDriver));
INSTANTIATE_TEST_SUITE_P(NullDriver, AudioDeviceTest, ::testing::Values(Backend::NullDriver));
