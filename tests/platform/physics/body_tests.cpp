// Rigid-body dynamics: velocities against constraints, gravity, continuous force and torque,
// drag, and plain collisions.
#include <cmath>

#include "physics_fixture.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

using namespace engine;

namespace {

constexpr float kTolerance = 1e-4f;

// Sets its body's velocity at every physics tick, as a walking controller does.
class Driver : public Component {
public:
    explicit Driver(Vector3 velocity) : velocity_(velocity) {}
    void onPhysics() override { object().getComponent<RigidBody>()->setVelocity(velocity_); }

private:
    Vector3 velocity_;
};

void expectNear(Vector3 actual, Vector3 expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Angle in radians that a rotation turns the x axis about y (positive turns x towards -z).
float turnAboutY(const Object& o) {
    // A turn by t takes x to (cos t, 0, -sin t), so atan2 of -z and x gives t back. The result
    // lies between -pi and pi, so a larger turn would wrap.
    const Vector3 x = o.rotation() * Vector3(1, 0, 0);
    return std::atan2(-x.z, x.x);
}

TEST_F(PhysicsTest, VelocityMovesABodyOnlyAlongItsFreeAxes) {
    struct Case {
        const char* name;
        unsigned constraints;
        Vector3 free;
    };
    const Case cases[] = {
        {"none", RigidBody::None, {1, 1, 1}},
        {"forward only", RigidBody::FreezePositionX | RigidBody::FreezePositionY, {0, 0, 1}},
        {"no forward", RigidBody::FreezePositionZ, {1, 1, 0}},
        {"rotation frozen", RigidBody::FreezeRotation, {1, 1, 1}},
        {"all frozen", RigidBody::FreezeAll, {0, 0, 0}},
    };
    const Vector3 velocity(1, -2, 3);
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3 start(x += 10, 10, 0);
        RigidBody& body = floatingBody(start);
        body.setConstraints(c.constraints);
        body.setVelocity(velocity);
        // Checked with no tolerance and before a step: setVelocity itself drops the frozen axes
        // and does not leave that to the simulation.
        expectNear(body.velocity(), velocity * c.free, 0);
        // From here the full velocity is set again at each tick, so the frozen axes have to be
        // dropped every time. With a step of 0.02 s the unconstrained body travels (0.2, -0.4,
        // 0.6) in ten steps.
        body.object().addComponent<Driver>(velocity);

        steps(10);

        expectNear(body.object().position(), start + velocity * c.free * (10 * kStep));
        expectNear(body.velocity(), velocity * c.free);
        // Deactivating the object disables its components, so this body takes no part in the steps
        // of later cases.
        body.object().setActive(false);
    }
}

TEST_F(PhysicsTest, FreezingAnAxisDropsItsVelocityAtOnce) {
    RigidBody& body = floatingBody();
    body.setVelocity({1, 2, 3});
    body.setAngularVelocity({4, 5, 6});

    body.setConstraints(RigidBody::FreezePositionY | RigidBody::FreezeRotationX);

    // No step has run, so setConstraints itself has to clear the velocity set earlier; the axes
    // left free keep theirs.
    expectNear(body.velocity(), {1, 0, 3}, 0);
    expectNear(body.angularVelocity(), {0, 5, 6}, 0);
    EXPECT_EQ(body.constraints(), RigidBody::FreezePositionY | RigidBody::FreezeRotationX);
}

TEST_F(PhysicsTest, WithoutGravityABodyKeepsItsHeight) {
    RigidBody& body = floatingBody({0, 10, 0});
    steps(50);
    EXPECT_EQ(body.object().position(), Vector3(0, 10, 0));
    EXPECT_EQ(body.velocity(), Vector3(0, 0, 0));
}

TEST_F(PhysicsTest, GravityTurnedOnActsFromTheNextStep) {
    RigidBody& body = floatingBody({0, 10, 0});
    steps(5);
    body.setUseGravity(true);

    steps(1);
    EXPECT_NEAR(body.velocity().y, PhysicsWorld::kGravity * kStep, kTolerance);
    // The velocity changes before the position does, so the sum for the height is 55 and not the
    // 50 that g t^2 / 2 would give.
    steps(9);
    EXPECT_NEAR(body.velocity().y, PhysicsWorld::kGravity * kStep * 10, kTolerance);
    // Each step moves by the velocity at its end: g step^2 (1 + 2 + ... + 10).
    EXPECT_NEAR(body.object().position().y, 10 + PhysicsWorld::kGravity * kStep * kStep * 55,
                kTolerance);
}

TEST_F(PhysicsTest, ContinuousForceActsOverOneStepOnly) {
    struct Case {
        const char* name;
        float mass;
        bool gravity;
        unsigned constraintsAfter;
        int halves;  // the force is added in this many equal parts
    };
    const Case cases[] = {
        {"mass 1", 1, false, RigidBody::None, 1},
        {"mass 2.5", 2.5f, false, RigidBody::None, 1},
        {"mass 70 with gravity", 70, true, RigidBody::None, 1},
        {"added in two parts", 2, true, RigidBody::None, 2},
        {"sideways frozen", 1, false, RigidBody::FreezePositionX, 1},
    };
    const Vector3 force(130, 130, 0);
    // The speed gained in one step, not the acceleration.
    const float g = PhysicsWorld::kGravity * kStep;
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigidBody& body = floatingBody({x += 10, 10, 0});
        body.setMass(c.mass);
        body.setConstraints(RigidBody::FreezeAll);
        steps(2);

        // As the fall does it: gravity and freedom first, then the push.
        body.setUseGravity(c.gravity);
        body.setConstraints(c.constraintsAfter);
        // Forces added before a step add up: two halves of 65 give the same kick as one push of
        // 130.
        for (int i = 0; i < c.halves; ++i) {
            body.addForce(force / float(c.halves));
        }
        steps(1);

        const Vector3 free = body.linearFactor();
        // Force times step over mass: 130 x 0.02 / 1 = 2.6 units/s on each axis at mass 1, and 1.3
        // at mass 2. The factor is 0 on a frozen axis, so the sideways part vanishes there.
        const Vector3 kick = force * kStep / c.mass * free;
        const float fall = c.gravity ? g : 0;
        expectNear(body.velocity(), kick + Vector3(0, fall, 0));
        steps(4);
        // The kick is the same after four more steps, so the force did not act again, while
        // gravity has acted five times.
        expectNear(body.velocity(), kick + Vector3(0, 5 * fall, 0));
        body.object().setActive(false);
    }
}

