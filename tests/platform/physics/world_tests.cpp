// The world as a whole: who takes part, changes of membership, the world going away, and
// repeatable results.
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "physics_fixture.h"
#include "platform/core/log.h"
#include "platform/core/object.h"

using namespace engine;

namespace {

// Each test builds a small scene through the fixture, lets whole physics steps of 0.02 s pass and
// then judges the world from outside: by where objects ended up, by what a body's world() returns
// and by the log. Changes are made between steps, and further steps run before their effect on
// motion is checked. Expected resting heights are the floor's top plus the ball's radius. The
// determinism test at the end uses engines of its own instead of the fixture's and compares two
// recorded runs.
TEST_F(PhysicsTest, TheWorldIsFoundThroughTheEngine) {
    EXPECT_NE(PhysicsWorld::of(engine), nullptr);
    RigidBody& body = floatingBody();
    EXPECT_EQ(body.world(), PhysicsWorld::of(engine));
}

TEST_F(PhysicsTest, ABodyOnAnInactiveObjectOrDisabledTakesNoPart) {
    RigidBody& asleep = floatingBody({0, 10, 0});
    // floatingBody() turns gravity off; without turning it on again, both bodies would stay in
    // place even if they took part.
    asleep.setUseGravity(true);
    asleep.object().setActive(false);
    RigidBody& off = floatingBody({10, 10, 0});
    off.setUseGravity(true);
    off.setEnabled(false);

    steps(10);
    EXPECT_EQ(asleep.object().position(), Vector3(0, 10, 0));
    EXPECT_EQ(off.object().position(), Vector3(10, 10, 0));
    EXPECT_EQ(asleep.world(), nullptr);

    asleep.object().setActive(true);
    off.setEnabled(true);
    // A single step must already show movement, so gravity has to change the position in the very
    // step in which the bodies come back.
    steps(1);
    EXPECT_LT(asleep.object().position().y, 10);
    EXPECT_LT(off.object().position().y, 10);
}

TEST_F(PhysicsTest, AnInactiveFloorLetsABodyFallThrough) {
    Object& floor = make("floor", {0, 0, 0});
    floor.addComponent<BoxCollider>().setSize({10, 1, 10});
    floor.setActive(false);
    Object& crate = make("crate", {0, 3, 0});
    crate.addComponent<RigidBody>();
    crate.addComponent<BoxCollider>();
    steps(60);
    // A floor that still counted would hold the crate above its top at y = 0.5, so a height below
    // -1 can only be reached through it.
    EXPECT_LT(crate.position().y, -1);
}

TEST_F(PhysicsTest, AColliderAddedLaterBecomesPartOfTheBody) {
    make("floor", {0, 0, 0}).addComponent<BoxCollider>().setSize({10, 1, 10});
    Object& crate = make("crate", {0, 3, 0});
    crate.addComponent<RigidBody>();
    // The body falls for 0.1 s with no shape at all, so the sphere has to join a body that is
    // already simulated and moving.
    steps(5);
    crate.addComponent<SphereCollider>();
    steps(150);
    // The floor's top is at 0.5 and the sphere's radius is 0.5, so the centre rests at 1.0.
    EXPECT_NEAR(crate.position().y, 1.0f, 0.05f);
}

TEST_F(PhysicsTest, TheObjectsScaleScalesItsColliders) {
    make("floor", {0, 0, 0}).addComponent<BoxCollider>().setSize({10, 1, 10});
    Object& ball = make("ball", {0, 5, 0});
    ball.setLocalScale({2, 2, 2});
    ball.addComponent<RigidBody>();
    ball.addComponent<SphereCollider>();
    steps(150);
    // Scale 2 turns the radius of 0.5 into 1; on a top at 0.5 the centre rests at 1.5.
    EXPECT_NEAR(ball.position().y, 1.5f, 0.05f);
}

TEST_F(PhysicsTest, ACollidersShapeFollowsChangesMadeAfterItJoined) {
    // A ball of radius 0.5 dropped on a floor whose top is at 0.5; the change comes while it falls.
    struct Case {
        const char* name;
        // The objects come in as arguments because they are built anew for each case, after this
        // table has been filled.
        std::function<void(Object& ball, Object& floor, Object& stand, Object& tall)> change;
        float restingHeight;  // of the ball's centre; NaN: it falls through
    };
    const Case cases[] = {
        {"nothing", [](Object&, Object&, Object&, Object&) {}, 1.0f},
        {"the ball's radius",
         [](Object& ball, Object&, Object&, Object&) {
             ball.getComponent<SphereCollider>()->setRadius(1);
         },
         1.5f},
        {"the ball's scale",
         [](Object& ball, Object&, Object&, Object&) {
             ball.setLocalScale({2, 2, 2});
         },
         1.5f},
        {"the floor's size",
         [](Object&, Object& floor, Object&, Object&) {
             // A height of 3 centred on y = 0 puts the top at 1.5, and the ball's radius of 0.5
             // brings its centre to 2.0. Tripling a parent's vertical scale gives the same
             // numbers.
             floor.getComponent<BoxCollider>()->setSize({10, 3, 10});
         },
         2.0f},
        {"the scale of the object the floor stands on",
         [](Object&, Object&, Object& stand, Object&) {
             stand.setLocalScale({1, 3, 1});
         },
         2.0f},
        {"the floor put under a taller object",
         [](Object&, Object& floor, Object&, Object& tall) { floor.setParent(&tall); }, 2.0f},
        {"the floor made a trigger",
         [](Object&, Object& floor, Object&, Object&) {
             floor.getComponent<BoxCollider>()->setIsTrigger(true);
         },
         NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object& stand = make("stand", {0, 0, 0});
        Object& tall = make("tall", {0, 0, 0});
        // Moving the floor under this object is expected to make it three times as high, which
        // holds only if the floor keeps its local scale when its parent changes.
        tall.setLocalScale({1, 3, 1});
        Object& floor = make("floor", {0, 0, 0}, &stand);
        floor.addComponent<BoxCollider>().setSize({10, 1, 10});
        Object& ball = make("ball", {0, 5, 0});
        ball.addComponent<RigidBody>();
        ball.addComponent<SphereCollider>();
        // These steps let the colliders join with their old shapes; a change made earlier would
        // only test how a shape is first built.
        steps(5);

        c.change(ball, floor, stand, tall);
        steps(150);

        // NaN is near no number, so falling through needs a check of its own.
        if (std::isnan(c.restingHeight)) {
            EXPECT_LT(ball.position().y, -10);
        } else {
            EXPECT_NEAR(ball.position().y, c.restingHeight, 0.05f);
        }
        // The floor is not listed because it is a child of stand, or of tall in the reparenting
        // case, and is expected to go with its parent.
        for (Object* o : {&stand, &tall, &ball}) {
            o->destroy();
        }
        steps(1);
    }
}

TEST_F(PhysicsTest, ASecondBodyOnOneObjectIsRefusedWithALogLine) {
    Object& o = make("twice", {0, 10, 0});
    RigidBody& first = o.addComponent<RigidBody>();
    RigidBody& second = o.addComponent<RigidBody>();
    EXPECT_NE(first.world(), nullptr);
    EXPECT_EQ(second.world(), nullptr);
    EXPECT_TRUE(Log::contains("physics: twice has a second rigid body; it takes no part"));
    // The refused body must not disturb the first one, which still falls with gravity at its
    // default.
    steps(2);
    EXPECT_LT(o.position().y, 10);
}

TEST_F(PhysicsTest, DestroyingObjectsAndRemovingTheWorldLeaveNothingBehind) {
    Object& floor = make("floor", {0, 0, 0});
    floor.addComponent<BoxCollider>();
    Object& crate = make("crate", {0, 3, 0});
    RigidBody& body = crate.addComponent<RigidBody>();
    crate.addComponent<SphereCollider>().setIsTrigger(true);
    steps(5);
    floor.destroy();
    steps(5);

    // The world goes while the crate and its body still exist, so the body must let go of it and
    // return null from world().
    engine.setPhysics(nullptr);
    EXPECT_EQ(body.world(), nullptr);
    const Vector3 where = crate.position();
    steps(5);
    EXPECT_EQ(crate.position(), where);
    // Here a body and a collider are destroyed with no world left to leave.
    crate.destroy();
    steps(1);
}

// One scene of bodies thrown, spun and piled on a floor; every pose and velocity of every step.
std::vector<float> throwAndPile() {
    Engine engine;
    engine.setPhysics(std::make_unique<PhysicsWorld>());
    Object& floor = engine.createObject("floor");
    floor.addComponent<BoxCollider>().setSize({20, 1, 20});
    std::vector<RigidBody*> bodies;
    // For i = 4 this gives a sphere at (0.3, 5.9, 0.8) with mass 3; each of the three shapes
    // occurs twice.
    for (int i = 0; i < 6; ++i) {
        Object& o = engine.createObject("body");
        o.setPosition({0.3f * float(i % 3), 1.5f + 1.1f * float(i), 0.2f * float(i)});
        o.setEulerAngles({10.0f * float(i), 20.0f * float(i), 0});
        RigidBody& body = o.addComponent<RigidBody>();
        body.setMass(1 + 0.5f * float(i));
        switch (i % 3) {
            case 0:
                o.addComponent<BoxCollider>();
                break;
            case 1:
                o.addComponent<SphereCollider>();
                break;
            default:
                o.addComponent<CapsuleCollider>().setAxis(CapsuleCollider::Axis::Z);
                break;
        }
        body.setVelocity({float(i % 2) - 0.5f, 0, 1});
        body.addTorque({0, 5.0f * float(i), 3});
        bodies.push_back(&body);
    }
    std::vector<float> trace;
    for (int frame = 0; frame < 200; ++frame) {
        if (frame == 50) {
            // A push in the middle of the run makes forces applied between frames part of the
            // comparison.
            bodies[2]->addForce({400, 300, 0});
        }
        engine.runFrame(FrameInput{}, 0.02);
        for (const RigidBody* body : bodies) {
            const Object& o = body->object();
            const Vector3 p = o.position();
            const Quaternion q = o.rotation();
            const Vector3 v = body->velocity();
            const Vector3 w = body->angularVelocity();
            // Thirteen floats per body make 78 per frame and 15600 for the 200 frames; the index
            // arithmetic in the determinism test relies on this layout.
            trace.insert(trace.end(),
                         {p.x, p.y, p.z, q.w, q.x, q.y, q.z, v.x, v.y, v.z, w.x, w.y, w.z});
        }
    }
    return trace;
}

TEST(PhysicsDeterminism, TwoIdenticalRunsGiveBitIdenticalResults) {
    const std::vector<float> first = throwAndPile();
    const std::vector<float> second = throwAndPile();
    ASSERT_EQ(first.size(), second.size());
    // Comparing bytes is stricter than comparing floats: 0 and -0 count as different. The sizes
    // are asserted first because memcmp reads the first run's length from both.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    // Something did happen: the bodies moved and came to differ from one another.
    EXPECT_NE(first[1], first[first.size() - 13 * 6 + 1]);
}

}  // namespace
