/*
 * Drives coroutines through their waits: Start runs a task to its first wait, Suspend files it in
 * one of three waiter lists, and the frame phases resume the waiters that are ready. live_ holds
 * the owning references, while waiters and handles are weak, so a task that ends drops out of
 * both. Ending goes through Finish, which leaves a frame alone while Resume is still inside it.
 */
#include "engine/Task.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"

namespace engine {
namespace {
TaskScheduler* gCurrent = nullptr;
constexpr double kTimeEps = 1e-9;
}  // namespace

TaskState::~TaskState() {
    if (top) top.destroy();
}

// With a continuation, the exception stays in the promise and await_resume rethrows it in the
// parent. The outermost coroutine has no parent, so its exception is logged here.
void Task::promise_type::unhandled_exception() {
    exception = std::current_exception();
    if (!continuation) {
        try {
            std::rethrow_exception(exception);
        } catch (const std::exception& e) {
            LogError(std::string("frame task failed: ") + e.what());
        } catch (...) {
            LogError("frame task failed with an unknown exception");
        }
    }
}

TaskScheduler::TaskScheduler() { gCurrent = this; }
TaskScheduler::~TaskScheduler() {
    frame_.clear();
    physics_.clear();
    endOfFrame_.clear();
    for (auto& s : live_) {
        // Set before the frame is destroyed, so a Stop made by a destructor inside the frame
        // returns early.
        s->stopped = true;
        if (s->top) s->top.destroy();
        s->top = {};
    }
    live_.clear();
    if (gCurrent == this) gCurrent = nullptr;
}
TaskScheduler* TaskScheduler::Current() { return gCurrent; }

// The returned handle is weak: a task that ends before its first wait comes back as an empty
// handle.
TaskHandle TaskScheduler::Start(Task task, Component* owner) {
    auto h = task.Release();
    if (!h) return {};
    auto state = std::make_shared<TaskState>();
    state->top = h;
    state->current = h;
    state->owner = owner;
    h.promise().state = state.get();
    live_.push_back(state);
    TaskHandle handle{state};
    Resume(state, h);
    return handle;
}

void TaskScheduler::Resume(const std::shared_ptr<TaskState>& s, std::coroutine_handle<> h) {
    if (s->stopped || s->finished) return;
    s->running = true;
    h.resume();
    s->running = false;
    // Finish skipped a task that stopped itself during resume(), so its frame is destroyed here,
    // once control has left it.
    if (s->finished || s->stopped) Finish(s);
}

// s must be the caller's own shared_ptr, not the element of live_, because the erase below
// destroys that element.
void TaskScheduler::Finish(const std::shared_ptr<TaskState>& s) {
    if (s->running) return;  // finished by the code that is resuming it
    if (s->top) {
        s->top.destroy();
        s->top = {};
    }
    auto it = std::find(live_.begin(), live_.end(), s);
    if (it != live_.end()) live_.erase(it);
}

void TaskScheduler::Stop(const TaskHandle& handle) {
    auto s = handle.State();
    if (!s || s->finished || s->stopped) return;
    s->stopped = true;
    Finish(s);  // deferred until resume() returns when the task stops itself
}

void TaskScheduler::StopAllOf(Component* owner) {
    // Stop erases from live_, so the matches are copied out first.
    std::vector<std::shared_ptr<TaskState>> mine;
    for (auto& s : live_)
        if (s->owner == owner) mine.push_back(s);
    for (auto& s : mine) Stop(TaskHandle{s});
}

void TaskScheduler::Suspend(WaitKind kind, std::coroutine_handle<> h, TaskState* state,
                            double until, std::function<bool()> pred) {
    if (!state) return;  // a coroutine awaited outside any started task never resumes
    state->current = h;
    Waiter w{state->weak_from_this(), h, kind, until, std::move(pred)};
    switch (kind) {
        case WaitKind::PhysicsStep: physics_.push_back(std::move(w)); break;
        case WaitKind::EndOfFrame: endOfFrame_.push_back(std::move(w)); break;
        default: frame_.push_back(std::move(w)); break;
    }
}

void TaskScheduler::RunList(std::vector<Waiter>& list, const std::function<bool(Waiter&)>& ready) {
    // Only waiters registered before this phase began are considered.
    std::vector<Waiter> pending;
    // If A resumes and waits again on this list while B is not ready, the list ends as B, A, and
    // A's new wait is first checked in the next phase.
    pending.swap(list);
    std::vector<Waiter> keep;
    for (auto& w : pending) {
        auto s = w.state.lock();
        if (!s || s->stopped || s->finished) continue;
        if (!ready(w)) {
            keep.push_back(std::move(w));
            continue;
        }
        Resume(s, w.handle);
    }
    // Waiters added while running go after the ones kept.
    keep.insert(keep.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    list.swap(keep);
}

void TaskScheduler::RunPhysicsStepWaiters() {
    RunList(physics_, [](Waiter&) { return true; });
}

void TaskScheduler::RunFrameWaiters(double scaledTime, double realTime) {
    // Stored before tasks run, so a WaitSeconds(0.5) begun here at time 2.0 gets until = 2.5.
    scaledTime_ = scaledTime;
    realTime_ = realTime;
    RunList(frame_, [&](Waiter& w) {
        switch (w.kind) {
            case WaitKind::Seconds: return scaledTime + kTimeEps >= w.until;
            case WaitKind::RealSeconds: return realTime + kTimeEps >= w.until;
            case WaitKind::Until: return !w.pred || w.pred();
            default: return true;
        }
    });
}

void TaskScheduler::RunEndOfFrameWaiters() {
    RunList(endOfFrame_, [](Waiter&) { return true; });
}

size_t TaskScheduler::LiveTaskCount() const { return live_.size(); }

}  // namespace engine
