#pragma once
// Frame tasks as C++20 coroutines.
//
//   Task Blink(Node* n) { while (true) { n->SetActive(!n->ActiveSelf()); co_await WaitSeconds(0.5f); } }
//   TaskHandle h = component->StartTask(Blink(node));   // runs until its first wait
//   component->StopTask(h);
//
// A task started by a component stops when the component's object is deactivated or destroyed.
#include "engine/Coroutine.h"

// A task that awaits another hands control over by symmetric transfer (await_suspend returning the
// next coroutine), which compiles to a tail call. WebAssembly without its tail-call feature (browsers
// before it) cannot: there the child is resumed from inside the parent's await and the parent from
// inside the child's final await, one native frame per level of nesting.
#if defined(PELLORIA_TASK_NESTED_RESUME) || (defined(__EMSCRIPTEN__) && !defined(__wasm_tail_call__))
#define PELLORIA_TASK_SYMMETRIC 0
#else
#define PELLORIA_TASK_SYMMETRIC 1
#endif
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Component;
class TaskScheduler;

// Shared by every coroutine frame of one started task chain.
struct TaskState : std::enable_shared_from_this<TaskState> {
    std::coroutine_handle<> top;      // the outermost coroutine (owned through this state once started)
    std::coroutine_handle<> current;  // innermost suspended coroutine, resumed by the scheduler
    Component* owner = nullptr;
    bool running = false;   // inside resume()
    bool stopped = false;
    bool finished = false;
    ~TaskState();
};

class Task {
public:
    struct promise_type {
        TaskState* state = nullptr;  // owned by the scheduler; outlives every frame of the chain
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;
#if !PELLORIA_TASK_SYMMETRIC
        bool resumeContinuation = false;  // the parent is suspended on this child (not inside its await)
#endif

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
#if PELLORIA_TASK_SYMMETRIC
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) {
                    if (p.state) p.state->current = p.continuation;
                    return p.continuation;
                }
                if (p.state) p.state->finished = true;
                return std::noop_coroutine();
            }
#else
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) {
                    if (p.state) p.state->current = p.continuation;
                    // The parent may destroy this frame as it goes on: nothing of it is read after.
                    if (p.resumeContinuation) p.continuation.resume();
                    return;
                }
                if (p.state) p.state->finished = true;
            }
#endif
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    ~Task() { Destroy(); }
    bool Valid() const { return bool(handle_); }
    // Hands the coroutine frame over (the scheduler takes ownership when a task is started).
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a task runs it as a child of the awaiting task and resumes the parent when it ends.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
#if PELLORIA_TASK_SYMMETRIC
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            child.promise().state = parent.promise().state;
            child.promise().continuation = parent;
            if (child.promise().state) child.promise().state->current = child;
            return child;
        }
#else
        // Runs the child at once; a child that ends before its first wait lets the parent go on
        // without suspending, one that waits resumes the parent when it ends.
        template <class P>
        bool await_suspend(std::coroutine_handle<P> parent) noexcept {
            auto& p = child.promise();
            p.state = parent.promise().state;
            p.continuation = parent;
            p.resumeContinuation = false;
            if (p.state) p.state->current = child;
            child.resume();
            if (child.done()) {
                if (p.state) p.state->current = parent;
                return false;
            }
            p.resumeContinuation = true;
            return true;
        }
#endif
        void await_resume() {
            if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
        }
    };
    Awaiter operator co_await() & noexcept { return Awaiter{handle_}; }
    Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

private:
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Handle to a started task. Empty (not running) once the task finished or was stopped.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::weak_ptr<TaskState> s) : state_(std::move(s)) {}
    bool IsRunning() const {
        auto s = state_.lock();
        return s && !s->finished && !s->stopped;
    }
    explicit operator bool() const { return IsRunning(); }
    std::shared_ptr<TaskState> State() const { return state_.lock(); }
    void Reset() { state_.reset(); }

private:
    std::weak_ptr<TaskState> state_;
};

enum class WaitKind { NextFrame, Seconds, RealSeconds, PhysicsStep, EndOfFrame, Until };

// The scheduler keeps started tasks and resumes them at their points of the frame.
class TaskScheduler {
public:
    TaskScheduler();
    ~TaskScheduler();
    static TaskScheduler* Current();

    TaskHandle Start(Task task, Component* owner = nullptr);
    void Stop(const TaskHandle& handle);
    void StopAllOf(Component* owner);

    // Frame phases (called by the engine's frame loop).
    void RunPhysicsStepWaiters();
    void RunFrameWaiters(double scaledTime, double realTime);  // next frame, delays, wait-until
    void RunEndOfFrameWaiters();

    // Used by the awaitables.
    void Suspend(WaitKind kind, std::coroutine_handle<> h, TaskState* state,
                 double until = 0, std::function<bool()> pred = {});
    double ScaledTime() const { return scaledTime_; }
    double RealTime() const { return realTime_; }
    void SetTimes(double scaled, double real) {
        scaledTime_ = scaled;
        realTime_ = real;
    }
    size_t LiveTaskCount() const;

private:
    struct Waiter {
        std::weak_ptr<TaskState> state;
        std::coroutine_handle<> handle;
        WaitKind kind;
        double until;
        std::function<bool()> pred;
    };
    void Resume(const std::shared_ptr<TaskState>& s, std::coroutine_handle<> h);
    void Finish(const std::shared_ptr<TaskState>& s);
    void RunList(std::vector<Waiter>& list, const std::function<bool(Waiter&)>& ready);

    std::vector<std::shared_ptr<TaskState>> live_;
    std::vector<Waiter> frame_, physics_, endOfFrame_;
    double scaledTime_ = 0, realTime_ = 0;
};

// Awaitables.
struct WaitAwaiter {
    WaitKind kind;
    double amount = 0;
    std::function<bool()> pred;
    bool await_ready() const noexcept { return kind == WaitKind::Until && pred && pred(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        auto* sch = TaskScheduler::Current();
        double until = 0;
        if (kind == WaitKind::Seconds) until = sch->ScaledTime() + amount;
        if (kind == WaitKind::RealSeconds) until = sch->RealTime() + amount;
        sch->Suspend(kind, h, h.promise().state, until, pred);
    }
    void await_resume() const noexcept {}
};

inline WaitAwaiter NextFrame() { return {WaitKind::NextFrame}; }
inline WaitAwaiter WaitSeconds(double s) { return {WaitKind::Seconds, s}; }
inline WaitAwaiter WaitRealSeconds(double s) { return {WaitKind::RealSeconds, s}; }
inline WaitAwaiter NextPhysicsStep() { return {WaitKind::PhysicsStep}; }
inline WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame}; }
inline WaitAwaiter WaitUntil(std::function<bool()> pred) { return {WaitKind::Until, 0, std::move(pred)}; }
// Waits until a started task has finished or was stopped.
inline WaitAwaiter WaitTask(TaskHandle h) {
    return WaitUntil([h] { return !h.IsRunning(); });
}

}  // namespace engine
