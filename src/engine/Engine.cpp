#include "engine/Engine.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Tween.h"

namespace engine {
namespace {
Engine* gEngine = nullptr;
constexpr double kEps = 1e-9;
constexpr int kMaxStepsPerFrame = 16;  // avoids a spiral after a long stall
}  // namespace

Engine::Engine(EngineOptions options) : options_(options), canvasSize_(options.canvasSize) {
    gEngine = this;
    physics_ = std::make_unique<PhysicsWorld>();
    tweens_ = std::make_unique<TweenManager>();
    sceneRoot_ = std::make_unique<Node>("Scene");
    persistentRoot_ = std::make_unique<Node>("DontDestroyOnLoad");
    for (Node* r : {sceneRoot_.get(), persistentRoot_.get()}) {
        r->isRoot_ = true;
        r->SetSize(canvasSize_);
        r->SetInWorld(true);
        r->RefreshActive(false);
    }
}

Engine::~Engine() {
    tearingDown_ = true;
    // Objects see OnDisable/OnDestroy while the engine still exists.
    for (Node* r : {sceneRoot_.get(), persistentRoot_.get()})
        for (auto& ch : r->children_) Node::Destroy(ch.get());
    FlushDestroys();
    sceneRoot_.reset();
    persistentRoot_.reset();
    tweens_.reset();
    physics_.reset();
    if (gEngine == this) gEngine = nullptr;
}

Engine* Engine::Current() { return gEngine; }

void Engine::SetCanvasSize(Vec2 s) {
    canvasSize_ = s;
    sceneRoot_->SetSize(s);
    persistentRoot_->SetSize(s);
}

void Engine::DontDestroyOnLoad(Node* node) {
    if (!node) return;
    // Only whole objects move; a child is moved with its top-level object.
    Node* top = node;
    while (top->parent_ && !top->parent_->isRoot_) top = top->parent_;
    if (top->parent_ != persistentRoot_.get()) top->SetParent(persistentRoot_.get(), true);
}

void Engine::UnloadScene() {
    for (auto& ch : sceneRoot_->children_) Node::Destroy(ch.get());
}

void Engine::AddHook(FramePhase phase, std::function<void()> fn) { hooks_.emplace_back(phase, std::move(fn)); }

void Engine::RunHooks(FramePhase phase) {
    for (size_t i = 0; i < hooks_.size(); ++i)
        if (hooks_[i].first == phase) hooks_[i].second();
}

void Engine::RegisterLive(Component* c) {
    if (c->updateSlot_ >= 0) return;
    c->updateSlot_ = int(live_.size());
    live_.push_back(c);
    if (!c->started_) pendingStart_.emplace_back(c);
}

void Engine::UnregisterLive(Component* c) {
    if (c->updateSlot_ < 0) return;
    live_[c->updateSlot_] = nullptr;
    c->updateSlot_ = -1;
}

void Engine::CompactLive() {
    size_t w = 0;
    for (size_t r = 0; r < live_.size(); ++r) {
        if (!live_[r]) continue;
        live_[r]->updateSlot_ = int(w);
        live_[w++] = live_[r];
    }
    live_.resize(w);
}

void Engine::RunStarts() {
    // Start runs before a component's first update; components enabled during a Start wait a frame.
    std::vector<Ref<Component>> pending;
    pending.swap(pendingStart_);
    for (auto& r : pending) {
        Component* c = r.get();
        if (!c || c->started_) continue;
        if (!c->IsActiveAndEnabled()) {
            continue;  // registers again when enabled
        }
        c->started_ = true;
        c->Start();
    }
}

void Engine::CallUpdates(void (Component::*fn)()) {
    size_t n = live_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = live_[i];
        if (!c || !c->started_) continue;
        (c->*fn)();
    }
}

void Engine::RunFrame(double unscaledDt) {
    if (unscaledDt < 0) unscaledDt = 0;
    ++frameCount_;
    unscaledDeltaTime_ = unscaledDt;
    deltaTime_ = unscaledDt * timeScale_;
    unscaledTime_ += unscaledDt;
    time_ += deltaTime_;
    scheduler_.SetTimes(time_, unscaledTime_);

    // Input.
    input_.BeginFrame();
    RunHooks(FramePhase::Input);

    // Fixed steps due.
    int steps = 0;
    while (fixedTime_ + fixedDeltaTime_ <= time_ + kEps && steps < kMaxStepsPerFrame) {
        fixedTime_ += fixedDeltaTime_;
        ++steps;
        ++stepCount_;
        inFixedStep_ = true;
        RunStarts();
        CallUpdates(&Component::FixedUpdate);
        physics_->Step(float(fixedDeltaTime_));
        physics_->DeliverCallbacks();
        scheduler_.RunPhysicsStepWaiters();
        inFixedStep_ = false;
    }
    if (steps == kMaxStepsPerFrame) fixedTime_ = std::max(fixedTime_, time_ - fixedDeltaTime_);

    // Updates, then tasks waiting for a frame or a delay.
    RunStarts();
    CallUpdates(&Component::Update);
    RunHooks(FramePhase::Update);
    scheduler_.RunFrameWaiters(time_, unscaledTime_);

    tweens_->Update(float(deltaTime_), float(unscaledDt));

    CallUpdates(&Component::LateUpdate);
    RunHooks(FramePhase::LateUpdate);

    RunHooks(FramePhase::Render);

    // End of frame.
    scheduler_.RunEndOfFrameWaiters();
    RunHooks(FramePhase::EndOfFrame);
    FlushDestroys();
    CompactLive();
}

void Engine::RunFrames(int n) {
    for (int i = 0; i < n && !quitRequested_; ++i) RunFrame(kHeadlessFrame);
}

void Engine::QueueDestroy(Node* n) { destroyNodes_.emplace_back(n); }
void Engine::QueueDestroy(Component* c) { destroyComponents_.emplace_back(c); }

namespace {
void CallOnDestroy(Node* n) {
    for (auto& ch : n->Children()) CallOnDestroy(ch.get());
    for (auto& c : n->Components())
        if (c->Awoken()) c->OnDestroy();
}
}  // namespace

void Engine::FlushDestroys() {
    // Destroying may queue more destroys (OnDestroy of one object destroys another).
    for (int round = 0; round < 8 && (!destroyNodes_.empty() || !destroyComponents_.empty()); ++round) {
        std::vector<Ref<Component>> comps;
        comps.swap(destroyComponents_);
        for (auto& r : comps) {
            Component* c = r.get();
            if (!c) continue;
            Node* owner = c->node_;
            scheduler_.StopAllOf(c);
            if (c->live_) {
                c->live_ = false;
                UnregisterLive(c);
                c->OnDisable();
            }
            c->destroying_ = true;
            if (c->awoken_) c->OnDestroy();
            UnregisterLive(c);
            auto& v = owner->components_;
            auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == c; });
            if (it != v.end()) v.erase(it);
        }
        std::vector<Ref<Node>> nodes;
        nodes.swap(destroyNodes_);
        for (auto& r : nodes) {
            Node* n = r.get();
            if (!n || n->destroying_) continue;
            bool wasLive = n->live_;
            n->destroying_ = true;
            n->RefreshActive(wasLive);  // OnDisable down the subtree, tasks stopped
            CallOnDestroy(n);
            auto owned = n->Detach();
            owned.reset();
        }
    }
}

}  // namespace engine
