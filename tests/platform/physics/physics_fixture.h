#pragma once
// An engine with the physics world installed, run in frames of exactly one physics step.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "support/engine_test.h"

// Notes the names of the objects its object touches.
class TriggerLog : public engine::Component {
public:
    std::vector<std::string> touched;
    void onTrigger(engine::Object& other) override { touched.push_back(other.name()); }
};

class PhysicsTest : public EngineTest {
protected:
    static constexpr float kStep = 0.02f;

    PhysicsTest() { engine.setPhysics(std::make_unique<engine::PhysicsWorld>()); }

    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            engine.runFrame(engine::FrameInput{}, kStep);
        }
    }

    engine::Object& make(const std::string& name, engine::Vector3 position,
                         engine::Object* parent = nullptr) {
        engine::Object& o = engine.createObject(name, parent);
        o.setPosition(position);
        return o;
    }

    // A dynamic body without colliders, floating unless told otherwise.
    engine::RigidBody& floatingBody(engine::Vector3 position = {0, 10, 0}) {
        engine::RigidBody& body = make("body", position).addComponent<engine::RigidBody>();
        body.setUseGravity(false);
        body.setAngularDrag(0);
        return body;
    }
};
