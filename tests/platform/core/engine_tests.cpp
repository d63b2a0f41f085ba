/*
 * Checks the order and timing of what the engine tells its components, and of the tasks they run,
 * by stepping frames by hand. Components write short notes such as "a.start" through note() into
 * the events list of the running fixture, and a test compares that list or looks up counts and
 * positions in it. Where only a number matters, a component keeps its own counter, which the test
 * reads directly. Unless a test passes a duration, a frame lasts 1/60 s, so the expected counts
 * follow from plain arithmetic.
 */
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "support/engine_test.h"

using namespace engine;

namespace {

// Points into the living fixture and is null outside it. The fixture's destructor clears it before
// events goes away and the base class is torn down, so a component that ends later finds null and
// writes nothing.
std::vector<std::string>* g_events = nullptr;

void note(const std::string& what) {
    if (g_events) {
        g_events->push_back(what);
    }
}

// Records every moment it sees, by name.
class Recorder : public Component {
public:
    explicit Recorder(std::string name, bool startDisabled = false)
        : name_(std::move(name)), startDisabled_(startDisabled) {
        // Registered in the constructor, so the handler is in place even for a recorder that
        // disables itself in onCreate.
        onMessage("Inicializar", [this] { note(name_ + ".message"); });
    }
    void onCreate() override {
        note(name_ + ".create");
        // Creation comes before the enabling step, so a recorder disabled here notes neither
        // .enable nor .disable.
        if (startDisabled_) {
            setEnabled(false);
        }
    }
    void onEnable() override { note(name_ + ".enable"); }
    void onDisable() override { note(name_ + ".disable"); }
    void onStart() override { note(name_ + ".start"); }
    void onFrame() override { note(name_ + ".frame"); }
    void onGui() override { note(name_ + ".gui"); }
    void onDestroy() override { note(name_ + ".destroy"); }
    void onAppPause(bool paused) override { note(name_ + (paused ? ".paused" : ".resumed")); }

private:
    std::string name_;
    bool startDisabled_;
};

class EngineSemantics : public EngineTest {
protected:
    std::vector<std::string> events;
    EngineSemantics() { g_events = &events; }
    ~EngineSemantics() override { g_events = nullptr; }

    int count(const std::string& what) const {
        return static_cast<int>(std::count(events.begin(), events.end(), what));
    }
    // Position of the first occurrence, or -1 when it was never noted.
    int indexOf(const std::string& what) const {
        const auto it = std::find(events.begin(), events.end(), what);
        return it == events.end() ? -1 : static_cast<int>(it - events.begin());
    }
};

TEST_F(EngineSemantics, SceneLoadCreatesAllThenEnablesAllThenStartsBeforeFirstFrameTick) {
    Engine::registerScene("order", [](Engine& e) {
        e.createObject("a").addComponent<Recorder>("a");
        e.createObject("b").addComponent<Recorder>("b");
    });
    engine.loadScene("order");
    frame();
    // Four moments for two components make eight notes; whatever the frame adds after them, such
    // as the gui notes, is left out.
    const std::vector<std::string> firstFrame(events.begin(), events.begin() + 8);
    EXPECT_EQ(firstFrame, (std::vector<std::string>{"a.create", "b.create", "a.enable", "b.enable",
                                                    "a.start", "b.start", "a.frame", "b.frame"}));
}

TEST_F(EngineSemantics, ComponentDisabledAtCreationGetsNoEnableStartOrTicksUntilEnabled) {
    Object& o = engine.createObject("o");
    Recorder& r = o.addComponent<Recorder>("r", true);
    frames(3);
    EXPECT_EQ(events, std::vector<std::string>{"r.create"});
    r.setEnabled(true);
    // The start held back while the recorder was disabled comes now, ahead of its first tick.
    frame();
    EXPECT_EQ(events,
              (std::vector<std::string>{"r.create", "r.enable", "r.start", "r.frame", "r.gui"}));
}

TEST_F(EngineSemantics, MessageReachesEveryComponentEnabledOrNot) {
    Object& o = engine.createObject("o");
    o.addComponent<Recorder>("x", true);
    o.addComponent<Recorder>("y");
    o.sendMessage("Inicializar");
    // No component handles this name, and the call passes without adding a note.
    o.sendMessage("Desconhecida");
    EXPECT_EQ(count("x.message"), 1);
    EXPECT_EQ(count("y.message"), 1);
}

TEST_F(EngineSemantics, ReloadDestroysSceneKeepsSurvivorsAndCreatesAnew) {
    Engine::registerScene("s",
                          [](Engine& e) { e.createObject("local").addComponent<Recorder>("l"); });
    engine.createObject("keeper").addComponent<Recorder>("k");
    engine.find("keeper")->keepAcrossScenes();
    engine.loadScene("s");
    frame();
    engine.loadScene("s");
    frame();
    // Two loads make two locals, but only the first is destroyed: the second belongs to the scene
    // that is still loaded.
    EXPECT_EQ(count("l.create"), 2);
    EXPECT_EQ(count("l.destroy"), 1);
    EXPECT_EQ(count("k.destroy"), 0);
    EXPECT_NE(engine.find("keeper"), nullptr);
    EXPECT_EQ(engine.sceneName(), "s");
    EXPECT_LT(indexOf("l.disable"), indexOf("l.destroy"));
}

TEST_F(EngineSemantics, AppPauseReachesComponentsOnActiveObjects) {
    // The recorder is disabled from its creation and still hears both the pause and the resume.
    engine.createObject("o").addComponent<Recorder>("r", true);
    FrameInput in;
    in.background = true;
    frame(in);
    in = {};
    in.foreground = true;
    frame(in);
    EXPECT_EQ(count("r.paused"), 1);
    EXPECT_EQ(count("r.resumed"), 1);
}

TEST_F(EngineSemantics, DestroyTakesEffectAtEndOfFrame) {
    Object& o = engine.createObject("o");
    o.addComponent<Recorder>("r");
    frame();
    o.destroy();
    // destroy() has only been asked for: the component gets its onDestroy within the next frame,
    // not inside the call.
    EXPECT_EQ(count("r.destroy"), 0);
    frame();
    EXPECT_EQ(count("r.destroy"), 1);
    EXPECT_EQ(engine.find("o"), nullptr);
}

// Adds a recorder to another object on its first frame tick, and takes one away on its second.
class Changer : public Component {
public:
    // The test must set both pointers before the first frame, since onFrame uses them unchecked.
    Object* target = nullptr;
    Component* doomed = nullptr;
    int ticks = 0;

