#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace engine {

namespace {

btVector3 toBullet(Vector3 v) {
    return {v.x, v.y, v.z};
}

Vector3 fromBullet(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

btQuaternion toBullet(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}

Quaternion fromBullet(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}

btTransform poseOf(const Object& object) {
    return btTransform(toBullet(object.rotation()), toBullet(object.position()));
}

Vector3 worldScale(const Object& object) {
    const Matrix4 m = object.worldMatrix();
    return {glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))};
}

std::unique_ptr<btCollisionShape> makeShape(const ColliderShape& shape) {
    switch (shape.kind) {
        case ColliderShape::Kind::Box:
            return std::make_unique<btBoxShape>(toBullet(shape.halfExtents));
        case ColliderShape::Kind::Sphere:
            return std::make_unique<btSphereShape>(shape.radius);
        case ColliderShape::Kind::Capsule:
            break;
    }
    // Bullet measures a capsule's height between the centres of its caps.
    const btScalar between = shape.height - 2 * shape.radius;
    switch (shape.axis) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(shape.radius, between);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(shape.radius, between);
        default:
            return std::make_unique<btCapsuleShape>(shape.radius, between);
    }
}

// Bullet damps by (1 - d)^step per step; this d keeps 1 - drag x step of the velocity.
btScalar damping(float drag, float step) {
    const float kept = std::max(0.0f, 1.0f - drag * step);
    return 1.0f - std::pow(kept, 1.0f / step);
}

// A body without any solid collider still turns under torque: as a solid sphere of diameter 1.
btVector3 inertiaOf(btCompoundShape& shape, btScalar mass) {
    btVector3 inertia(0, 0, 0);
    if (mass == 0) {
        return inertia;
    }
    if (shape.getNumChildShapes() == 0) {
        return btVector3(0.1f, 0.1f, 0.1f) * mass;
    }
    shape.calculateLocalInertia(mass, inertia);
    return inertia;
}

// What a Bullet collision object stands for; its user pointer.
struct Participant {
    // The object reported in trigger contacts: the body's object for a collider on one of its
    // children (as a joint of an animated figure), so the body's components hear of the contact.
    Object* object = nullptr;
    const Object* owner = nullptr;  // participants with the same owner never meet
    bool trigger = false;
    bool dynamic = false;

    bool operator==(const Participant&) const = default;
};

const Participant& participantOf(const btCollisionObject& object) {
    return *static_cast<const Participant*>(object.getUserPointer());
}

// Pairs that may meet: never two parts of one owner; a trigger meets everything, a dynamic body
// everything; static and kinematic solids need not be tested against each other.
struct MeetingRule : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        const Participant& pa = participantOf(*static_cast<btCollisionObject*>(a->m_clientObject));
        const Participant& pb = participantOf(*static_cast<btCollisionObject*>(b->m_clientObject));
        if (pa.owner == pb.owner) {
            return false;
        }
        return pa.trigger || pb.trigger || pa.dynamic || pb.dynamic;
    }
};

bool touches(const btPersistentManifold& manifold) {
    for (int i = 0; i < manifold.getNumContacts(); ++i) {
        if (manifold.getContactPoint(i).getDistance() <= 0) {
            return true;
        }
    }
    return false;
}

// Two objects in touch, by their liveness records: unlike addresses, these are never reused
// while a key holds them.
using Identity = std::weak_ptr<Liveness>;
struct ContactKey {
    Identity first;
    Identity second;
};
struct ContactOrder {
    bool operator()(const ContactKey& x, const ContactKey& y) const {
        const std::owner_less<Identity> less;
        if (less(x.first, y.first)) {
            return true;
        }
        if (less(y.first, x.first)) {
            return false;
        }
        return less(x.second, y.second);
    }
};

ContactKey keyOf(const Object& a, const Object& b) {
    Identity first = a.liveness();
    Identity second = b.liveness();
    if (std::owner_less<Identity>()(second, first)) {
        std::swap(first, second);
    }
    return {first, second};
}

// The collider's own collision object, if it has one, is placed at its shape's centre.
btTransform placement(const Object& object, const ColliderShape& shape) {
    btTransform pose = poseOf(object);
    pose.setOrigin(pose(toBullet(shape.center)));
    return pose;
}

