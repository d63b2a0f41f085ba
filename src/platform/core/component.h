#pragma once
// A component: behaviour attached to a scene object, called by the engine at fixed moments.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/task.h"

namespace engine {

class Object;
class Engine;

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Object& object() const { return *object_; }

    bool enabled() const { return enabled_; }
    // Changes the enabled flag; the enabled/disabled moments follow the effective state.
    void setEnabled(bool enabled);
    // Enabled, created, and on an object active in the hierarchy.
    bool isActiveAndEnabled() const { return effective_; }
    // Removes the component at the end of the frame.
    void destroy();
    bool isDestroyed() const { return destroyRequested_ || !liveness_->alive; }

    // Starts a frame task owned by this component. Its first step has already run (inside the
    // call that made the task); the engine resumes it from here on.
    void startTask(Task task);

    // Registers a handler for a by-name message sent to this component's object.
    void onMessage(std::string name, std::function<void()> handler);

    // Moments. Names say when the engine calls them. Most components have no use for some of
    // the moments of every frame: the first call of one that is not overridden marks it, and the
    // engine calls it no more.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() {}
    virtual void onFrame() { unheard(kFrameMoment); }
    virtual void onPhysics() { unheard(kPhysicsMoment); }
    virtual void onGui() { unheard(kGuiMoment); }
    virtual void onTrigger(Object& /*other*/) {}
    virtual void onAppPause(bool /*paused*/) {}
    virtual void onDestroy() {}
    // The world moved back by `by` (Engine::shiftOrigin): positions kept outside the objects'
    // transforms follow here. Called on every created component, enabled or not.
    virtual void onOriginShift(Vector3 /*by*/) {}

    std::weak_ptr<Liveness> liveness() const { return liveness_; }

private:
    friend class Object;
    friend class Engine;

    static constexpr unsigned char kFrameMoment = 1;
    static constexpr unsigned char kPhysicsMoment = 2;
    static constexpr unsigned char kGuiMoment = 4;

    Object* object_ = nullptr;
    unsigned char unheard_ = 0;
    bool enabled_ = true;
    bool created_ = false;
    bool effective_ = false;
    bool started_ = false;
    bool destroyRequested_ = false;
    std::shared_ptr<Liveness> liveness_ = std::make_shared<Liveness>();
    std::vector<std::pair<std::string, std::function<void()>>> messages_;

    // Brings the enabled/disabled moments in line with the effective state.
    void refreshEffective();
    void unheard(unsigned char moment);
};

}  // namespace engine
