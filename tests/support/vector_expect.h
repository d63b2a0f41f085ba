#pragma once
// Checks that two vectors agree within a small tolerance, axis by axis.
#include <gtest/gtest.h>

#include "platform/core/math.h"

namespace testing_support {

inline void expectNear(engine::Vector3 a, engine::Vector3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace testing_support
