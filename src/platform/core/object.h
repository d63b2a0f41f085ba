#pragma once
// A scene object: name, tag, activation, a transform with an optional parent, and components.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace engine {

class Engine;

class Object {
public:
    explicit Object(Engine& engine, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    // Activation runs the enabled/disabled moments of every component below this object;
    // deactivation also ends their frame tasks.
    void setActive(bool active);

    // Keeps this object surviving scene loads (with its children).
    void keepAcrossScenes();
    bool survivesSceneLoads() const;

    Object* parent() const { return parent_; }
    // Reparents; keepWorld leaves the world pose unchanged.
    void setParent(Object* parent, bool keepWorld = true);
    const std::vector<Object*>& children() const { return children_; }
    Object* findChild(std::string_view name) const;  // depth-first, by name

    // World pose.
    Vector3 position() const;
    void setPosition(Vector3 position);
    Quaternion rotation() const;
    void setRotation(Quaternion rotation);
    Vector3 eulerAngles() const { return eulerFromQuaternion(rotation()); }
    void setEulerAngles(Vector3 degrees) { setRotation(quaternionFromEuler(degrees)); }
    Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
    // Pose relative to the parent.
    Vector3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vector3 p) {
        localPosition_ = p;
        moved();
    }
    Quaternion localRotation() const { return localRotation_; }
    void setLocalRotation(Quaternion q) {
        localRotation_ = q;
        moved();
    }
    Vector3 localScale() const { return localScale_; }
    void setLocalScale(Vector3 s) {
        localScale_ = s;
        moved();
        rescaled();
    }
    // Changes whenever a local scale is set on this object or one above it, or one of them is
    // given a new parent: what a shape sized by the world scale needs to look at again.
    unsigned scaleRevision() const { return scaleRevision_; }
    // Kept until this object or one above it moves.
    const Matrix4& worldMatrix() const;
    // Moves by a world-space offset.
    void translate(Vector3 offset) { setPosition(position() + offset); }
    // Turns by Euler angles in degrees about the object's own axes.
    void rotate(Vector3 degrees) {
        setLocalRotation(localRotation_ * quaternionFromEuler(degrees));
    }

    // Adds a component. Outside scene building, its creation and enabling run inside this call.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& component = *owned;
        attach(std::move(owned));
        return component;
    }
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    T* getComponentInChildren() const {
        if (T* t = getComponent<T>()) {
            return t;
        }
        for (const Object* child : children_) {
            if (T* t = child->getComponentInChildren<T>()) {
                return t;
            }
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Runs the handler of that name on every component that registered one, enabled or not.
    void sendMessage(std::string_view name);

    // Removes the object and its children at the end of the frame.
    void destroy();
    bool isDestroyed() const { return destroyRequested_ || !liveness_->alive; }

    Engine& engine() const { return engine_; }
    std::weak_ptr<Liveness> liveness() const { return liveness_; }

private:
    friend class Engine;
    friend class Component;

    Engine& engine_;
    std::string name_;
    std::string tag_;
    bool active_ = true;
    bool survives_ = false;
    bool destroyRequested_ = false;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    // World pose, kept until this object or one above it moves. What is kept here is kept in
    // every object above too, so marking stops at an object that keeps nothing.
    mutable Matrix4 world_{1.0f};
    mutable Matrix4 worldInverse_{1.0f};
    mutable Quaternion worldRotation_{1, 0, 0, 0};
    mutable bool worldKept_ = false;
    mutable bool inverseKept_ = false;
    mutable bool rotationKept_ = false;
    unsigned scaleRevision_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<Liveness> liveness_ = std::make_shared<Liveness>();

    void attach(std::unique_ptr<Component> component);
    const Matrix4& worldInverse() const;
    void moved();
    void rescaled();
    void refreshHierarchy();
};

}  // namespace engine
