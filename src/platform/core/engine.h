#pragma once
// The engine: owns the scene's objects and frame tasks and runs one frame at a time in a fixed
// order (scene load, input, time, first-frame steps, physics ticks, frame ticks, frame tasks,
// drawing with the GUI passes, end-of-frame tasks, destroys). Backends feed it input and
// elapsed time; tests drive it the same way.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/systems.h"
#include "platform/core/task.h"
#include "platform/core/time.h"

namespace engine {

// A template object: configured once, cloned at run time.
struct Template {
    std::string name;
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    // Fills a fresh object (components, children, field values).
    std::function<void(Object&)> build;
};

// Builds a scene's objects into the engine (the "editor data" of a scene).
using SceneBuilder = std::function<void(Engine&)>;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process (the last one constructed and still alive).
    static Engine& current();
    static bool exists();

    // --- Scenes and objects
    static void registerScene(const std::string& name, SceneBuilder builder);
    static bool hasScene(const std::string& name);
    // Asks for the scene to be loaded at the start of the next frame.
    void loadScene(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }

    // Creates an object. During scene building and template cloning the components' moments
    // wait until the whole batch is built.
    Object& createObject(std::string name, Object* parent = nullptr);
    // Clones a template at a pose (the template's own pose when none is given).
    Object& instantiate(const Template& t);
    Object& instantiate(const Template& t, Vector3 position, Quaternion rotation);
    const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }
    Object* find(std::string_view name) const;
    std::vector<Object*> findWithTag(std::string_view tag) const;

    // --- Floating origin
    // Moves every root object back by `by`, so that far from the start coordinates stay small and
    // a float step keeps its size. Physics and components' onOriginShift follow. Whole-unit shifts
    // of objects near the walker are exact, so nothing in the simulation notices.
    void shiftOrigin(Vector3 by);
    // How far the origin has moved since the scene was loaded: a world position is an object's
    // position plus this.
    glm::dvec3 originOffset() const { return originOffset_; }

    // --- Frames
    // Runs one frame with the elapsed unscaled time since the previous one.
    void runFrame(const FrameInput& input, double elapsed);
    const FrameInput& input() const { return input_; }

    // --- Recording a stretch of a session and playing it again
    // The clocks a session stands at between frames; a recording taken from a scene load
    // carries them, so its replay starts at the same times and repeats bit for bit.
    struct Clock {
        double unscaledTime = 0;
        double gameTime = 0;
        double physicsAccumulator = 0;
        float timeScale = 1;
    };
    Clock clock() const { return {unscaledTime_, gameTime_, physicsAccumulator_, timeScale_}; }
    void setClock(const Clock& clock);
    // Told a scene's name just before its objects are built.
    void setSceneLoadObserver(std::function<void(const std::string&)> observer) {
        sceneLoadObserver_ = std::move(observer);
    }
    // Told each frame's input and elapsed time, after the frame's scene load.
    void setFrameObserver(std::function<void(const FrameInput&, double)> observer) {
        frameObserver_ = std::move(observer);
    }

    // --- Time
    float deltaTime() const { return inPhysicsTick_ ? Time::kPhysicsStep : deltaTime_; }
    double gameTime() const { return gameTime_; }
    double unscaledTime() const { return unscaledTime_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    long frameCount() const { return frame_; }

    // --- Collaborators (not owned unless given as unique_ptr)
    void setPhysics(std::unique_ptr<PhysicsSystem> physics) { physics_ = std::move(physics); }
    PhysicsSystem* physics() const { return physics_.get(); }
    void setGui(GuiSystem* gui) { gui_ = gui; }
    void setRenderer(RenderSystem* renderer) { renderer_ = renderer; }
    // False for a session nobody sees (a headless run, a replay checked on a server): what only
    // shows need not be worked out.
    bool seen() const { return !gui_ || gui_->draws(); }

    // --- Application
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    // A screen whose only motion is slow (an idle menu) asks for fewer frames: a window then runs
    // at a quarter of the target rate. A scene load ends it.
    void setQuietScreen(bool quiet) { quietScreen_ = quiet; }
    // The rate a window runs frames at now.
    int frameRateNow() const {
        return quietScreen_ ? std::max(1, targetFrameRate_ / kQuietDivisor) : targetFrameRate_;
    }
    bool screenNeverSleeps() const { return neverSleep_; }
    void setScreenNeverSleeps(bool never) { neverSleep_ = never; }
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void setScreenSize(int width, int height);
    bool inBackground() const { return background_; }
    // The platform reports memory pressure; handlers run on the main thread.
    void addLowMemoryHandler(std::function<void()> handler);
    void raiseLowMemory();
    // Work handed over from other threads, run at the start of the next frame.
    void post(std::function<void()> work);
    // A text field has the focus: from the next frame on, the keys that type characters reach
    // the game only as the text they type, so they fire no shortcut.
    void setTyping(bool typing) { typing_ = typing; }
    bool typing() const { return typing_; }

    // Internal to the engine's own classes.
    void registerTask(Component& owner, Task::Handle handle);
    void endTasksOf(const Component& owner);
    void requestDestroy(Object& object);
    void requestDestroy(Component& component);
    bool building() const { return !batches_.empty(); }
    // Objects created between these two calls get their components' moments together at the end.
    void beginBatch();
    void endBatch();
    void deferLifecycle(Component& component) { batches_.back().push_back(&component); }
    // A component became enabled that has not had its first-frame step yet.
    void noteStartDue() { startDue_ = true; }
    // A component came or went, or was found not to hear one of the frame's moments.
    void noteListenersChanged() { listenersStale_ = true; }

private:
    struct TaskEntry {
        Component* owner;
        Task::Handle handle;
        long frameRegistered;
        double wakeTime;
        bool cancelled = false;
    };

    std::vector<std::unique_ptr<Object>> objects_;
    // For each of the frame's moments (frame, physics, GUI), the components that may hear it in
    // scene order; remade before a pass when stale. A component that comes during a pass has not
    // had its first-frame step and so would not hear it, and none goes before the frame's end.
    std::vector<Component*> listeners_[3];
    bool listenersStale_ = true;
    std::vector<TaskEntry> tasks_;
    std::vector<Object*> pendingObjectDestroys_;
    std::vector<Component*> pendingComponentDestroys_;
    // Components whose creation and enabling wait for their batch (scene or clone) to be built.
    std::vector<std::vector<Component*>> batches_;
    std::string sceneName_;
    std::optional<std::string> pendingScene_;

    FrameInput input_;
    glm::dvec3 originOffset_{0, 0, 0};
    long frame_ = 0;
    float deltaTime_ = 0;
    double gameTime_ = 0;
    double unscaledTime_ = 0;
    double physicsAccumulator_ = 0;
    float timeScale_ = 1;
    bool inPhysicsTick_ = false;
    bool startDue_ = false;
    Task::Handle runningTask_ = nullptr;

    std::unique_ptr<PhysicsSystem> physics_;
    GuiSystem* gui_ = nullptr;
    RenderSystem* renderer_ = nullptr;

    static constexpr int kQuietDivisor = 4;
    int targetFrameRate_ = 60;
    bool quietScreen_ = false;
    bool neverSleep_ = false;
    bool quitRequested_ = false;
    bool background_ = false;
    bool typing_ = false;
    int screenWidth_ = 1280;
    int screenHeight_ = 720;
    std::vector<std::function<void()>> lowMemoryHandlers_;
    std::vector<std::function<void()>> posted_;
    std::mutex postedMutex_;
    std::function<void(const std::string&)> sceneLoadObserver_;
    std::function<void(const FrameInput&, double)> frameObserver_;

    Engine* previous_ = nullptr;

    void loadPendingScene();
    void moveRoots(Vector3 by, bool survivorsOnly);
    // Visits every component in scene order; objects and components added on the way are visited
    // too, so the visit goes by index.
    template <class F>
    void forEachComponent(F&& visit) {
        for (size_t i = 0; i < objects_.size(); ++i) {
            Object& o = *objects_[i];
            for (size_t j = 0; j < o.components_.size(); ++j) {
                visit(*o.components_[j]);
            }
        }
    }
    // The components that may hear a moment (an index into listeners_), in scene order.
    const std::vector<Component*>& listenersOf(int moment);
    // Visits, in scene order, the components past their first-frame step that still hear a
    // moment (its list in listeners_ and its bit).
    template <class F>
    void forEachReady(int listeners, unsigned char bit, F&& visit) {
        const std::vector<Component*>& hearing = listenersOf(listeners);
        for (size_t i = 0; i < hearing.size(); ++i) {
            Component& c = *hearing[i];
            if (c.effective_ && c.started_ && (c.unheard_ & bit) == 0) {
                visit(c);
            }
        }
    }
    void runStarts();
    void runPhysicsTicks();
    void deliverTriggers(const std::vector<std::pair<Object*, Object*>>& contacts);
    void resumeTasks(bool endOfFrame);
    void runGuiPasses();
    void runGuiPass(const InputEvent* event);
    void flushDestroys();
    void destroyNow(Object& object);
    void destroyNow(Component& component);
    void collectForDestroy(Object& root, std::vector<Object*>& out);
    void destroyObjects(const std::vector<Object*>& doomed);
    void removeObjects(const std::vector<Object*>& doomed);
    void deliverAppPause(bool paused);
    void runPosted();
};

}  // namespace engine
