#pragma once
// The engine: scene roots, clocks and the frame loop.
//
// One frame: input -> fixed steps due (physics step, contact/trigger callbacks, tasks waiting for a
// physics step) -> updates -> tasks waiting for a frame or a delay -> tweens -> late updates ->
// render -> end of frame (tasks waiting for the end of the frame, deferred destroys).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Task.h"

namespace engine {

class PhysicsWorld;
class TweenManager;

struct EngineOptions {
    bool headless = true;
    Vec2 canvasSize{720, 1280};
};

enum class FramePhase { Input, Update, LateUpdate, Render, EndOfFrame };

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    static Engine* Current();

    // Scene roots. Objects under the persistent root survive scene loads.
    Node* SceneRoot() const { return sceneRoot_.get(); }
    Node* PersistentRoot() const { return persistentRoot_.get(); }
    void DontDestroyOnLoad(Node* node);
    // Destroys every object of the loaded scene (deferred like any destroy).
    void UnloadScene();
    // First active component of type T in the loaded scene, then among persistent objects.
    template <class T>
    T* FindFirstComponentOfType() const {
        if (auto* t = sceneRoot_->GetComponentInChildren<T>()) return t;
        return persistentRoot_->GetComponentInChildren<T>();
    }
    template <class T>
    std::vector<T*> FindComponentsOfType(bool includeInactive = false) const {
        auto out = sceneRoot_->GetComponentsInChildren<T>(includeInactive);
        auto more = persistentRoot_->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), more.begin(), more.end());
        return out;
    }

    // Canvas size in canvas units (the roots' size).
    Vec2 CanvasSize() const { return canvasSize_; }
    void SetCanvasSize(Vec2 s);

    // Runs one frame of `unscaledDt` seconds.
    void RunFrame(double unscaledDt);
    // Headless frames: exactly 1/60 s each.
    void RunFrames(int n);
    static constexpr double kHeadlessFrame = 1.0 / 60.0;

    // Clocks.
    double Time() const { return time_; }                    // scaled seconds
    double UnscaledTime() const { return unscaledTime_; }
    double DeltaTime() const { return deltaTime_; }
    double UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    double FixedDeltaTime() const { return fixedDeltaTime_; }
    double FixedTime() const { return fixedTime_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    int64_t FrameCount() const { return frameCount_; }
    int64_t PhysicsStepCount() const { return stepCount_; }
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    bool InFixedStep() const { return inFixedStep_; }
    bool Headless() const { return options_.headless; }

    TaskScheduler& Tasks() { return scheduler_; }
    Input& GetInput() { return input_; }
    PhysicsWorld& Physics() { return *physics_; }
    TweenManager& Tweens() { return *tweens_; }

    // Extension points of the presentation layer (event system, renderer, window).
    void AddHook(FramePhase phase, std::function<void()> fn);

    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // Components on the list of a frame phase: only those that override its hook are called.
    enum class UpdateHook { Fixed, Update, Late };
    size_t HookReceiverCount(UpdateHook hook) const;

    // Internal: component bookkeeping used by Node/Component.
    void RegisterLive(Component* c);
    void UnregisterLive(Component* c);
    void QueueDestroy(Node* n);
    void QueueDestroy(Component* c);
    // Runs the deferred destroys now (end of frame; also used when tearing down).
    void FlushDestroys();

private:
    void RunStarts();
    void CallUpdates(int hook, void (Component::*fn)());
    void CompactLive();
    void RunHooks(FramePhase phase);

    EngineOptions options_;
    TaskScheduler scheduler_;
    Input input_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<Node> sceneRoot_, persistentRoot_;
    Vec2 canvasSize_;
    // Per update hook, the components with OnEnable delivered that override it, in the order they
    // were enabled; null slots compacted each frame.
    std::vector<Component*> hookLists_[3];
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<Node>> destroyNodes_;
    std::vector<Ref<Component>> destroyComponents_;
    std::vector<std::pair<FramePhase, std::function<void()>>> hooks_;
    double time_ = 0, unscaledTime_ = 0, deltaTime_ = 0, unscaledDeltaTime_ = 0;
    double fixedDeltaTime_ = 0.02, fixedTime_ = 0;
    float timeScale_ = 1;
    int64_t frameCount_ = 0, stepCount_ = 0;
    int targetFrameRate_ = 60;
    bool inFixedStep_ = false;
    bool quitRequested_ = false;
    bool tearingDown_ = false;
};

// Short-hands for game code.
inline Engine& E() { return *Engine::Current(); }

}  // namespace engine
