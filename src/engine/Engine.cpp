/*
 * Runs the frame loop that drives scene nodes, components, physics, tweens and scheduled tasks.
 * Components that go live are entered in one list per update hook they override, and RunFrame
 * walks these lists between input, fixed steps, tweens and rendering. Destruction is queued and
 * carried out at the end of the frame, so callbacks can destroy objects while lists are being
 * walked. Removal from a list leaves a null that CompactLive closes after FlushDestroys, which
 * keeps stored slots valid in between.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Tween.h"

namespace engine {
namespace {
Engine* gEngine = nullptr;
// Absorbs rounding in the summed times, so a step due exactly now is not put off to the next
// frame.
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
    // Runs while tweens and physics still exist, because OnDisable and OnDestroy may use them. The
    // node trees go next and physics last, since colliders keep a pointer to their PhysicsWorld.
    FlushDestroys();
    sceneRoot_.reset();
    persistentRoot_.reset();
    tweens_.reset();
    physics_.reset();
    // A newer engine may have taken over the global pointer, which then has to stay.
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
    // Hooks of one phase run in the order they were added.
    for (size_t i = 0; i < hooks_.size(); ++i)
        if (hooks_[i].first == phase) hooks_[i].second();
}

namespace {
// Which update hooks the component's class overrides: bit 0 FixedUpdate, 1 Update, 2 LateUpdate.
// GCC can tell the function a virtual call would reach; clang's targets are read from the vtable;
// elsewhere every hook is called.
#if defined(__clang__) && (defined(__wasm__) || defined(__x86_64__))
// Itanium ABI: a pointer to a virtual member holds its slot's byte offset in the vtable, plus one on
// x86-64; WebAssembly, like ARM, marks a virtual one in the adjustment instead.
template <class F>
bool Overrides(const Component* c, const Component& base, F f) {
    // A member function pointer is two words here: the function or vtable offset, then the
    // adjustment of `this`.
    ptrdiff_t rep[2];
    static_assert(sizeof f == sizeof rep);
    std::memcpy(rep, &f, sizeof rep);
#if defined(__wasm__)
    // A non-virtual pointer has no slot to compare, so the hook counts as overridden and gets
    // called.
    if (!(rep[1] & 1)) return true;
    const size_t slot = size_t(rep[0]) / sizeof(void*);
#else
    if (!(rep[0] & 1)) return true;
    // With 8-byte pointers, slot 3 lies at offset 24 and is stored as 25; (25 - 1) / 8 gives 3
    // again.
    const size_t slot = size_t(rep[0] - 1) / sizeof(void*);
#endif
    // The object's first word points to its vtable. A slot that differs from the plain Component's
    // means that the class, or one between it and Component, overrides the hook.
    void* const* mine = *reinterpret_cast<void* const* const*>(c);
    void* const* theirs = *reinterpret_cast<void* const* const*>(&base);
    return mine[slot] != theirs[slot];
}

int8_t ReadHookMask(const Component* c) {
    static Component base;
    int8_t m = 0;
    if (Overrides(c, base, &Component::FixedUpdate)) m |= 1;
    if (Overrides(c, base, &Component::Update)) m |= 2;
    if (Overrides(c, base, &Component::LateUpdate)) m |= 4;
    return m;
}

// The reading is checked once on a class of known overrides; if it disagrees, every hook is called.
struct ProbeLate : Component {
    int calls = 0;
    void LateUpdate() override { ++calls; }
};

int8_t HookMask(Component* c) {
    // A plain Component must read as 0 and ProbeLate as 4, its LateUpdate bit alone. The fallback
    // 7 sets all three bits.
    static const bool readable = [] {
        Component plain;
        ProbeLate late;
        return ReadHookMask(&plain) == 0 && ReadHookMask(&late) == 4;
    }();
    return readable ? ReadHookMask(c) : int8_t(7);
}
#else
int8_t HookMask(Component* c) {
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
    using Fn = void (*)(Component*);
    static Component base;
    int8_t m = 0;
    // GCC resolves the bound member pointer to the address the virtual call would reach, without
    // making the call.
    if (Fn(c->*(&Component::FixedUpdate)) != Fn(base.*(&Component::FixedUpdate))) m |= 1;
    if (Fn(c->*(&Component::Update)) != Fn(base.*(&Component::Update))) m |= 2;
    if (Fn(c->*(&Component::LateUpdate)) != Fn(base.*(&Component::LateUpdate))) m |= 4;
    return m;
#pragma GCC diagnostic pop
#else
    (void)c;
    return 7;
#endif
}
#endif
}  // namespace

void Engine::RegisterLive(Component* c) {
    if (c->registered_) return;
    c->registered_ = true;
    // Negative means not yet read; the mask is worked out once per component. A mask of 5 enters
    // it in lists 0 and 2.
    if (c->hookMask_ < 0) c->hookMask_ = HookMask(c);
    for (int h = 0; h < 3; ++h)
        if (c->hookMask_ & (1 << h)) {
            c->hookSlot_[h] = int(hookLists_[h].size());
            hookLists_[h].push_back(c);
        }
    if (!c->started_) pendingStart_.emplace_back(c);
}

void Engine::UnregisterLive(Component* c) {
    if (!c->registered_) return;
    c->registered_ = false;
    for (int h = 0; h < 3; ++h)
        if (c->hookSlot_[h] >= 0) {
            // Nulled rather than erased: CallUpdates may be walking this list by index, and the
            // other components' slots must stay right.
            hookLists_[h][c->hookSlot_[h]] = nullptr;
            c->hookSlot_[h] = -1;
        }
}

size_t Engine::HookReceiverCount(UpdateHook hook) const {
    const auto& list = hookLists_[int(hook)];
    return size_t(std::count_if(list.begin(), list.end(), [](Component* c) { return c != nullptr; }));
}

// Closes the gaps in order and rewrites the slots: [A, null, B] becomes [A, B], with B's slot
// going from 2 to 1. Must not run during CallUpdates, whose index would then skip entries.
void Engine::CompactLive() {
    for (int h = 0; h < 3; ++h) {
        auto& list = hookLists_[h];
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (!list[r]) continue;
            list[r]->hookSlot_[h] = int(w);
            list[w++] = list[r];
        }
        list.resize(w);
    }
}

void Engine::RunStarts() {
    // Start runs before a component's first update; components enabled during a Start wait a frame.
    std::vector<Ref<Component>> pending;
    // Components registered during a Start land in the emptied list and are handled by the next
    // RunStarts call.
    pending.swap(pendingStart_);
    for (auto& r : pending) {
        Component* c = r.get();
        if (!c || c->started_) continue;
        if (!c->IsActiveAndEnabled()) {
            continue;  // registers again when enabled
        }
        // Set before the call, so that a component re-enabled inside its own Start is not queued
        // for a second one.
        c->started_ = true;
        c->Start();
    }
}

void Engine::CallUpdates(int hook, void (Component::*fn)()) {
    auto& list = hookLists_[hook];
    // The count is fixed up front, so components added during the pass wait for the next one.
    // Entries are read afresh, so one removed meanwhile shows as null.
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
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
    // With a step of 0.02 and 0.05 of new time from zero, two steps run and 0.01 carries over to
    // the next frame.
    while (fixedTime_ + fixedDeltaTime_ <= time_ + kEps && steps < kMaxStepsPerFrame) {
        fixedTime_ += fixedDeltaTime_;
        ++steps;
        ++stepCount_;
        inFixedStep_ = true;
        RunStarts();
        CallUpdates(0, &Component::FixedUpdate);
        physics_->Step(float(fixedDeltaTime_));
        // Follows the finished step, and comes before the waiters so that resumed tasks see its
        // results.
        physics_->DeliverCallbacks();
        scheduler_.RunPhysicsStepWaiters();
        inFixedStep_ = false;
    }
    // Drops the backlog after a stall. With a step of 0.02 and 1 s due, 16 steps reach 0.32, then
    // fixedTime_ jumps to 0.98. The max keeps it from going back when 16 steps were enough.
    if (steps == kMaxStepsPerFrame) fixedTime_ = std::max(fixedTime_, time_ - fixedDeltaTime_);

    // Updates, then tasks waiting for a frame or a delay.
    RunStarts();
    CallUpdates(1, &Component::Update);
    RunHooks(FramePhase::Update);
    scheduler_.RunFrameWaiters(time_, unscaledTime_);

    // After Update and before LateUpdate, so LateUpdate sees this frame's tweened values.
    tweens_->Update(float(deltaTime_), float(unscaledDt));

    CallUpdates(2, &Component::LateUpdate);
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
// Children are told before their parent, and components that never awoke are left out.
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
            // Catches a registration made during the callbacks above, so no list keeps a pointer
            // to the component once it is erased.
            UnregisterLive(c);
            auto& v = owner->components_;
            // Searched only now, as the callbacks may have changed the owner's list.
            auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == c; });
            if (it != v.end()) v.erase(it);
        }
        std::vector<Ref<Node>> nodes;
        nodes.swap(destroyNodes_);
        for (auto& r : nodes) {
            Node* n = r.get();
            if (!n || n->destroying_) continue;
            // Read before the node is marked, because RefreshActive needs the earlier state to
            // notice the change.
            bool wasLive = n->live_;
            n->destroying_ = true;
            n->RefreshActive(wasLive);  // OnDisable down the subtree, tasks stopped
            CallOnDestroy(n);
            // Takes the node out of its parent and hands over ownership; the reset then frees it,
            // after all callbacks have run.
            auto owned = n->Detach();
            owned.reset();
        }
    }
}

}  // namespace engine