constexpr int kPooledPairs = 256;

btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = kPooledPairs;
    info.m_defaultMaxCollisionAlgorithmPoolSize = kPooledPairs;
    return info;
}

// Bullet's list of the manifolds in use doubles the first time more pairs touch than ever
// before, in the middle of a run; it starts with room for as many as the pool holds.
class Dispatcher : public btCollisionDispatcher {
public:
    explicit Dispatcher(btCollisionConfiguration* configuration)
        : btCollisionDispatcher(configuration) {
        m_manifoldsPtr.reserve(kPooledPairs);
    }
};

// Bullet makes predictive contacts only for bodies that sweep their shapes (a continuous
// collision threshold, which no body here sets); looking for them still integrated every body
// once more each step.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void createPredictiveContacts(btScalar) override {}
};

}  // namespace

struct ColliderSlot {
    Collider* collider;
    Object* object;
    ColliderShape shape;
    std::unique_ptr<btCollisionShape> bulletShape;
    // Present while the collider stands alone rather than being part of a body's shape.
    std::unique_ptr<btCollisionObject> standalone;
    Participant participant;
    // What the collider and its object's scale were when the shape was last taken.
    unsigned seenRevision = 0;
    unsigned seenScale = 0;
};

// Shapes taken from an animated figure's world scale wobble in their last bits from frame to
// frame; rebuilding a Bullet object for that would cost allocations and contact state.
bool sameShape(const ColliderShape& a, const ColliderShape& b) {
    const auto near = [](float x, float y) {
        return std::abs(x - y) <= 1e-5f * std::max({1.0f, std::abs(x), std::abs(y)});
    };
    const auto nearVector = [&](Vector3 x, Vector3 y) {
        return near(x.x, y.x) && near(x.y, y.y) && near(x.z, y.z);
    };
    return a.kind == b.kind && a.axis == b.axis && nearVector(a.center, b.center) &&
           nearVector(a.halfExtents, b.halfExtents) && near(a.radius, b.radius) &&
           near(a.height, b.height);
}

struct BodyPart {
    const Collider* collider;
    ColliderShape shape;

    bool operator==(const BodyPart& other) const {
        return collider == other.collider && sameShape(shape, other.shape);
    }
};

struct BodySlot {
    RigidBody* body;
    Object* object;
    std::vector<BodyPart> parts;   // as built
    std::vector<BodyPart> wanted;  // as the colliders are now
    std::vector<std::unique_ptr<btCollisionShape>> partShapes;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigid;
    float mass = 0;
    bool kinematic = false;
    // The object's pose as last written: anything else means the object was moved directly.
    Vector3 writtenPosition{0, 0, 0};
    Quaternion writtenRotation{1, 0, 0, 0};
    // The drags and the step the body's damping was worked out for; NaN until it was.
    float dampedDrag = NAN;
    float dampedAngularDrag = NAN;
    float dampedStep = NAN;
    Participant participant;
};

struct PhysicsWorld::Impl {
    MeetingRule rule;
    // Bullet's pools default to 4,096 contact manifolds and collision algorithms (4 MB written at
    // start); a scene here has a few dozen pairs at most. A pool that runs out borrows from the
    // heap.
    btDefaultCollisionConfiguration configuration{poolSizes()};
    Dispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    // In joining order, which fixes the order Bullet sees them in.
    std::vector<std::unique_ptr<BodySlot>> bodies;
    std::vector<std::unique_ptr<ColliderSlot>> colliders;
    std::unordered_map<const Object*, BodySlot*> bodyOnObject;
    // Set when a body or collider joins or leaves: whose part a collider is may have changed.
    bool membersChanged = true;
    // Pairs in touch after the last step, sorted; the lists keep their storage from step to step.
    std::vector<ContactKey> touching;
    std::vector<ContactKey> touchingNow;
    std::vector<std::pair<Object*, Object*>> begun;