TEST_F(PhysicsTest, ContinuousTorqueSpinsAboutTheVerticalAxisForOneStep) {
    struct Case {
        const char* name;
        float torque;
        float mass;
        unsigned constraints;
        float spin;  // rad/s: a body without colliders has the inertia 0.1 x mass
    };
    const Case cases[] = {
        {"to the right", 20, 1, RigidBody::None, 4},
        {"to the left", -20, 1, RigidBody::None, -4},
        {"heavier", 20, 2, RigidBody::None, 2},
        {"turning held", 20, 1, RigidBody::FreezeRotationY, 0},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigidBody& body = floatingBody({x += 10, 10, 0});
        body.setMass(c.mass);
        body.setConstraints(c.constraints);
        // 20 x 0.02 / (0.1 x 1) = 4 rad/s; twice the mass doubles the inertia and halves the spin.
        body.addTorque({0, c.torque, 0});
        steps(1);
        expectNear(body.angularVelocity(), {0, c.spin, 0});
        steps(4);
        expectNear(body.angularVelocity(), {0, c.spin, 0});
        // The first step already turns the body by its new spin, so all five count: 4 x 5 x 0.02 =
        // 0.4 rad.
        EXPECT_NEAR(turnAboutY(body.object()), c.spin * 5 * kStep, kTolerance);
        body.object().setActive(false);
    }
}

TEST_F(PhysicsTest, TorqueOnABodyWithACapsuleTurnsItOnlyAboutY) {
    RigidBody& body = floatingBody();
    body.object().addComponent<CapsuleCollider>();
    body.addTorque({0, 20, 0});
    steps(10);
    // No tolerance about x and z, where the slightest spin would tip the capsule over in time. The
    // speed about y depends on the capsule's inertia, so only its sign is checked.
    EXPECT_EQ(body.angularVelocity().x, 0);
    EXPECT_EQ(body.angularVelocity().z, 0);
    EXPECT_GT(body.angularVelocity().y, 0);
    EXPECT_GT(turnAboutY(body.object()), 0);
    expectNear(body.object().rotation() * Vector3(0, 1, 0), {0, 1, 0});
}