    void onFrame() override {
        ++ticks;
        if (ticks == 1) {
            target->addComponent<Recorder>("late");
        } else if (ticks == 2) {
            doomed->destroy();
        }
    }
};

TEST_F(EngineSemantics, ComponentsThatComeOrGoMidRunHearTheFramesOfTheirTimeInTheScene) {
    Object& a = engine.createObject("a");
    Component& early = a.addComponent<Recorder>("early");
    Changer& changer = engine.createObject("b").addComponent<Changer>();
    changer.target = &a;
    changer.doomed = &early;
    frame();
    // Added during the first frame's ticks: started and ticked from the next frame on.
    EXPECT_EQ(count("late.create"), 1);
    EXPECT_EQ(count("late.frame"), 0);
    frame();
    frame();
    EXPECT_EQ(count("late.start"), 1);
    // Three frames have run and the first does not count for it: 3 - 1 = 2 ticks, and as many gui
    // passes.
    EXPECT_EQ(count("late.frame"), 2);
    EXPECT_EQ(count("late.gui"), 2);
    // Destroyed at the end of the second frame: it hears no third.
    EXPECT_EQ(count("early.frame"), 2);
    EXPECT_EQ(count("early.destroy"), 1);
}

// --- Frame tasks

class Tasker : public Component {
public:
    std::vector<std::string> log;
    int steps = 0;

