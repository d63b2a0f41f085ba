#pragma once
// Base of the components that take part in the engine's physics world: each joins the world
// while it is enabled on an active object and leaves it when disabled or destroyed.
#include "platform/core/component.h"

namespace engine {

class PhysicsWorld;

class PhysicsComponent : public Component {
public:
    ~PhysicsComponent() override;
    void onEnable() override;
    void onDisable() override;

    // The world this component takes part in; null while it takes no part.
    PhysicsWorld* world() const { return world_; }

protected:
    virtual void joinWorld(PhysicsWorld& world) = 0;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
};

}  // namespace engine
