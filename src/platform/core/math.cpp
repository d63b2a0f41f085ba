#include "platform/core/math.h"

#include <cmath>

namespace engine {

namespace {

constexpr float kDegrees = 57.29577951308232f;

float wrapDegrees(float a) {
    float r = std::fmod(a, 360.0f);
    if (r < 0) {
        r += 360.0f;
    }
    // A full turn that rounding left a hair short of 360 is reported as 0.
    return r >= 359.9999f ? 0.0f : r;
}

}  // namespace

Quaternion quaternionFromEuler(Vector3 degrees) {
    const Vector3 r = degrees / kDegrees;
    const Quaternion qx = glm::angleAxis(r.x, Vector3(1, 0, 0));
    const Quaternion qy = glm::angleAxis(r.y, Vector3(0, 1, 0));
    const Quaternion qz = glm::angleAxis(r.z, Vector3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

Vector3 eulerFromQuaternion(Quaternion q) {
    q = glm::normalize(q);
    // Decomposition of R = Ry * Rx * Rz.
    const float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    float x;
    float y;
    float z;
    if (std::fabs(sinX) >= 0.999999f) {
        // Gimbal lock: fold the z rotation into y.
        x = std::copysign(1.5707963f, sinX);
        y = 2.0f * std::atan2(q.y, q.w);
        z = 0.0f;
    } else {
        x = std::asin(sinX);
        y = std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        z = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    }
    return {wrapDegrees(x * kDegrees), wrapDegrees(y * kDegrees), wrapDegrees(z * kDegrees)};
}

}  // namespace engine
