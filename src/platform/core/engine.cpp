/*
 * Owns the scene's objects and drives each frame in a fixed order. A frame loads a pending scene,
 * takes input and posted work and advances the clocks; then come starts, physics ticks, frame
 * moments, tasks, GUI passes and end-of-frame tasks, and last the destroys. Requests to load or
 * destroy are only noted when made and carried out at the frame's edges, so callbacks can ask for
 * either and still return into live objects. The listener lists cache raw pointers and have to be
 * marked stale whenever components go.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <map>

#include "platform/core/log.h"

namespace engine {

namespace {

// Lists of Engine::listeners_.
constexpr int kFrameListeners = 0;
constexpr int kPhysicsListeners = 1;
constexpr int kGuiListeners = 2;

// Waits end a little early rather than a frame late when float sums of frame times fall just
// short of the exact value (0.5 s of 1/60 s frames is 30 frames, not 31).
constexpr double kTimeEpsilon = 1e-5;

Engine* g_current = nullptr;

// A static inside a function is built at first use, so scenes can be registered from the
// initialisers of other globals, whatever order those run in.
std::map<std::string, SceneBuilder>& sceneBuilders() {
    static std::map<std::string, SceneBuilder> builders;
    return builders;
}

}  // namespace

// Engines nest: the newest is current and its destructor brings back the one before, so they must
// be destroyed in the reverse order of their creation.
Engine::Engine() : previous_(g_current) {
    g_current = this;
}

Engine::~Engine() {
    std::vector<Object*> all;
    for (const auto& o : objects_) {
        all.push_back(o.get());
    }
    // Runs while this engine is still the current one, so onDisable and onDestroy can use
    // Engine::current(). The loop below then frees any coroutine that did not go with its owner.
    destroyObjects(all);
    for (TaskEntry& t : tasks_) {
        if (t.handle) {
            t.handle.destroy();
        }
    }
    g_current = previous_;
}

// Needs a live engine; exists() tells whether there is one.
Engine& Engine::current() {
    return *g_current;
}

bool Engine::exists() {
    return g_current != nullptr;
}

void Engine::registerScene(const std::string& name, SceneBuilder builder) {
    sceneBuilders()[name] = std::move(builder);
}

bool Engine::hasScene(const std::string& name) {
    return sceneBuilders().count(name) != 0;
}

// Takes effect at the start of the next runFrame. A second call before then replaces the first.
void Engine::loadScene(const std::string& name) {
    pendingScene_ = name;
}

Object& Engine::createObject(std::string name, Object* parent) {
    // The list holds pointers to the objects, so the reference returned here stays valid when the
    // list grows.
    objects_.push_back(std::make_unique<Object>(*this, std::move(name)));
    Object& o = *objects_.back();
    if (parent) {
        o.setParent(parent, false);
    }
    return o;
}

Object& Engine::instantiate(const Template& t) {
    return instantiate(t, t.position, t.rotation);
}

Object& Engine::instantiate(const Template& t, Vector3 position, Quaternion rotation) {
    // Components gathered in the batch get their onCreate in endBatch, after the template is built
    // and the object stands in its final place.
    beginBatch();
    Object& o = createObject(t.name);
    if (t.build) {
        t.build(o);
    }
    o.setPosition(position);
    o.setRotation(rotation);
    endBatch();
    return o;
}

Object* Engine::find(std::string_view name) const {
    for (const auto& o : objects_) {
        // The first match in list order wins. Objects waiting to be destroyed are skipped, but
        // inactive ones are found.
        if (o->name() == name && !o->isDestroyed()) {
            return o.get();
        }
    }
    return nullptr;
}

std::vector<Object*> Engine::findWithTag(std::string_view tag) const {
    std::vector<Object*> found;
    for (const auto& o : objects_) {
        if (o->tag() == tag && !o->isDestroyed()) {
            found.push_back(o.get());
        }
    }
    return found;
}

void Engine::beginBatch() {
    batches_.emplace_back();
}

// Must pair with beginBatch. The batch is taken off the stack before any callback runs, so an
// onCreate that instantiates something opens and closes a batch of its own. All creates come
// before the first enable, so an onEnable can rely on its neighbours in the batch having been
// created.
void Engine::endBatch() {
    const std::vector<Component*> batch = std::move(batches_.back());
    batches_.pop_back();
    for (Component* c : batch) {
        if (!c->created_ && !c->isDestroyed() && c->object().activeInHierarchy()) {
            c->created_ = true;
            c->onCreate();
        }
    }
    for (Component* c : batch) {
        c->refreshEffective();
    }
}

void Engine::setScreenSize(int width, int height) {
    screenWidth_ = width;
    screenHeight_ = height;
}

void Engine::addLowMemoryHandler(std::function<void()> handler) {
    lowMemoryHandlers_.push_back(std::move(handler));
}

void Engine::raiseLowMemory() {
    for (const auto& handler : lowMemoryHandlers_) {
        handler();
    }
}

void Engine::post(std::function<void()> work) {
    const std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(work));
}

void Engine::runPosted() {
    std::vector<std::function<void()>> work;
    {
        const std::lock_guard lock(postedMutex_);
        // The work runs after the lock is released: a job that posts another does not block on the
        // mutex, and the new job waits for the next call.
        work.swap(posted_);
    }
    for (const auto& w : work) {
        w();
    }
}

// --- Frames

void Engine::runFrame(const FrameInput& input, double elapsed) {
    ++frame_;
    loadPendingScene();
    // The observer gets the input as it came in, before key presses are filtered out for typing.
    if (frameObserver_) {
        frameObserver_(input, elapsed);
    }

    input_ = input;
    if (typing_) {
        std::erase_if(input_.events, [](const InputEvent& e) {
            return e.type == InputEvent::Type::KeyDown && typesText(e.key);
        });
    }
    if (input_.quit) {
        quitRequested_ = true;
    }
    runPosted();
    // The background_ flag lets each change through once. If both arrive in one frame, the pause
    // is delivered first, then the return.
    if (input_.background && !background_) {
        background_ = true;
        deliverAppPause(true);
    }
    if (input_.foreground && background_) {
        background_ = false;
        deliverAppPause(false);
    }

    // Unscaled time takes the whole elapsed time, while game time is capped and scaled: after a
    // long stall the game moves on by one capped frame. At time scale 0 game time stands still, so
    // waits in seconds do not end, but waits for the next frame do.
    unscaledTime_ += elapsed;
    deltaTime_ = static_cast<float>(std::min(elapsed, double(Time::kMaxFrameTime))) * timeScale_;
    gameTime_ += deltaTime_;

    runStarts();
    runPhysicsTicks();
    forEachReady(kFrameListeners, Component::kFrameMoment, [](Component& c) { c.onFrame(); });
    resumeTasks(false);

    if (renderer_) {
        renderer_->beginFrame();
    }
    runGuiPasses();
    if (renderer_) {
        renderer_->endFrame();
    }

    resumeTasks(true);
    flushDestroys();
}

// Rebuilds the lists only after something marked them stale. A component starts out in all three;
// the default version of a moment sets its unheard_ bit, which leaves it out of that list at the
// next rebuild. Disabled components are listed too, as their state is not looked at here.
const std::vector<Component*>& Engine::listenersOf(int moment) {
    if (listenersStale_) {
        listenersStale_ = false;
        for (std::vector<Component*>& list : listeners_) {
            list.clear();
        }
        // The order must match the kFrameListeners, kPhysicsListeners and kGuiListeners indices.
        constexpr unsigned char kBits[] = {Component::kFrameMoment, Component::kPhysicsMoment,
                                           Component::kGuiMoment};
        forEachComponent([&](Component& c) {
            for (int m = 0; m < 3; ++m) {
                if ((c.unheard_ & kBits[m]) == 0) {
                    listeners_[m].push_back(&c);
                }
            }
        });
    }
    return listeners_[moment];
}

void Engine::runStarts() {
    if (!startDue_) {
        return;
    }
    // A start that enables another component marks it due again, for the next frame's look.
    startDue_ = false;
    forEachComponent([](Component& c) {
        if (c.effective_ && !c.started_) {
            // Set before the call and not cleared here, so disabling and enabling again does not
            // bring a second onStart.
            c.started_ = true;
            c.onStart();
        }
    });
}

void Engine::runPhysicsTicks() {
    physicsAccumulator_ += deltaTime_;
    // Runs as many fixed steps as fit and carries the rest over: 2.5 steps of time give two ticks
    // and leave half a step. The tolerance can leave the accumulator very slightly below 0, which
    // the next frame makes up.
    while (physicsAccumulator_ >= Time::kPhysicsStep - kTimeEpsilon) {
        physicsAccumulator_ -= Time::kPhysicsStep;
        inPhysicsTick_ = true;
        // Components act before the simulation, so what they change in onPhysics counts in this
        // same step; the contacts it reports are delivered before the next tick.
        forEachReady(kPhysicsListeners, Component::kPhysicsMoment,
                     [](Component& c) { c.onPhysics(); });
        if (physics_) {
            deliverTriggers(physics_->simulate(Time::kPhysicsStep));
        }
        inPhysicsTick_ = false;
    }
}

// Each side of a contact hears of the other. By index: a handler may add components.
void Engine::deliverTriggers(const std::vector<std::pair<Object*, Object*>>& contacts) {
    for (const auto& [a, b] : contacts) {
        for (Object* self : {a, b}) {
            Object& other = self == a ? *b : *a;
            for (size_t j = 0; j < self->components_.size(); ++j) {
                Component& c = *self->components_[j];
                // Checked for each component in turn, so one that an earlier handler disabled
                // hears nothing.
                if (c.effective_) {
                    c.onTrigger(other);
                }
            }
        }
    }
}

// Makes one pass for each event and a last one without any, so two events mean three passes and
// onGui can run several times in a frame.
void Engine::runGuiPasses() {
    for (const InputEvent& event : input_.events) {
        runGuiPass(&event);
    }
    runGuiPass(nullptr);
}

void Engine::runGuiPass(const InputEvent* event) {
    if (gui_) {
        gui_->beginPass(event);
    }
    forEachReady(kGuiListeners, Component::kGuiMoment, [this](Component& c) {
        if (gui_) {
            gui_->beginComponent();
        }
        c.onGui();
    });
    if (gui_) {
        gui_->endPass();
    }
}

// --- Frame tasks

void Engine::registerTask(Component& owner, Task::Handle handle) {
    const Wait wait = handle.promise().wait;
    tasks_.push_back({&owner, handle, frame_, gameTime_ + wait.seconds});
}

void Engine::endTasksOf(const Component& owner) {
    for (TaskEntry& t : tasks_) {
        if (t.owner != &owner || t.cancelled) {
            continue;
        }
        t.cancelled = true;
        // A coroutine must not be destroyed while it runs, as when a task ends its own component.
        // It is only marked here, and resumeTasks destroys it once it has returned. Entries stay
        // in the list because resumeTasks may be walking it by index.
        if (t.handle && t.handle != runningTask_) {
            t.handle.destroy();
            t.handle = nullptr;
        }
    }
}

void Engine::resumeTasks(bool endOfFrame) {
    // Only tasks already waiting when this step began are due: one started or re-waiting during
    // the step waits for the next occasion.
    const size_t due = tasks_.size();
    for (size_t i = 0; i < due; ++i) {
        // A copy, because the resumed task may start others and make the vector move its entries;
        // the entry is looked up again afterwards.
        TaskEntry entry = tasks_[i];
        if (entry.cancelled || !entry.handle) {
            continue;
        }
        const Wait wait = entry.handle.promise().wait;
        bool resume = false;
        if (endOfFrame) {
            // No frame check here: a task started during this frame's updates that waits for the
            // end of the frame resumes in the same frame.
            resume = wait.kind == WaitKind::EndOfFrame;
        } else if (entry.frameRegistered < frame_) {
            resume = wait.kind == WaitKind::NextFrame ||
                     (wait.kind == WaitKind::Seconds && gameTime_ >= entry.wakeTime - kTimeEpsilon);
        }
        if (!resume) {
            continue;
        }
        runningTask_ = entry.handle;
        entry.handle.resume();
        runningTask_ = nullptr;
        TaskEntry& after = tasks_[i];
        if (after.cancelled || entry.handle.done()) {
            entry.handle.destroy();
            after.handle = nullptr;
            after.cancelled = true;
            continue;
        }
        after.frameRegistered = frame_;
        // Counted from the moment of waking, not from the time asked for, so a task that wakes
        // late also starts its next wait late.
        after.wakeTime = gameTime_ + entry.handle.promise().wait.seconds;
    }
    tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(),
                                [](const TaskEntry& t) { return t.cancelled || !t.handle; }),
                 tasks_.end());
}

// --- Destroys and scene loads

void Engine::requestDestroy(Object& object) {
    // The flag keeps a second request from queueing the same object twice.
    if (!object.destroyRequested_) {
        object.destroyRequested_ = true;
        pendingObjectDestroys_.push_back(&object);
    }
}

void Engine::requestDestroy(Component& component) {
    if (!component.destroyRequested_) {
        component.destroyRequested_ = true;
        pendingComponentDestroys_.push_back(&component);
    }
}

void Engine::flushDestroys() {
    // Destroys requested by destroy moments wait for the next frame's flush.
    const std::vector<Component*> components = std::move(pendingComponentDestroys_);
    pendingComponentDestroys_.clear();
    for (Component* c : components) {
        destroyNow(*c);
    }
    const std::vector<Object*> objects = std::move(pendingObjectDestroys_);
    pendingObjectDestroys_.clear();
    for (Object* o : objects) {
        destroyNow(*o);
    }
}

void Engine::destroyNow(Component& component) {
    Object& owner = component.object();
    // Tasks end first, so none can resume on a component that is going. onDestroy is called only
    // where onCreate was.
    endTasksOf(component);
    if (component.effective_) {
        component.effective_ = false;
        component.onDisable();
    }
    if (component.created_) {
        component.onDestroy();
    }
    component.liveness_->alive = false;
    auto& list = owner.components_;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const auto& c) { return c.get() == &component; }),
               list.end());
    noteListenersChanged();
}

void Engine::destroyNow(Object& object) {
    std::vector<Object*> subtree;
    collectForDestroy(object, subtree);
    if (object.parent_) {
        // Only the top of the subtree is unlinked: its parent stays and would keep a dangling
        // pointer, while the links further down go with the objects.
        auto& siblings = object.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &object), siblings.end());
    }
    destroyObjects(subtree);
}

// Every component of these objects is disabled first, then destroyed, and the objects go.
void Engine::destroyObjects(const std::vector<Object*>& doomed) {
    for (Object* o : doomed) {
        for (auto& c : o->components_) {
            endTasksOf(*c);
            if (c->effective_) {
                c->effective_ = false;
                c->onDisable();
            }
        }
    }
    for (Object* o : doomed) {
        for (auto& c : o->components_) {
            if (c->created_) {
                c->onDestroy();
            }
            c->liveness_->alive = false;
        }
        o->liveness_->alive = false;
    }
    // Memory is freed only after every callback has run, so an onDestroy can still reach other
    // objects of the same group.
    removeObjects(doomed);
}

void Engine::collectForDestroy(Object& root, std::vector<Object*>& out) {
    out.push_back(&root);
    for (Object* child : root.children_) {
        collectForDestroy(*child, out);
    }
}

void Engine::removeObjects(const std::vector<Object*>& doomed) {
    auto isDoomed = [&](const Object* o) {
        return std::find(doomed.begin(), doomed.end(), o) != doomed.end();
    };
    // Callbacks of this teardown may have asked to destroy objects that are about to go; such
    // requests are dropped, or the next flush would follow dead pointers.
    pendingObjectDestroys_.erase(
        std::remove_if(pendingObjectDestroys_.begin(), pendingObjectDestroys_.end(), isDoomed),
        pendingObjectDestroys_.end());
    // Has to come before the objects are erased, since it asks each pending component for its
    // object.
    pendingComponentDestroys_.erase(
        std::remove_if(pendingComponentDestroys_.begin(), pendingComponentDestroys_.end(),
                       [&](const Component* c) { return isDoomed(&c->object()); }),
        pendingComponentDestroys_.end());
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [&](const auto& o) { return isDoomed(o.get()); }),
                   objects_.end());
    noteListenersChanged();
}

void Engine::shiftOrigin(Vector3 by) {
    moveRoots(by, false);
    // The offset adds up the shifts, so position plus offset is the place in the unshifted scene:
    // x = 1005 shifted by 1000 becomes 5 with offset 1000. Doubles keep the sum accurate far out.
    originOffset_ += glm::dvec3(by);
    if (physics_) {
        physics_->shiftOrigin(by);
    }
    forEachComponent([by](Component& c) {
        if (c.created_ && !c.isDestroyed()) {
            c.onOriginShift(by);
        }
    });
}

void Engine::moveRoots(Vector3 by, bool survivorsOnly) {
    if (by == Vector3(0, 0, 0)) {
        return;
    }
    for (const auto& o : objects_) {
        if (!o->parent() && (!survivorsOnly || o->survivesSceneLoads())) {
            o->setPosition(o->position() - by);
        }
    }
}

void Engine::loadPendingScene() {
    if (!pendingScene_) {
        return;
    }
    const std::string name = *pendingScene_;
    // Cleared before anything runs, so an unknown name is reported once and a load requested by
    // the callbacks below is kept for the next frame.
    pendingScene_.reset();
    const auto it = sceneBuilders().find(name);
    if (it == sceneBuilders().end()) {
        Log::error("scene: no scene named " + name);
        return;
    }
    std::vector<Object*> doomed;
    for (const auto& o : objects_) {
        if (!o->survivesSceneLoads()) {
            doomed.push_back(o.get());
        }
    }
    destroyObjects(doomed);
    // The new scene starts at the origin; what survives goes back to where it stood in it.
    moveRoots(-Vector3(originOffset_), true);
    originOffset_ = {0, 0, 0};
    quietScreen_ = false;
    tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(),
                                [](const TaskEntry& t) { return t.cancelled || !t.handle; }),
                 tasks_.end());

    sceneName_ = name;
    if (sceneLoadObserver_) {
        sceneLoadObserver_(name);
    }
    // The batch holds back the create moments until the whole scene is built, so an onCreate can
    // find objects that the builder made after its own.
    beginBatch();
    it->second(*this);
    endBatch();
}

// Waiting tasks keep their wake times, which are points in game time: one due at 12 has half a
// second left once the clock is set to 11.5.
void Engine::setClock(const Clock& clock) {
    unscaledTime_ = clock.unscaledTime;
    gameTime_ = clock.gameTime;
    physicsAccumulator_ = clock.physicsAccumulator;
    setTimeScale(clock.timeScale);
}

void Engine::deliverAppPause(bool paused) {
    forEachComponent([paused](Component& c) {
        // Tests created_ rather than effective_, so disabled components on active objects hear of
        // the pause too.
        if (c.created_ && !c.isDestroyed() && c.object().activeInHierarchy()) {
            c.onAppPause(paused);
        }
    });
}

}  // namespace engine
