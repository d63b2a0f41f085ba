/*
 * Keeps a body's stored velocities in line with its frozen axes. Setters multiply by a factor of 0
 * on frozen axes and 1 on free ones, so values read back already filtered.
 */
#include "platform/physics/rigidbody.h"

#include "platform/core/log.h"
#include "platform/physics/physics_world.h"

namespace engine {

namespace {

constexpr float kSmallestMass = 1e-7f;

Vector3 freeAxes(unsigned constraints, unsigned x, unsigned y, unsigned z) {
    return {constraints & x ? 0.0f : 1.0f, constraints & y ? 0.0f : 1.0f,
            constraints & z ? 0.0f : 1.0f};
}

}  // namespace

void RigidBody::setMass(float mass) {
    // Negated so that NaN, which fails every comparison, takes the fallback too.
    if (!(mass > 0)) {
        Log::error("physics: a rigid body's mass must be positive; using 1e-7");
        mass = kSmallestMass;
    }
    mass_ = mass;
}

void RigidBody::setVelocity(Vector3 velocity) {
    velocity_ = velocity * linearFactor();
}

void RigidBody::setAngularVelocity(Vector3 velocity) {
    angularVelocity_ = velocity * angularFactor();
}

void RigidBody::setConstraints(unsigned flags) {
    // Stored first, since both factors are computed from it. Freezing position Y turns velocity
    // (2, 5, 1) into (2, 0, 1); unfreezing later does not restore the 5.
    constraints_ = flags & FreezeAll;
    velocity_ *= linearFactor();
    angularVelocity_ *= angularFactor();
}

Vector3 RigidBody::linearFactor() const {
    return freeAxes(constraints_, FreezePositionX, FreezePositionY, FreezePositionZ);
}

Vector3 RigidBody::angularFactor() const {
    return freeAxes(constraints_, FreezeRotationX, FreezeRotationY, FreezeRotationZ);
}

void RigidBody::joinWorld(PhysicsWorld& world) {
    world.join(*this);
}

}  // namespace engine
