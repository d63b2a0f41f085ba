#pragma once
// Colliders: box, sphere and capsule shapes placed in their object's frame. A collider on an
// object with an enabled RigidBody is part of that body's shape, unless it is a trigger. Every
// other collider (triggers, colliders of objects without a body, colliders on child objects of a
// body's object) is a collision object of its own that follows its object's world transform at
// every physics step, so a trigger on an animated joint moves with the joint. Colliders under the
// same body (or on the same object) never meet each other.
//
// A shape takes its object's world scale when the collider joins the world or one of its setters
// runs, and when a local scale or a parent of its object or of one above it is set; a turn under
// an unevenly scaled parent does not re-size it.
//
// A trigger reports contacts instead of colliding; the contact is the exact one of the two
// shapes, not of their bounding boxes.
#include "platform/core/math.h"
#include "platform/physics/physics_component.h"

namespace engine {

// A collider's shape in its object's frame, with the object's world scale applied.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vector3 center{0, 0, 0};
    Vector3 halfExtents{0, 0, 0};  // box
    float radius = 0;              // sphere, capsule
    float height = 0;              // capsule, from end to end
    int axis = 1;                  // capsule: 0 x, 1 y, 2 z

    bool operator==(const ColliderShape&) const = default;
};

class Collider : public PhysicsComponent {
public:
    Vector3 center() const { return center_; }
    void setCenter(Vector3 center) {
        center_ = center;
        changed();
    }
    bool isTrigger() const { return trigger_; }
    void setIsTrigger(bool trigger) {
        trigger_ = trigger;
        changed();
    }

    // The shape at this world scale of the object.
    virtual ColliderShape shape(Vector3 scale) const = 0;
    // Changes with every setter, so the world rebuilds only what was changed.
    unsigned revision() const { return revision_; }

protected:
    void joinWorld(PhysicsWorld& world) override;
    void changed() { ++revision_; }

private:
    Vector3 center_{0, 0, 0};
    bool trigger_ = false;
    unsigned revision_ = 0;
};

class BoxCollider : public Collider {
public:
    Vector3 size() const { return size_; }
    void setSize(Vector3 size) {
        size_ = size;
        changed();
    }
    ColliderShape shape(Vector3 scale) const override;

private:
    Vector3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float radius) {
        radius_ = radius;
        changed();
    }
    // The largest of the three scales scales the radius: a sphere stays a sphere.
    ColliderShape shape(Vector3 scale) const override;

private:
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    enum class Axis { X = 0, Y = 1, Z = 2 };

    float radius() const { return radius_; }
    void setRadius(float radius) {
        radius_ = radius;
        changed();
    }
    // From end to end, caps included; never less than the diameter.
    float height() const { return height_; }
    void setHeight(float height) {
        height_ = height;
        changed();
    }
    Axis axis() const { return axis_; }
    void setAxis(Axis axis) {
        axis_ = axis;
        changed();
    }
    // The scale along the axis scales the height, the larger of the other two the radius.
    ColliderShape shape(Vector3 scale) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2;
    Axis axis_ = Axis::Y;
};

}  // namespace engine