    Impl() {
        world.setGravity(btVector3(0, kGravity, 0));
        world.getPairCache()->setOverlapFilterCallback(&rule);
        // A moving bounding box is filed with room ahead, half its own size in the direction it
        // moved, so objects moving every step (the walker, the vulture) are re-filed less often.
        // The pairs the broadphase yields are only candidates; contacts stay exact.
        broadphase.setVelocityPrediction(1);
        // Contacts are found at the poses of the step only (no body sets a swept-sphere motion
        // threshold), so a body's bounding box need not also cover where it was before the step.
        world.getDispatchInfo().m_useContinuous = false;
    }

    ~Impl() {
        for (const auto& c : colliders) {
            removeStandalone(*c);
            c->collider->world_ = nullptr;
        }
        for (const auto& b : bodies) {
            if (b->rigid) {
                world.removeRigidBody(b->rigid.get());
            }
            b->body->world_ = nullptr;
        }
    }

    void removeStandalone(ColliderSlot& slot) {
        if (slot.standalone) {
            world.removeCollisionObject(slot.standalone.get());
            slot.standalone.reset();
            slot.bulletShape.reset();
        }
    }

    // The object whose parts a collider on this object must not meet.
    Object* ownerOf(Object& object) const {
        for (Object* o = &object; o; o = o->parent()) {
            if (bodyOnObject.count(o)) {
                return o;
            }
        }
        return &object;
    }

    BodySlot* bodyOn(const Object& object) const {
        const auto it = bodyOnObject.find(&object);
        return it == bodyOnObject.end() ? nullptr : it->second;
    }

    bool collidersUnchanged() const {
        return !membersChanged &&
               std::all_of(colliders.begin(), colliders.end(), [](const auto& c) {
                   return c->seenRevision == c->collider->revision() &&
                          c->seenScale == c->object->scaleRevision();
               });
    }

    // Brings Bullet's objects in line with the components as they are now.
    void reconcile() {
        if (!collidersUnchanged()) {
            reconcileColliders();
        }
        for (const auto& b : bodies) {
            if (!b->rigid || b->parts != b->wanted || b->kinematic != b->body->isKinematic()) {
                buildBody(*b);
            } else if (b->mass != b->body->mass()) {
                b->mass = b->body->mass();
                b->rigid->setMassProps(b->mass, inertiaOf(*b->compound, b->mass));
                b->rigid->updateInertiaTensor();
            }
        }
    }

    // Takes every collider's shape and owner anew; what a body is made of is left in its wanted
    // parts.
    void reconcileColliders() {
        membersChanged = false;
        for (const auto& b : bodies) {
            b->wanted.clear();
        }
        for (const auto& c : colliders) {
            c->seenRevision = c->collider->revision();
            c->seenScale = c->object->scaleRevision();
            const ColliderShape shape = c->collider->shape(worldScale(*c->object));
            BodySlot* body = bodyOn(*c->object);
            if (body && !c->collider->isTrigger()) {
                removeStandalone(*c);
                body->wanted.push_back({c->collider, shape});
                continue;
            }
            Object* owner = ownerOf(*c->object);
            const Participant participant{owner, owner, c->collider->isTrigger(), false};
            if (c->standalone && sameShape(c->shape, shape) && c->participant == participant) {
                continue;
            }
            removeStandalone(*c);
            buildStandalone(*c, shape, participant);
        }
    }

