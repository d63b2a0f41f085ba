#pragma once
// Vector and rotation types shared by the engine and the game.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

// A rectangle in GUI convention: top-left corner, y grows downwards.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    bool contains(Vector2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool operator==(const Rect&) const = default;
};

// Rotation from Euler angles in degrees, applied z, then x, then y (the usual game-engine order).
Quaternion quaternionFromEuler(Vector3 degrees);
// Euler angles in degrees of a rotation, each reported in [0, 360).
Vector3 eulerFromQuaternion(Quaternion q);
// Identity rotation.
inline Quaternion identityRotation() {
    return Quaternion(1, 0, 0, 0);
}

}  // namespace engine
