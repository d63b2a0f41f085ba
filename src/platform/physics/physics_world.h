#pragma once
// The engine's rigid-body world, on Bullet. Install it with
// `engine.setPhysics(std::make_unique<PhysicsWorld>())` before building the scene: RigidBody and
// Collider components join the world installed when they are enabled.
//
// One simulate(step) is one Bullet step of exactly `step` seconds:
// 1. bodies and colliders that changed since the last step are rebuilt;
// 2. colliders without a body and kinematic bodies take their object's world pose; dynamic
//    bodies take the velocity, gravity, constraints, drag, force and torque of their RigidBody
//    (and their object's pose if something else moved the object);
// 3. the step runs, with gravity (0, -9.81, 0); its contact pass finds the exact contacts of
//    the poses of 2;
// 4. dynamic bodies write their pose to their object and their velocities to their RigidBody;
// 5. the object pairs with a trigger between them that touch in the poses of 2 but did not in the
//    previous step's are returned: a contact that a body's own move makes is told one step later.
// Results depend only on the inputs and the order components joined: runs repeat bit for bit.
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/systems.h"

namespace engine {

class Collider;
class Engine;
class PhysicsComponent;
class RigidBody;

class PhysicsWorld : public PhysicsSystem {
public:
    static constexpr float kGravity = -9.81f;  // along y

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world installed in this engine, or null when it has none.
    static PhysicsWorld* of(const Engine& engine);

    const std::vector<std::pair<Object*, Object*>>& simulate(float step) override;
    void shiftOrigin(Vector3 by) override;

    // Membership, kept by the components themselves as they are enabled, disabled and destroyed.
    void join(RigidBody& body);
    void join(Collider& collider);
    void leave(PhysicsComponent& member);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