TEST_F(PhysicsTest, DragKeepsOneMinusDragTimesStepOfTheVelocityPerStep) {
    const float drags[] = {0, 1, 5};
    float x = 0;
    for (const float drag : drags) {
        SCOPED_TRACE(drag);
        RigidBody& body = floatingBody({x += 10, 10, 0});
        body.setDrag(drag);
        body.setVelocity({0, 0, 10});
        steps(1);
        // Drag 5 leaves 10 x (1 - 5 x 0.02) = 9; an exponential decay would leave about 9.05,
        // outside the tolerance.
        EXPECT_NEAR(body.velocity().z, 10 * (1 - drag * kStep), 1e-3f);
        body.object().setActive(false);
    }
}

TEST_F(PhysicsTest, ADragChangedOnAMovingBodyHoldsFromTheNextStep) {
    RigidBody& body = floatingBody();
    const float drags[] = {0, 5, 1, 1, 0};
    for (const float drag : drags) {
        SCOPED_TRACE(drag);
        body.setDrag(drag);
        // Set anew each round so that the losses do not pile up. The body stays the same, so each
        // drag has to replace the one before, the return to 0 included.
        body.setVelocity({0, 0, 10});
        steps(1);
        EXPECT_NEAR(body.velocity().z, 10 * (1 - drag * kStep), 1e-3f);
    }
}

TEST_F(PhysicsTest, AMassThatIsNotPositiveFallsBackToATinyOneWithALogLine) {
    RigidBody& body = floatingBody();
    body.setMass(0);
    EXPECT_GT(body.mass(), 0);
    EXPECT_TRUE(Log::contains("physics: a rigid body's mass must be positive; using 1e-7"));
    // With the fallback mass of 1e-7 this force gives an acceleration of 1, where a mass of 0
    // would mean a division by zero.
    body.addForce({0, 1e-7f, 0});
    steps(1);
    EXPECT_TRUE(std::isfinite(body.velocity().y));
}

TEST_F(PhysicsTest, ABodyFallsOntoAStaticFloorAndRestsThere) {
    make("floor", {0, 0, 0}).addComponent<BoxCollider>().setSize({10, 1, 10});
    Object& crate = make("crate", {0, 3, 0});
    crate.addComponent<RigidBody>();
    crate.addComponent<BoxCollider>();
    steps(150);
    // Floor top at 0.5, the crate's half height 0.5.
    EXPECT_NEAR(crate.position().y, 1.0f, 0.05f);
    EXPECT_NEAR(crate.getComponent<RigidBody>()->velocity().y, 0, 0.05f);
}

TEST_F(PhysicsTest, AKinematicBodyFollowsItsTransformAndPushesADynamicOne) {
    Object& pusher = make("pusher", {-2, 10, 0});
    RigidBody& kinematic = pusher.addComponent<RigidBody>();
    kinematic.setIsKinematic(true);
    pusher.addComponent<BoxCollider>();
    RigidBody& crate = floatingBody({0, 10, 0});
    crate.object().addComponent<BoxCollider>();

    for (int i = 0; i < 50; ++i) {
        // Moved before each step, 50 x 0.05 = 2.5 units in all, from -2 to 0.5.
        pusher.translate({0.05f, 0, 0});
        steps(1);
    }

    EXPECT_NEAR(pusher.position().x, 0.5f, 1e-4f);
    EXPECT_NEAR(pusher.position().y, 10, 0);
    // The pusher's leading face ends at 1.0, so a unit crate pushed ahead of it has its centre
    // near 1.5 or beyond.
    EXPECT_GT(crate.object().position().x, 1.0f);
    EXPECT_GT(crate.velocity().x, 0);
}

TEST_F(PhysicsTest, MovingABodysObjectDirectlyMovesTheBody) {
    RigidBody& body = floatingBody({0, 10, 0});
    body.setVelocity({0, 0, 1});
    steps(5);
    body.object().setPosition({5, 5, 5});
    steps(1);
    // The move discards the travel of the five steps but keeps the velocity, so one step from z =
    // 5 ends at 5.02.
    expectNear(body.object().position(), {5, 5, 5 + kStep});
}

}  // namespace
