/*
 * Ties world membership to the component's life: enabling joins through the subclass's
 * joinWorld(), and disabling or destruction leaves.
 */
#include "platform/physics/physics_component.h"

#include "platform/core/object.h"
#include "platform/physics/physics_world.h"

namespace engine {

PhysicsComponent::~PhysicsComponent() {
    // Null if disabling already left or the world was destroyed first, as both clear it.
    if (world_) {
        world_->leave(*this);
    }
}

void PhysicsComponent::onEnable() {
    if (PhysicsWorld* world = PhysicsWorld::of(object().engine())) {
        joinWorld(*world);
    }
}

void PhysicsComponent::onDisable() {
    if (world_) {
        world_->leave(*this);
    }
}

}  // namespace engine
