/*
 * Exercises the engine's object life cycle, node tree, layout maths and coroutine tasks without a
 * window. Each test builds its own Engine, changes nodes or starts tasks, then steps time by hand
 * with RunFrames, so results can be checked to the exact frame. Components report through a log
 * the test owns, and tasks report through pointers to the test's locals, so those locals must stay
 * alive while anything may still write to them. Several effects wait for a frame to run, such as
 * Start, node destruction and task resumption, while activation callbacks arrive inside the call
 * that causes them.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Time.h"

using namespace engine;

namespace {

// Holds a pointer to the caller's vector rather than a copy, so several recorders can share one
// log and their relative order stays visible.
struct Recorder : Component {
    Recorder(std::vector<std::string>& l, std::string t) : log(&l), tag(std::move(t)) {}
    std::vector<std::string>* log;
    std::string tag;
    void Awake() override { log->push_back(tag + ":awake"); }
    void OnEnable() override { log->push_back(tag + ":enable"); }
    void Start() override { log->push_back(tag + ":start"); }
    void OnDisable() override { log->push_back(tag + ":disable"); }
    void OnDestroy() override { log->push_back(tag + ":destroy"); }
};

Recorder* AddRecorder(Node* n, std::vector<std::string>& log, std::string tag) {
    return n->AddComponent<Recorder>(log, std::move(tag));
}

}  // namespace

// Awake and OnEnable run inside AddChild, whereas Start waits for the next frame. Destroy is
// deferred as well: the node and its component stay reachable until the frame ends.
TEST(Core, LifeCycleOrderAndDeferredDestroy) {
    std::vector<std::string> log;  // outlives the engine, whose teardown still logs
    Engine eng;
    // Built detached: no life cycle until it joins the scene.
    auto detached = std::make_unique<Node>("A");
    AddRecorder(detached.get(), log, "a");
    EXPECT_TRUE(log.empty());
    Node* a = eng.SceneRoot()->AddChild(std::move(detached));
    EXPECT_EQ(log, (std::vector<std::string>{"a:awake", "a:enable"}));
    eng.RunFrames(1);
    EXPECT_EQ(log.back(), "a:start");

    a->SetActive(false);
    EXPECT_EQ(log.back(), "a:disable");
    a->SetActive(true);
    EXPECT_EQ(log.back(), "a:enable");

    // These references turn false once their target is gone, so they can be tested after the
    // destruction, when the raw pointer a must no longer be used.
    Ref<Node> weak = a;
    Ref<Recorder> weakComp = a->GetComponent<Recorder>();
    Node::Destroy(a);
    // Still usable within the frame.
    EXPECT_TRUE(weak);
    EXPECT_EQ(weak->Name(), "A");
    EXPECT_TRUE(weakComp);
    eng.RunFrames(1);
    EXPECT_FALSE(weak);
    EXPECT_FALSE(weakComp);
    // Destroying an active node disables it first, so the last two entries are the disable and
    // then the destroy.
    EXPECT_EQ(log[log.size() - 2], "a:disable");
    EXPECT_EQ(log.back(), "a:destroy");
}

TEST(Core, InactiveObjectsAwakeOnlyWhenActivated) {
    std::vector<std::string> log;  // outlives the engine, whose teardown still logs
    Engine eng;
    auto n = std::make_unique<Node>("B");
    // Deactivated before it joins the scene; otherwise AddChild would wake the component at once.
    n->SetActive(false);
    AddRecorder(n.get(), log, "b");
    Node* b = eng.SceneRoot()->AddChild(std::move(n));
    EXPECT_TRUE(log.empty());
    b->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"b:awake", "b:enable"}));
}

TEST(Core, PersistentObjectsSurviveSceneUnload) {
    std::vector<std::string> log;
    Engine eng;
    Node* keep = eng.SceneRoot()->CreateChild("Keep");
    Node* drop = eng.SceneRoot()->CreateChild("Drop");
    AddRecorder(keep, log, "k");
    eng.DontDestroyOnLoad(keep);
    Ref<Node> k = keep, d = drop;
    eng.UnloadScene();
    // Scene unloading also needs a frame to pass before the dropped node is really gone.
    eng.RunFrames(1);
    EXPECT_TRUE(k);
    EXPECT_FALSE(d);
    EXPECT_EQ(eng.FindFirstComponentOfType<Recorder>(), keep->GetComponent<Recorder>());
    EXPECT_EQ(keep->Path(), "Keep");
}

TEST(Core, FindAndPaths) {
    Engine eng;
    Node* canvas = eng.SceneRoot()->CreateChild("Canvas");
    Node* box = canvas->CreateChild("Box");
    Node* close = box->CreateChild("Close");
    close->SetActive(false);
    // Find takes a path relative to the node it is called on and also reaches inactive nodes,
    // while Path starts with the topmost node below the scene root.
    EXPECT_EQ(canvas->Find("Box/Close"), close);
    EXPECT_EQ(canvas->Find("Box/Missing"), nullptr);
    EXPECT_EQ(close->Path(), "Canvas/Box/Close");
    EXPECT_FALSE(close->ActiveInHierarchy());
    EXPECT_EQ(eng.FindFirstComponentOfType<Recorder>(), nullptr);
}

TEST(Core, RectTransformAnchorsAndWorldPositions) {
    Engine eng;  // 720 x 1280 canvas, origin at the centre
    Node* panel = eng.SceneRoot()->CreateChild("Panel");
    panel->SetAnchors({0, 0}, {1, 1});  // stretch
    panel->SetSizeDelta({-20, -20});
    // Anchors at opposite corners make the size delta relative to the parent: 720 - 20 = 700 and
    // 1280 - 20 = 1260.
    EXPECT_EQ(panel->Size(), Vec2(700, 1260));
    Node* corner = panel->CreateChild("Corner");
    corner->SetAnchors({0, 1}, {0, 1});  // top left
    corner->SetSize({100, 50});
    corner->SetAnchoredPosition({50, -25});
    // The panel's top left corner lies at (-350, 630) from the centre, and the anchored position
    // is added to it, giving (-300, 605).
    EXPECT_NEAR(corner->WorldPosition().x, -350 + 50, 1e-3);
    EXPECT_NEAR(corner->WorldPosition().y, 630 - 25, 1e-3);
    corner->SetWorldPosition({0, 0});
    EXPECT_NEAR(corner->WorldPosition().x, 0, 1e-3);
    EXPECT_NEAR(corner->WorldPosition().y, 0, 1e-3);

    Node* rotated = eng.SceneRoot()->CreateChild("Rot");
    rotated->SetLocalRotation(90);
    rotated->SetLocalScale(2);
    Node* child = rotated->CreateChild("C");
    child->SetLocalPosition({10, 0});
    // The parent's scale turns (10, 0) into (20, 0), and its quarter turn anticlockwise then gives
    // (0, 20).
    EXPECT_NEAR(child->WorldPosition().x, 0, 1e-3);
    EXPECT_NEAR(child->WorldPosition().y, 20, 1e-3);
    // Reparenting keeps the world position when asked to.
    child->SetParent(eng.SceneRoot(), true);
    EXPECT_NEAR(child->WorldPosition().y, 20, 1e-3);
}

namespace {
struct TaskOwner : Component {};

Task WaitScaled(double s, int* resumedFrame) {
    co_await WaitSeconds(s);
    *resumedFrame = int(E().FrameCount());
}
Task WaitSteps(int n, std::vector<int64_t>* steps) {
    for (int i = 0; i < n; ++i) {
        co_await NextPhysicsStep();
        steps->push_back(E().PhysicsStepCount());
    }
}
Task Child(int* counter) {
    co_await NextFrame();
    ++*counter;
    co_await NextFrame();
    ++*counter;
}
// A finished child hands control back within the same frame, so two children with two waits each
// take four frames in total, not more.
Task Parent(int* counter, bool* done) {
    co_await Child(counter);
    co_await Child(counter);
    *done = true;
}
Task Forever(int* ticks) {
    while (true) {
        co_await NextFrame();
        ++*ticks;
    }
}
}  // namespace

TEST(Tasks, ScaledWaitAtDoubleTimeScale) {
    Engine eng;
    auto* owner = eng.SceneRoot()->CreateChild("T")->AddComponent<TaskOwner>();
    eng.SetTimeScale(2);
    int resumed = -1;
    owner->StartTask(WaitScaled(0.3, &resumed));
    int startFrame = int(eng.FrameCount());
    eng.RunFrames(8);
    // Eight frames at double speed cover about 0.267 scaled seconds, still short of 0.3; the ninth
    // reaches it.
    EXPECT_EQ(resumed, -1);
    eng.RunFrames(1);  // 9 frames = 0.15 unscaled seconds
    EXPECT_EQ(resumed, startFrame + 9);
    EXPECT_NEAR(eng.UnscaledTime(), 0.15, 1e-9);
}

TEST(Tasks, PhysicsStepWaitsResumeOnEachStep) {
    Engine eng;
    auto* owner = eng.SceneRoot()->CreateChild("T")->AddComponent<TaskOwner>();
    std::vector<int64_t> steps;
    owner->StartTask(WaitSteps(3, &steps));
    while (eng.PhysicsStepCount() < 2) eng.RunFrames(1);
    // A frame of 1/60 s is shorter than a 0.02 s step, so one frame adds at most one step and the
    // loop stops at exactly two. The waiting task has already resumed by the time RunFrames
    // returns.
    EXPECT_EQ(steps, (std::vector<int64_t>{1, 2}));
    while (eng.PhysicsStepCount() < 3) eng.RunFrames(1);
    EXPECT_EQ(steps, (std::vector<int64_t>{1, 2, 3}));
    // 50 steps per scaled second.
    eng.RunFrames(60);
    // The tolerance of one step covers scaled time not yet used up by a whole step.
    EXPECT_NEAR(double(eng.PhysicsStepCount()), eng.Time() / 0.02, 1.0);
}

TEST(Tasks, NestedTasksAndStopping) {
    Engine eng;
    Node* n = eng.SceneRoot()->CreateChild("T");
    auto* owner = n->AddComponent<TaskOwner>();
    int counter = 0;
    bool done = false;
    TaskHandle h = owner->StartTask(Parent(&counter, &done));
    EXPECT_TRUE(h.IsRunning());
    eng.RunFrames(4);
    EXPECT_EQ(counter, 4);
    EXPECT_TRUE(done);
    EXPECT_FALSE(h.IsRunning());

    int ticks = 0;
    TaskHandle f = owner->StartTask(Forever(&ticks));
    eng.RunFrames(3);
    EXPECT_EQ(ticks, 3);
    owner->StopTask(f);
    eng.RunFrames(3);
    EXPECT_EQ(ticks, 3);  // a stopped task never resumes

    // Tasks stop with their object.
    TaskHandle g = owner->StartTask(Forever(&ticks));
    n->SetActive(false);
    EXPECT_FALSE(g.IsRunning());
    n->SetActive(true);
    eng.RunFrames(2);
    // Reactivating the node does not revive the task that its deactivation stopped.
    EXPECT_EQ(ticks, 3);
    TaskHandle k = owner->StartTask(Forever(&ticks));
    Node::Destroy(n);
    eng.RunFrames(1);  // destroyed at the end of this frame (it still ticks in it)
    eng.RunFrames(2);
    EXPECT_EQ(ticks, 4);
    EXPECT_FALSE(k.IsRunning());
    EXPECT_EQ(eng.Tasks().LiveTaskCount(), 0u);
}

namespace {
// Takes a pointer to the handle because the handle is only assigned once StartTask returns; the
// first wait puts off reading it until then.
Task StopSelf(Component* owner, TaskHandle* self, int* after) {
    co_await NextFrame();
    owner->StopTask(*self);
    ++*after;  // runs until the next wait, like a stopped coroutine does
    co_await NextFrame();
    ++*after;
}
Task WaitUntilFlag(bool* flag, int* frame) {
    co_await WaitUntil([flag] { return *flag; });
    *frame = int(E().FrameCount());
}
}  // namespace

TEST(Tasks, StopFromInsideAndWaitUntil) {
    Engine eng;
    auto* owner = eng.SceneRoot()->CreateChild("T")->AddComponent<TaskOwner>();
    TaskHandle h;
    int after = 0;
    h = owner->StartTask(StopSelf(owner, &h, &after));
    eng.RunFrames(3);
    // Only the increment before the second wait happens, although three frames ran.
    EXPECT_EQ(after, 1);

    bool flag = false;
    int frame = -1;
    owner->StartTask(WaitUntilFlag(&flag, &frame));
    eng.RunFrames(2);
    EXPECT_EQ(frame, -1);
    flag = true;
    eng.RunFrames(1);
    // The condition is checked again as frames run, so the task resumes in the first frame after
    // the flag is set.
    EXPECT_EQ(frame, int(eng.FrameCount()));
}
