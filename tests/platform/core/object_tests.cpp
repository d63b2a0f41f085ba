/*
 * Exercises the object tree: poses handed from parent to child, components created, enabled and
 * disabled as activity changes, templates built into objects, and references to things destroyed.
 * Each test builds its own small tree through the fixture's engine and reads the outcome back from
 * the objects. Results are checked straight after the calls, and only the destruction test runs a
 * frame first.
 */
#include <cmath>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "support/engine_test.h"
#include "support/vector_expect.h"

using namespace engine;

namespace {

using testing_support::expectNear;

class ObjectTest : public EngineTest {};

TEST_F(ObjectTest, EulerAnglesAreReportedInZeroTo360) {
    struct Case {
        Vector3 set;
        Vector3 reported;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},       {{0, -90, 0}, {0, 270, 0}},     {{0, 180, 0}, {0, 180, 0}},
        {{10, 359, 0}, {10, 359, 0}}, {{-10, 45, 20}, {350, 45, 20}}, {{0, 720, 0}, {0, 0, 0}},
    };
    Object& o = engine.createObject("o");
    for (const Case& c : cases) {
        o.setEulerAngles(c.set);
        const Vector3 e = o.eulerAngles();
        SCOPED_TRACE(testing::Message() << c.set.x << "," << c.set.y << "," << c.set.z);
        expectNear(e, c.reported);
        // A result just below 0 would pass as near 0, so the half-open range is checked on its
        // own.
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(e[axis], 0.0f);
            EXPECT_LT(e[axis], 360.0f);
        }
    }
}

TEST_F(ObjectTest, YawOf180FacesMinusZ) {
    Object& o = engine.createObject("o");
    o.rotate({0, 180, 0});
    expectNear(o.forward(), {0, 0, -1});
}

TEST_F(ObjectTest, ChildFollowsParentAndKeepsWorldPoseWhenReparented) {
    Object& parent = engine.createObject("parent");
    parent.setPosition({10, 0, 0});
    parent.setEulerAngles({0, 90, 0});
    Object& child = engine.createObject("child");
    child.setPosition({10, 0, 5});
    // Under a parent turned by 90 degrees, the world offset (0, 0, 5) becomes the local offset
    // (-5, 0, 0). The child stays put here, but once the parent's turn is back to 0 the same local
    // offset puts it at x = 20 - 5 = 15.
    child.setParent(&parent);
    expectNear(child.position(), {10, 0, 5});
    parent.setPosition({20, 1, 0});
    expectNear(child.position(), {20, 1, 5});
    parent.setEulerAngles({0, 0, 0});  // the child's offset turns with its parent
    expectNear(child.position(), {15, 1, 0});
    EXPECT_EQ(parent.findChild("child"), &child);
}

TEST_F(ObjectTest, AWorldMatrixIsTranslateRotateScaleOfEachObjectDownTheChain) {
    struct Pose {
        Vector3 position, degrees, scale;
    };
    const Pose parentPose{{1, 2, 3}, {10, 20, 30}, {2, 1, 0.5f}};
    const Pose childPose{{0.5f, -1, 4}, {-40, 5, 90}, {1, 3, 1}};
    Object& parent = engine.createObject("parent");
    Object& child = engine.createObject("child", &parent);
    Matrix4 expected(1.0f);
    // The parent has to come first: expected grows to the right, so the child's matrix acts on a
    // point before the parent's. The parent's uneven scale over a rotated child gives a shear,
    // which no single position, rotation and scale can express, so whole matrices are compared.
    for (const auto& [o, pose] : {std::pair{&parent, parentPose}, std::pair{&child, childPose}}) {
        o->setLocalPosition(pose.position);
        o->setLocalRotation(quaternionFromEuler(pose.degrees));
        o->setLocalScale(pose.scale);
        expected = expected * glm::translate(Matrix4(1.0f), pose.position) *
                   glm::mat4_cast(quaternionFromEuler(pose.degrees)) *
                   glm::scale(Matrix4(1.0f), pose.scale);
    }
    for (int column = 0; column < 4; ++column) {
        SCOPED_TRACE(column);
        for (int row = 0; row < 4; ++row) {
            EXPECT_NEAR(child.worldMatrix()[column][row], expected[column][row], 1e-5f) << row;
        }
    }
    expectNear(child.position(), Vector3(expected[3]));
}

TEST_F(ObjectTest, DeactivatingAParentDisablesComponentsBelowIt) {
    struct Flag : Component {
        int enables = 0;
        int disables = 0;
        void onEnable() override { ++enables; }
        void onDisable() override { ++disables; }
    };
    Object& parent = engine.createObject("p");
    Object& child = engine.createObject("c", &parent);
    Flag& f = child.addComponent<Flag>();
    // The object is already active, so adding the component enables it at once.
    EXPECT_EQ(f.enables, 1);
    parent.setActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_EQ(f.disables, 1);
    parent.setActive(true);
    EXPECT_EQ(f.enables, 2);
}

TEST_F(ObjectTest, ComponentOnInactiveObjectIsCreatedAtFirstActivation) {
    struct Created : Component {
        int creations = 0;
        void onCreate() override { ++creations; }
    };
    Object& o = engine.createObject("o");
    o.setActive(false);
    Created& c = o.addComponent<Created>();
    EXPECT_EQ(c.creations, 0);
    o.setActive(true);
    o.setActive(false);
    o.setActive(true);
    EXPECT_EQ(c.creations, 1);
}

TEST_F(ObjectTest, InstantiateBuildsAtThePoseAndRunsMomentsInsideTheCall) {
    struct Seen : Component {
        // A value that neither pose produces, so an onCreate that did not run shows up.
        Vector3 createdAt{-1};
        void onCreate() override { createdAt = object().position(); }
    };
    const Template t{
        "thing", {1, 2, 3}, identityRotation(), [](Object& o) {
            o.setTag("Inimigo");
            o.addComponent<Seen>();
            // The lambda captures nothing, so it reaches the engine through current() instead of
            // the fixture's member.
            engine::Engine::current().createObject("wing", &o).setLocalPosition({1, 0, 0});
        }};
    Object& a = engine.instantiate(t);
    // The half turn takes the wing's local (1, 0, 0) to (-1, 0, 0), which gives (-1, 0, 40) in the
    // world.
    Object& b = engine.instantiate(t, {0, 0, 40}, quaternionFromEuler({0, 180, 0}));
    expectNear(a.getComponent<Seen>()->createdAt, {1, 2, 3});
    expectNear(b.getComponent<Seen>()->createdAt, {0, 0, 40});
    expectNear(b.findChild("wing")->position(), {-1, 0, 40});
    EXPECT_EQ(engine.findWithTag("Inimigo").size(), 2u);
}

TEST_F(ObjectTest, RefForgetsADestroyedTarget) {
    struct Target : Component {};
    Object& o = engine.createObject("o");
    Ref<Target> ref = &o.addComponent<Target>();
    Ref<Object> objectRef = &o;
    EXPECT_TRUE(ref);
    o.destroy();
    // Both references are read after this frame, and the one to the component has to empty
    // although only its object was destroyed.
    frame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objectRef);
}

}  // namespace