    void buildStandalone(ColliderSlot& slot, const ColliderShape& shape,
                         const Participant& participant) {
        slot.shape = shape;
        slot.participant = participant;
        slot.bulletShape = makeShape(shape);
        slot.standalone = std::make_unique<btCollisionObject>();
        btCollisionObject& object = *slot.standalone;
        object.setCollisionShape(slot.bulletShape.get());
        object.setCollisionFlags(
            btCollisionObject::CF_STATIC_OBJECT |
            (participant.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        object.setActivationState(DISABLE_DEACTIVATION);
        object.setUserPointer(&slot.participant);
        object.setWorldTransform(placement(*slot.object, shape));
        // Every object goes in one filter group: the meeting rule decides who meets whom.
        world.addCollisionObject(&object, btBroadphaseProxy::DefaultFilter,
                                 btBroadphaseProxy::AllFilter);
    }

    void buildBody(BodySlot& slot) {
        const RigidBody& body = *slot.body;
        if (slot.rigid) {
            world.removeRigidBody(slot.rigid.get());
        }
        auto compound = std::make_unique<btCompoundShape>();
        std::vector<std::unique_ptr<btCollisionShape>> shapes;
        for (const BodyPart& part : slot.wanted) {
            shapes.push_back(makeShape(part.shape));
            compound->addChildShape(
                btTransform(btQuaternion::getIdentity(), toBullet(part.shape.center)),
                shapes.back().get());
        }
        slot.kinematic = body.isKinematic();
        slot.mass = body.mass();
        const btScalar mass = slot.kinematic ? 0 : slot.mass;
        const btVector3 inertia = inertiaOf(*compound, mass);
        if (slot.rigid) {
            slot.rigid->setCollisionShape(compound.get());
            slot.rigid->setMassProps(mass, inertia);
        } else {
            slot.rigid = std::make_unique<btRigidBody>(
                btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, compound.get(), inertia));
            slot.dampedStep = NAN;
            const btTransform pose = poseOf(*slot.object);
            slot.rigid->setWorldTransform(pose);
            slot.rigid->setInterpolationWorldTransform(pose);
            slot.writtenPosition = slot.object->position();
            slot.writtenRotation = slot.object->rotation();
        }
        slot.parts = slot.wanted;
        slot.partShapes = std::move(shapes);
        slot.compound = std::move(compound);

        btRigidBody& rigid = *slot.rigid;
        rigid.setCollisionFlags(slot.kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : 0);
        // Gyroscopic torque would turn a body about axes its constraints hold still.
        rigid.setFlags(rigid.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        rigid.updateInertiaTensor();
        rigid.setActivationState(DISABLE_DEACTIVATION);
        slot.participant = {slot.object, slot.object, false, !slot.kinematic};
        rigid.setUserPointer(&slot.participant);
        world.addRigidBody(&rigid, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    }

    void placeStandalone() {
        for (const auto& c : colliders) {
            if (c->standalone) {
                c->standalone->setWorldTransform(placement(*c->object, c->shape));
            }
        }
    }

    void takeBodies(float step) {
        for (const auto& b : bodies) {
            RigidBody& body = *b->body;
            btRigidBody& rigid = *b->rigid;
            if (b->kinematic) {
                // Bullet derives the kinematic velocity from this move.
                rigid.setWorldTransform(poseOf(*b->object));
                continue;
            }
            if (b->object->position() != b->writtenPosition ||
                b->object->rotation() != b->writtenRotation) {
                const btTransform pose = poseOf(*b->object);
                rigid.setWorldTransform(pose);
                rigid.setInterpolationWorldTransform(pose);
            }
            const btVector3 linear = toBullet(body.linearFactor());
            const btVector3 angular = toBullet(body.angularFactor());
            rigid.setLinearFactor(linear);
            rigid.setAngularFactor(angular);
            // Factors filter forces and contacts, but not velocities set directly.
            rigid.setLinearVelocity(toBullet(body.velocity_) * linear);
            rigid.setAngularVelocity(toBullet(body.angularVelocity_) * angular);
            // A power each: worked out again only when a drag or the step changed.
            if (body.drag() != b->dampedDrag || body.angularDrag() != b->dampedAngularDrag ||
                step != b->dampedStep) {
                rigid.setDamping(damping(body.drag(), step), damping(body.angularDrag(), step));
                b->dampedDrag = body.drag();
                b->dampedAngularDrag = body.angularDrag();
                b->dampedStep = step;
            }
            // Set every step: adding a body to the world overwrites its gravity.
            rigid.setGravity(body.useGravity() ? btVector3(0, kGravity, 0) : btVector3(0, 0, 0));
            rigid.applyCentralForce(toBullet(body.force_));
            rigid.applyTorque(toBullet(body.torque_));
        }
    }

    void giveBodies() {
        for (const auto& b : bodies) {
            RigidBody& body = *b->body;
            const btRigidBody& rigid = *b->rigid;
            body.force_ = Vector3(0, 0, 0);
            body.torque_ = Vector3(0, 0, 0);
            if (!b->kinematic) {
                const btTransform& pose = rigid.getWorldTransform();
                b->object->setPosition(fromBullet(pose.getOrigin()));
                b->object->setRotation(fromBullet(pose.getRotation()));
                b->writtenPosition = b->object->position();
                b->writtenRotation = b->object->rotation();
            }
            body.velocity_ = fromBullet(rigid.getLinearVelocity()) * body.linearFactor();
            body.angularVelocity_ = fromBullet(rigid.getAngularVelocity()) * body.angularFactor();
        }
    }

    const std::vector<std::pair<Object*, Object*>>& triggerContactsBegun() {
        touchingNow.clear();
        begun.clear();
        const auto same = [](const ContactKey& x, const ContactKey& y) {
            return !ContactOrder()(x, y) && !ContactOrder()(y, x);
        };
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
            const Participant& a = participantOf(*manifold.getBody0());
            const Participant& b = participantOf(*manifold.getBody1());
            if (!(a.trigger || b.trigger) || !touches(manifold)) {
                continue;
            }
            ContactKey key = keyOf(*a.object, *b.object);
            if (std::any_of(touchingNow.begin(), touchingNow.end(),
                            [&](const ContactKey& k) { return same(k, key); })) {
                continue;
            }
            if (!std::binary_search(touching.begin(), touching.end(), key, ContactOrder())) {
                begun.emplace_back(a.object, b.object);
            }
            touchingNow.push_back(std::move(key));
        }
        std::sort(touchingNow.begin(), touchingNow.end(), ContactOrder());
        std::swap(touching, touchingNow);
        return begun;
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::of(const Engine& engine) {
    return dynamic_cast<PhysicsWorld*>(engine.physics());
}

const std::vector<std::pair<Object*, Object*>>& PhysicsWorld::simulate(float step) {
    Impl& w = *impl_;
    w.reconcile();
    w.placeStandalone();
    w.takeBodies(step);
    w.world.stepSimulation(step, 0);
    w.giveBodies();
    // The step's own contact pass, at the poses it started from, found the trigger contacts.
    return w.triggerContactsBegun();
}

void PhysicsWorld::shiftOrigin(Vector3 by) {
    const btVector3 shift = toBullet(by);
    for (const auto& b : impl_->bodies) {
        if (!b->rigid) {
            continue;
        }
        btRigidBody& rigid = *b->rigid;
        // Both poses move, so a kinematic body's derived velocity does not see the jump.
        rigid.getWorldTransform().getOrigin() -= shift;
        btTransform before = rigid.getInterpolationWorldTransform();
        before.getOrigin() -= shift;
        rigid.setInterpolationWorldTransform(before);
        b->writtenPosition -= by;
    }
    impl_->placeStandalone();
}

void PhysicsWorld::join(RigidBody& body) {
    Object& object = body.object();
    auto slot = std::make_unique<BodySlot>();
    if (!impl_->bodyOnObject.emplace(&object, slot.get()).second) {
        Log::error("physics: " + object.name() + " has a second rigid body; it takes no part");
        return;
    }
    slot->body = &body;
    slot->object = &object;
    body.world_ = this;
    impl_->bodies.push_back(std::move(slot));
    impl_->membersChanged = true;
}

void PhysicsWorld::join(Collider& collider) {
    auto slot = std::make_unique<ColliderSlot>();
    slot->collider = &collider;
    slot->object = &collider.object();
    collider.world_ = this;
    impl_->colliders.push_back(std::move(slot));
    impl_->membersChanged = true;
}

void PhysicsWorld::leave(PhysicsComponent& member) {
    member.world_ = nullptr;
    Impl& w = *impl_;
    w.membersChanged = true;
    auto& colliders = w.colliders;
    const auto c = std::find_if(colliders.begin(), colliders.end(), [&](const auto& slot) {
        return static_cast<PhysicsComponent*>(slot->collider) == &member;
    });
    if (c != colliders.end()) {
        w.removeStandalone(**c);
        colliders.erase(c);
        return;
    }
    auto& bodies = w.bodies;
    const auto b = std::find_if(bodies.begin(), bodies.end(), [&](const auto& slot) {
        return static_cast<PhysicsComponent*>(slot->body) == &member;
    });
    if (b != bodies.end()) {
        if ((*b)->rigid) {
            w.world.removeRigidBody((*b)->rigid.get());
        }
        w.bodyOnObject.erase((*b)->object);
        bodies.erase(b);
    }
}

}  // namespace engine
