// Trigger contacts: exact shapes rather than bounding boxes, one report per contact start, and
// triggers on objects moved by their transform, by a kinematic body, by a dynamic body or by
// an animated child joint.
#include <algorithm>
#include <cmath>

#include "physics_fixture.h"
#include "platform/core/object.h"

using namespace engine;

namespace {

// Moves colliders past one another a physics step at a time, then checks which object names the
// objects involved have logged. In most tests, character and vulture build the pair, both with a
// TriggerLog; fly places an object through its transform and steps the world after each placement,
// and touched reads the log back. Logs only grow, so an expected count is the total since the
// object was made. Box and the two bounds helpers do their own arithmetic outside the engine, and
// serve the first test to tell an overlap of boxes from a contact of shapes.
struct Box {
    Vector3 min;
    Vector3 max;
    bool overlaps(const Box& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }
};

// The height includes both round caps, so the cap centres lie height / 2 - radius from the middle:
// 1.7 for height 4 and radius 0.3. A rotation can make parts of half negative, hence the min and
// max over both ends before the radius is added.
Box capsuleBounds(Vector3 center, Quaternion rotation, float radius, float height) {
    const Vector3 half = rotation * Vector3(0, height / 2 - radius, 0);
    const Vector3 r(radius);
    return {glm::min(center - half, center + half) - r, glm::max(center - half, center + half) + r};
}

Box sphereBounds(Vector3 center, float radius) {
    return {center - Vector3(radius), center + Vector3(radius)};
}

class TriggerTest : public PhysicsTest {
protected:
    // The character: a body held still, with a thin upright capsule.
    Object& character(float radius, Quaternion rotation = identityRotation()) {
        Object& o = make("character", {0, 0, 0});
        o.setRotation(rotation);
        RigidBody& body = o.addComponent<RigidBody>();
        body.setUseGravity(false);
        // Without gravity and with every axis frozen the body stays at the origin, though it is
        // not kinematic, so the distances in the tests hold for the whole flight.
        body.setConstraints(RigidBody::FreezeAll);
        CapsuleCollider& capsule = o.addComponent<CapsuleCollider>();
        capsule.setRadius(radius);
        capsule.setHeight(4);
        o.addComponent<TriggerLog>();
        return o;
    }

    // The vulture: a trigger sphere without a body, moved by its transform.
    Object& vulture(float radius, Vector3 position) {
        Object& o = make("vulture", position);
        SphereCollider& sphere = o.addComponent<SphereCollider>();
        sphere.setRadius(radius);
        sphere.setIsTrigger(true);
        o.addComponent<TriggerLog>();
        return o;
    }

    // Flies the object from z = from to z = to in steps of 0.1 per physics step.
    void fly(Object& o, float from, float to) {
        const float dz = from < to ? 0.1f : -0.1f;
        // Rounding matters, as 0.1f is not exactly a tenth and a quotient just under 60 would be
        // cut to 59. From 3 to -3 this gives n = 60, and the inclusive loop makes 61 placements,
        // both ends among them.
        const int n = static_cast<int>(std::lround(std::fabs(to - from) / 0.1f));
        for (int i = 0; i <= n; ++i) {
            Vector3 p = o.position();
            // Computed from the start each time, so rounding errors do not pile up along the
            // flight; x and y stay as the caller set them.
            p.z = from + dz * float(i);
            o.setPosition(p);
            steps(1);
        }
    }

