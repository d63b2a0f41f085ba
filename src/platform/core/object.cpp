/*
 * Keeps the tree of objects consistent: who is active, where each one stands in the world, and
 * when its components get their creation and enabling. Activity and parent changes both end in
 * refreshHierarchy, which walks a snapshot of the subtree and brings its components up to date.
 * World matrices, inverses and rotations are worked out on demand and kept until moved clears them
 * down the tree. While the engine is building a batch, creation is left to the engine, so
 * components first see a finished hierarchy.
 */
#include "platform/core/object.h"

#include <algorithm>
#include <deque>

#include "platform/core/engine.h"

namespace engine {

namespace {

// Parents come before their children, so activation reaches an object ahead of its descendants.
void collectSubtree(Object& root, std::vector<Object*>& out) {
    out.push_back(&root);
    for (Object* child : root.children()) {
        collectSubtree(*child, out);
    }
}

// Lists of subtrees kept from call to call, one per depth of nested activation (a component's
// enabling may activate other objects), so switching pooled objects on and off allocates nothing.
class SubtreeList {
public:
    SubtreeList() {
        // A deque, as growing keeps the outer lists in place. The first levels have room for the
        // usual subtree from the start, so switching pooled objects on mid-run allocates nothing.
        thread_local std::deque<std::vector<Object*>> lists = [] {
            std::deque<std::vector<Object*>> first(4);
            for (std::vector<Object*>& list : first) {
                list.reserve(64);
            }
            return first;
        }();
        thread_local size_t depth = 0;
        // The destructor needs the counter, which is a static local to this constructor. Lists
        // must end in reverse order of creation: an outer refresh holds lists[0] while a nested
        // one uses lists[1].
        depth_ = &depth;
        if (lists.size() <= depth) {
            lists.emplace_back();
        }
        list_ = &lists[depth];
        ++depth;
        list_->clear();
    }
    ~SubtreeList() { --*depth_; }
    SubtreeList(const SubtreeList&) = delete;
    SubtreeList& operator=(const SubtreeList&) = delete;

    std::vector<Object*>& operator*() { return *list_; }

private:
    std::vector<Object*>* list_;
    size_t* depth_;
};

}  // namespace

Object::Object(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

Object::~Object() {
    liveness_->alive = false;
}

// One inactive ancestor is enough to make the whole subtree below it inactive, whatever the
// objects' own flags say.
bool Object::activeInHierarchy() const {
    for (const Object* o = this; o; o = o->parent_) {
        if (!o->active_) {
            return false;
        }
    }
    return true;
}

void Object::setActive(bool active) {
    if (active_ == active) {
        return;
    }
    active_ = active;
    refreshHierarchy();
}

void Object::refreshHierarchy() {
    SubtreeList list;
    std::vector<Object*>& subtree = *list;
    collectSubtree(*this, subtree);
    const bool buildingNow = engine_.building();
    // Creation runs over the whole subtree before any component is enabled, so an enabling
    // component finds its active neighbours already created.
    if (!buildingNow) {
        for (Object* o : subtree) {
            // Asked again for each object, since an earlier onCreate may have switched part of the
            // subtree off.
            if (!o->activeInHierarchy()) {
                continue;
            }
            // By index, as onCreate may add components and grow the vector.
            for (size_t i = 0; i < o->components_.size(); ++i) {
                Component& c = *o->components_[i];
                if (!c.created_ && !c.isDestroyed()) {
                    // Set before the call, so a nested refresh from within onCreate doesn't create
                    // the component twice.
                    c.created_ = true;
                    c.onCreate();
                }
            }
        }
    }
    for (Object* o : subtree) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            c.refreshEffective();
            if (!o->activeInHierarchy()) {
                engine_.endTasksOf(c);
            }
        }
    }
}

void Object::keepAcrossScenes() {
    Object* root = this;
    while (root->parent_) {
        root = root->parent_;
    }
    // The mark sits on the root, and survivesSceneLoads finds it by walking up, so the whole tree
    // is kept together.
    root->survives_ = true;
}

