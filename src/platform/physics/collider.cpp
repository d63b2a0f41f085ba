/*
 * Applies an object's world scale to each collider's settings to give the shape the physics world
 * builds from. Sizes come out non-negative even under a negative scale, while the centre keeps the
 * scale's sign.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world.h"

namespace engine {

namespace {

float largest(Vector3 v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

}  // namespace

void Collider::joinWorld(PhysicsWorld& world) {
    world.join(*this);
}

ColliderShape BoxCollider::shape(Vector3 scale) const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center() * scale;
    s.halfExtents = glm::abs(size_ * scale) * 0.5f;
    return s;
}

ColliderShape SphereCollider::shape(Vector3 scale) const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center() * scale;
    s.radius = std::fabs(radius_) * largest(scale);
    return s;
}

ColliderShape CapsuleCollider::shape(Vector3 scale) const {
    const int axis = static_cast<int>(axis_);
    Vector3 across = glm::abs(scale);
    // Zeroed so that largest() sees only the other two scales: for a Y capsule scaled (1, 3, 2),
    // the radius grows by 2 and the height by 3.
    across[axis] = 0;
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center() * scale;
    s.axis = axis;
    s.radius = std::fabs(radius_) * largest(across);
    // Keeps the distance between the cap centres, height less two radii, from going negative.
    s.height = std::max(std::fabs(height_ * scale[axis]), 2 * s.radius);
    return s;
}

}  // namespace engine