    // Never finishes by itself. The step is counted before the wait, so after n frames steps is n
    // + 1: one from startTask and one for each frame.
    Task Counting() {
        for (;;) {
            ++steps;
            co_await nextFrame();
        }
    }
    // Logs the number of the frame it resumes in, so a test can check the exact moment and not
    // only that the wait ended.
    Task WaitSeconds(double s) {
        log.push_back("before");
        co_await seconds(s);
        log.push_back("after@" + std::to_string(Engine::current().frameCount()));
    }
    // Writes with note() instead of log, so its entry lands in the same list as the gui notes and
    // their order shows.
    Task EndOfFrameAfterGui() {
        co_await endOfFrame();
        note("task.endOfFrame");
    }
};

class GuiNoter : public Component {
    void onGui() override { note("gui"); }
};

TEST_F(EngineSemantics, FirstStepRunsInsideTheStartingCall) {
    Tasker& t = engine.createObject("t").addComponent<Tasker>();
    t.startTask(t.Counting());
    EXPECT_EQ(t.steps, 1);
    frame();
    EXPECT_EQ(t.steps, 2);
}

TEST_F(EngineSemantics, TaskKeepsRunningWhileItsComponentIsDisabled) {
    Tasker& t = engine.createObject("t").addComponent<Tasker>();
    t.startTask(t.Counting());
    t.setEnabled(false);
    frames(3);
    // One step from startTask and one for each of the three frames.
    EXPECT_EQ(t.steps, 4);
}

TEST_F(EngineSemantics, TaskEndsWhenObjectIsDeactivatedOrComponentDestroyed) {
    Object& o = engine.createObject("t");
    Tasker& t = o.addComponent<Tasker>();
    t.startTask(t.Counting());
    o.setActive(false);
    frames(2);
    // The one step is from startTask; the two frames after the deactivation add none.
    EXPECT_EQ(t.steps, 1);
    o.setActive(true);
    t.startTask(t.Counting());
    t.destroy();
    frames(3);  // the component is gone; its task must not touch it
    // Looked up through the object, because t refers to a component that no longer exists.
    EXPECT_EQ(engine.find("t")->getComponent<Tasker>(), nullptr);
}

TEST_F(EngineSemantics, SecondsFreezeAtTimeScaleZeroWhileFrameWaitsGoOn) {
    Tasker& t = engine.createObject("t").addComponent<Tasker>();
    t.startTask(t.WaitSeconds(0.5));
    t.startTask(t.Counting());
    // At scale 0 the 100 frames bring the half second no closer, while Counting reaches 1 + 100 =
    // 101 steps.
    engine.setTimeScale(0);
    frames(100);
    EXPECT_EQ(t.log, std::vector<std::string>{"before"});
    EXPECT_EQ(t.steps, 101);
    engine.setTimeScale(1);
    const long resumeFrame = engine.frameCount() + 30;  // 0.5 s of 1/60 s frames
    frames(30);
    ASSERT_EQ(t.log.size(), 2u);
    EXPECT_EQ(t.log[1], "after@" + std::to_string(resumeFrame));
}

TEST_F(EngineSemantics, EndOfFrameRunsAfterTheGuiPassesOfTheSameFrame) {
    engine.createObject("g").addComponent<GuiNoter>();
    Tasker& t = engine.createObject("t").addComponent<Tasker>();
    frame();
    // Drops the gui note of the frame before, so that only the frame with the task is compared.
    events.clear();
    t.startTask(t.EndOfFrameAfterGui());
    FrameInput in;
    // The pointer event brings a gui pass of its own: a plain frame has one, this frame has two.
    in.events.push_back({InputEvent::Type::PointerDown, {1, 1}});
    frame(in);
    EXPECT_EQ(events, (std::vector<std::string>{"gui", "gui", "task.endOfFrame"}));
}

TEST_F(EngineSemantics, FrameTimeIsCappedAndScaled) {
    frame({}, 1.0);
    EXPECT_FLOAT_EQ(engine.deltaTime(), 1.0f / 3.0f);
    engine.setTimeScale(0.5f);
    frame({}, 0.1);
    EXPECT_FLOAT_EQ(engine.deltaTime(), 0.05f);
    // Game time adds the capped and scaled frames, 1/3 + 0.1 * 0.5, while unscaled time adds the
    // durations as given, 1.0 + 0.1.
    EXPECT_NEAR(engine.gameTime(), 1.0 / 3.0 + 0.05, 1e-6);
    EXPECT_NEAR(engine.unscaledTime(), 1.1, 1e-9);
}

class PhysicsCounter : public Component {
public:
    int ticks = 0;
    float stepSeen = 0;
    void onPhysics() override {
        ++ticks;
        // Inside a physics tick the delta is the fixed step of 0.02 s, not the frame's 1/60 s.
        stepSeen = Time::deltaTime();
    }
};

TEST_F(EngineSemantics, OnePhysicsTickPerStepOfScaledTime) {
    PhysicsCounter& p = engine.createObject("p").addComponent<PhysicsCounter>();
    frames(60);  // one second
    // 1 s / 0.02 s = 50 ticks over 60 frames, so some frames pass without one.
    EXPECT_EQ(p.ticks, 50);
    EXPECT_FLOAT_EQ(p.stepSeen, 0.02f);
    // No scaled time passes from here on, so the next 60 frames leave the count at 50.
    engine.setTimeScale(0);
    frames(60);
    EXPECT_EQ(p.ticks, 50);
}

}  // namespace