    static const std::vector<std::string>& touched(const Object& o) {
        return o.getComponent<TriggerLog>()->touched;
    }
};

TEST_F(TriggerTest, APassReportsContactOnlyWhenTheShapesThemselvesTouch) {
    // The point (diagonal, diagonal) lies 1.5 from the origin. A capsule leaning 45 degrees about
    // z runs along (-1, 1), so that point is 1.5 off its axis, while (-diagonal, diagonal) lies on
    // the axis itself.
    const float diagonal = 1.5f / std::sqrt(2.0f);
    const Quaternion leaning = quaternionFromEuler({0, 0, 45});
    struct Case {
        const char* name;
        float capsuleRadius;
        Quaternion capsuleRotation;
        float sphereRadius;
        Vector3 path;  // x and y of the flight
        bool boundsOverlap;
        int contacts;
    };
    // Beside the upright capsule, the radii 0.5 + 0.9 = 1.4 fall short of the distance 1.5, and
    // 0.5 + 1.1 = 1.6 exceed it. Beside the leaning one they sum to only 0.4, yet its box reaches
    // about 1.44 in x and y and the sphere's box starts at about 0.76, so only the boxes overlap.
    const Case cases[] = {
        {"straight at him", 0.3f, identityRotation(), 0.5f, {0, 1, 0}, true, 1},
        {"1.5 beside, too small to reach", 0.5f, identityRotation(), 0.9f, {1.5f, 1, 0}, false, 0},
        {"1.5 beside, large enough to reach",
         0.5f,
         identityRotation(),
         1.1f,
         {1.5f, 1, 0},
         true,
         1},
        {"1.5 beside a leaning capsule, boxes overlap",
         0.1f,
         leaning,
         0.3f,
         {diagonal, diagonal, 0},
         true,
         0},
        {"across a leaning capsule", 0.1f, leaning, 0.3f, {-diagonal, diagonal, 0}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object& him = character(c.capsuleRadius, c.capsuleRotation);
        Object& bird = vulture(c.sphereRadius, c.path + Vector3(0, 0, 3));
        // Checks the table's own claim at z = 0, where the flight comes closest; a case meant to
        // have overlapping boxes would prove nothing if they did not overlap.
        EXPECT_EQ(capsuleBounds({0, 0, 0}, c.capsuleRotation, c.capsuleRadius, 4)
                      .overlaps(sphereBounds(c.path, c.sphereRadius)),
                  c.boundsOverlap);

        fly(bird, 3, -3);

        EXPECT_EQ(touched(him).size(), size_t(c.contacts));
        EXPECT_EQ(touched(bird).size(), size_t(c.contacts));
        if (c.contacts > 0) {
            EXPECT_EQ(touched(him)[0], "vulture");
            EXPECT_EQ(touched(bird)[0], "character");
        }
        // The next case puts a new pair in the same place, so this one has to be gone first.
        him.destroy();
        bird.destroy();
        steps(1);
    }
}

TEST_F(TriggerTest, ContactIsReportedOncePerStartNotWhileItLasts) {
    Object& him = character(0.5f);
    Object& bird = vulture(0.5f, {0, 0, 3});

    fly(bird, 3, 0);
    EXPECT_EQ(touched(him).size(), 1u);
    // The bird now rests inside the capsule; a report per step of overlap would add to the count
    // here.
    steps(20);
    EXPECT_EQ(touched(him).size(), 1u);
    // Leaving adds no entry, but it ends the contact, which lets the next approach count as a new
    // start.
    fly(bird, 0, 3);
    EXPECT_EQ(touched(him).size(), 1u);
    fly(bird, 3, 0);
    EXPECT_EQ(touched(him).size(), 2u);
}

TEST_F(TriggerTest, AKinematicBodyMovedByItsTransformReportsContact) {
    Object& wall = make("wall", {0, 0, 0});
    wall.addComponent<BoxCollider>().setSize({4, 4, 0.2f});
    wall.addComponent<TriggerLog>();
    Object& mover = make("mover", {0, 0, 3});
    mover.addComponent<RigidBody>().setIsKinematic(true);
    mover.addComponent<SphereCollider>().setIsTrigger(true);
    mover.addComponent<TriggerLog>();

    fly(mover, 3, -3);

    EXPECT_EQ(touched(wall), std::vector<std::string>{"mover"});
    EXPECT_EQ(touched(mover), std::vector<std::string>{"wall"});
    // The wall is solid, but the mover ends where its transform was put, neither stopped nor
    // pushed back.
    EXPECT_NEAR(mover.position().z, -3, 1e-4f);
}

TEST_F(TriggerTest, ADynamicBodyFallsThroughATriggerZoneReportingItOnce) {
    Object& zone = make("zone", {0, 0, 0});
    BoxCollider& box = zone.addComponent<BoxCollider>();
    box.setSize({4, 1, 4});
    box.setIsTrigger(true);
    zone.addComponent<TriggerLog>();
    Object& stone = make("stone", {0, 3, 0});
    stone.addComponent<RigidBody>();
    stone.addComponent<SphereCollider>().setRadius(0.2f);

    // Sixty steps are 1.2 s. With gravity near 9.81 that is a fall of about 7 units, from 3 to
    // about -4, well below the zone's lower face at -0.5.
    steps(60);

    EXPECT_EQ(touched(zone), std::vector<std::string>{"stone"});
    EXPECT_LT(stone.position().y, -3);
}

// Neither object has a rigid body, and both colliders are triggers.
TEST_F(TriggerTest, TwoTriggersMeet) {
    Object& a = vulture(0.5f, {0, 0, 3});
    Object& b = make("ring", {0, 0, 0});
    b.addComponent<SphereCollider>().setIsTrigger(true);
    b.addComponent<TriggerLog>();
    fly(a, 3, -3);
    EXPECT_EQ(touched(b), std::vector<std::string>{"vulture"});
}

TEST_F(TriggerTest, ATriggerOnAnAnimatedChildJointMovesWithTheJointAndTellsTheBody) {
    // The body's own capsule and its child's trigger overlap, but parts of one body never meet.
    Object& him = character(0.3f);
    Object& chest = make("chest", {0, 0, 0}, &him);
    chest.setLocalPosition({0, 1, 0});
    SphereCollider& sensor = chest.addComponent<SphereCollider>();
    sensor.setRadius(0.3f);
    sensor.setIsTrigger(true);
    chest.addComponent<TriggerLog>();
    Object& post = make("post", {1.5f, 1, 0});
    // The near face is at x = 1.5 - 0.2 = 1.3. The sensor of radius 0.3 reaches it once the chest
    // is at x = 1.0, the tenth of the twelve moves below, while the capsule ends at x = 0.3 and
    // cannot be what touches.
    post.addComponent<BoxCollider>().setSize({0.4f, 0.4f, 0.4f});

    steps(5);
    EXPECT_TRUE(touched(chest).empty());

    // Leaning towards the post moves the chest, not the character's body; the contact is the
    // body's, as the components that react to it sit on the body's object.
    for (int i = 1; i <= 12; ++i) {
        chest.setLocalPosition({0.1f * float(i), 1, 0});
        steps(1);
    }
    EXPECT_EQ(touched(him), std::vector<std::string>{"post"});
    EXPECT_TRUE(touched(chest).empty());
}

TEST_F(TriggerTest, AnInactiveObjectTakesNoPartUntilItIsActiveAgain) {
    Object& him = character(0.5f);
    Object& bird = vulture(0.5f, {0, 0, 3});
    bird.setActive(false);

    fly(bird, 3, 0);
    EXPECT_TRUE(touched(him).empty());

    bird.setActive(true);
    // The bird does not move in this step: becoming active inside the capsule is itself the start
    // of a contact.
    steps(1);
    EXPECT_EQ(touched(him), std::vector<std::string>{"vulture"});
}

TEST_F(TriggerTest, ADisabledColliderTakesNoPart) {
    Object& him = character(0.5f);
    Object& bird = vulture(0.5f, {0, 0, 3});
    bird.getComponent<SphereCollider>()->setEnabled(false);
    fly(bird, 3, -3);
    EXPECT_TRUE(touched(him).empty());
}

}  // namespace
