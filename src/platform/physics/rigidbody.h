#pragma once
// A rigid body: gives its object mass, velocity, gravity, drag, constraints, forces and torques.
// The colliders on the same object make up its shape. The body keeps its own copy of its state,
// so values set between physics steps read back at once (filtered by the constraints); the
// world takes them in before each step and writes the results back after it.
#include "platform/core/math.h"
#include "platform/physics/physics_component.h"

namespace engine {

class RigidBody : public PhysicsComponent {
public:
    // Axes of the world frame the body may not move along or turn about. Flags combine with |.
    enum Constraints : unsigned {
        None = 0,
        FreezePositionX = 1u << 0,
        FreezePositionY = 1u << 1,
        FreezePositionZ = 1u << 2,
        FreezeRotationX = 1u << 3,
        FreezeRotationY = 1u << 4,
        FreezeRotationZ = 1u << 5,
        FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
        FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
        FreezeAll = FreezePosition | FreezeRotation,
    };

    float mass() const { return mass_; }
    // Masses that are not positive fall back to a tiny positive one (with a log line).
    void setMass(float mass);

    // Units per second in the world frame.
    Vector3 velocity() const { return velocity_; }
    void setVelocity(Vector3 velocity);
    // Radians per second about the world axes.
    Vector3 angularVelocity() const { return angularVelocity_; }
    void setAngularVelocity(Vector3 velocity);

    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool use) { useGravity_ = use; }

    unsigned constraints() const { return constraints_; }
    // Takes effect at once: the velocity along frozen axes is dropped now.
    void setConstraints(unsigned flags);

    // A kinematic body follows its object's transform and pushes dynamic bodies aside.
    bool isKinematic() const { return kinematic_; }
    void setIsKinematic(bool kinematic) { kinematic_ = kinematic; }

    // Damping: each physics step keeps 1 - drag x step of the velocity (0 keeps all of it).
    float drag() const { return drag_; }
    void setDrag(float drag) { drag_ = drag < 0 ? 0 : drag; }
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag) { angularDrag_ = drag < 0 ? 0 : drag; }

    // Continuous force and torque (world frame): summed and applied over the next physics step
    // the body takes part in, so the velocity changes by force x step / mass; then cleared.
    void addForce(Vector3 force) { force_ += force; }
    void addTorque(Vector3 torque) { torque_ += torque; }

    // Per-axis 1 for free, 0 for frozen.
    Vector3 linearFactor() const;
    Vector3 angularFactor() const;

protected:
    void joinWorld(PhysicsWorld& world) override;

private:
    friend class PhysicsWorld;

    float mass_ = 1;
    Vector3 velocity_{0, 0, 0};
    Vector3 angularVelocity_{0, 0, 0};
    bool useGravity_ = true;
    unsigned constraints_ = None;
    bool kinematic_ = false;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    Vector3 force_{0, 0, 0};
    Vector3 torque_{0, 0, 0};
};

}  // namespace engine