bool Object::survivesSceneLoads() const {
    for (const Object* o = this; o; o = o->parent_) {
        if (o->survives_) {
            return true;
        }
    }
    return false;
}

// keepWorld preserves position and rotation but not scale: the local scale stays and now
// multiplies with the new parent's. The world pose is read first, while the old parent still
// applies.
void Object::setParent(Object* parent, bool keepWorld) {
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    moved();
    rescaled();
    if (parent_) {
        parent_->children_.push_back(this);
    }
    if (keepWorld) {
        setPosition(worldPosition);
        setRotation(worldRotation);
    }
    refreshHierarchy();
}

// Depth first: a match deep under the first child wins over a direct child that comes later.
Object* Object::findChild(std::string_view name) const {
    for (Object* child : children_) {
        if (child->name_ == name) {
            return child;
        }
        if (Object* found = child->findChild(name)) {
            return found;
        }
    }
    return nullptr;
}

Vector3 Object::position() const {
    if (!parent_) {
        return localPosition_;
    }
    return Vector3(parent_->worldMatrix() * Vector4(localPosition_, 1.0f));
}

void Object::setPosition(Vector3 position) {
    if (!parent_) {
        localPosition_ = position;
    } else {
        // With an unrotated parent at x = 10 and scale 2, a world x of 14 is stored as local 2.
        localPosition_ = Vector3(parent_->worldInverse() * Vector4(position, 1.0f));
    }
    moved();
}

// Composed from rotations alone rather than taken from the matrix, so scale doesn't distort it.
Quaternion Object::rotation() const {
    if (!rotationKept_) {
        worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
        rotationKept_ = true;
    }
    return worldRotation_;
}

void Object::setRotation(Quaternion rotation) {
    localRotation_ = parent_ ? glm::inverse(parent_->rotation()) * rotation : rotation;
    moved();
}

const Matrix4& Object::worldMatrix() const {
    if (!worldKept_) {
        // translate x rotate x scale, written out: the rotation's columns scaled, then the
        // position as the last column.
        Matrix4 local = glm::mat4_cast(localRotation_);
        local[0] *= localScale_.x;
        local[1] *= localScale_.y;
        local[2] *= localScale_.z;
        local[3] = Vector4(localPosition_, 1.0f);
        world_ = parent_ ? parent_->worldMatrix() * local : local;
        worldKept_ = true;
    }
    return world_;
}

const Matrix4& Object::worldInverse() const {
    if (!inverseKept_) {
        worldInverse_ = glm::inverse(worldMatrix());
        inverseKept_ = true;
    }
    return worldInverse_;
}

void Object::moved() {
    // A child's kept matrix or rotation is computed through its parent's, which is then kept too.
    // With neither kept here, no descendant has one to clear, and the walk can stop.
    if (!worldKept_ && !rotationKept_) {
        return;
    }
    worldKept_ = false;
    inverseKept_ = false;
    rotationKept_ = false;
    for (Object* child : children_) {
        child->moved();
    }
}

// Unlike moved, this has no early exit: the revision is a counter, so every descendant must count
// each change.
void Object::rescaled() {
    ++scaleRevision_;
    for (Object* child : children_) {
        child->rescaled();
    }
}

void Object::attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.object_ = this;
    components_.push_back(std::move(component));
    engine_.noteListenersChanged();
    if (engine_.building()) {
        engine_.deferLifecycle(c);
        return;
    }
    // On an inactive object the component stays uncreated until refreshHierarchy finds the object
    // active.
    if (activeInHierarchy()) {
        c.created_ = true;
        c.onCreate();
        c.refreshEffective();
    }
}

void Object::sendMessage(std::string_view name) {
    // Components added by a handler are reached too. Inactive objects also receive messages; only
    // destroyed components are skipped.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.isDestroyed()) {
            continue;
        }
        for (const auto& [messageName, handler] : c.messages_) {
            if (messageName == name) {
                handler();
            }
        }
    }
}

void Object::destroy() {
    engine_.requestDestroy(*this);
}

}  // namespace engine
