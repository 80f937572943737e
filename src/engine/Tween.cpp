/*
 * Moves values over time with a play head per tween. The manager's Update calls Tick, which uses
 * up the delay and passes through MoveHead and RenderAt to the virtual Render: a ValueTween sets
 * an eased value there, a Sequence drives its own tweens with DriveTo. pos_ counts seconds across
 * the cycles, without the delay. Startup reads the start value at the first move, not when the
 * tween is made. Callbacks run in the middle of this work and may kill the tween, so active_ is
 * tested again before going on. The factories at the end wrap node and component accessors and
 * register the result.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/AsciiText.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

namespace {

constexpr double kMinCycle = 1e-5;  // a zero-length tween still completes on its next update
constexpr double kSnap = 1e-6;      // frame sums that fall a hair short of the end still end
// Slack for comparing cycle counts and cycle ends, where a division can land a hair under a whole
// number.
constexpr double kEps = 1e-9;

// Four parabolas over t from 0 to 1, which meet at 1/2.75, 2/2.75 and 2.5/2.75, where the value
// touches 1. At t = 1/2.75 the first gives 7.5625 / 7.5625 = 1; the second then dips to 0.75 at t
// = 1.5/2.75, and later dips are shallower.
float OutBounce(float t) {
    constexpr float n1 = 7.5625f, d1 = 2.75f;
    float v;
    if (t < 1 / d1) {
        v = n1 * t * t;
    } else if (t < 2 / d1) {
        t -= 1.5f / d1;
        v = n1 * t * t + 0.75f;
    } else if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        v = n1 * t * t + 0.9375f;
    } else {
        t -= 2.625f / d1;
        v = n1 * t * t + 0.984375f;
    }
    // The touch-down points are exactly 1 on paper; keep rounding from poking above.
    return std::min(v, 1.f);
}

struct EaseEntry {
    Ease ease;
    std::string_view name;
};
// Used in both directions, by TryParseEase and EaseName. An ease without a row here cannot be
// parsed and prints as "?".
constexpr EaseEntry kEaseNames[] = {
    {Ease::Linear, "Linear"},           {Ease::InQuad, "InQuad"},       {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},     {Ease::InCubic, "InCubic"},     {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},   {Ease::InSine, "InSine"},       {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},     {Ease::InBack, "InBack"},       {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},     {Ease::InBounce, "InBounce"},   {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"}, {Ease::InElastic, "InElastic"}, {Ease::OutElastic, "OutElastic"},
    {Ease::InExpo, "InExpo"},           {Ease::OutExpo, "OutExpo"},
};

// Signed shortest turn in degrees. From 350 to 10 the difference of -340 wraps to 20; from 10 to
// 350 it wraps to 340 and becomes -20. A half turn stays +180.
float DeltaAngle(float from, float to) {
    float d = Repeat(to - from, 360.f);
    if (d > 180.f) d -= 360.f;
    return d;
}

// Component-wise arithmetic for the tweened value types.
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
float Plus(float a, float b) { return a + b; }
Vec2 Plus(Vec2 a, Vec2 b) { return a + b; }
Color Plus(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }

template <class T>
T Registered(T tween) {
    if (auto* eng = Engine::Current()) {
        eng->Tweens().Add(tween);
    } else {
        LogError("tween made without an engine: it will never run");
    }
    return tween;
}

// The first component of `node` implementing I, as a weak component handle plus the interface.
template <class I>
struct Impl {
    Ref<Component> comp;
    I* iface = nullptr;
    // iface is a plain pointer into the component, so it is handed out only while the weak handle
    // still finds that component.
    I* get() const { return comp ? iface : nullptr; }
};
template <class I>
Impl<I> FindImpl(Node* node) {
    Impl<I> out;
    if (!node) return out;
    if (I* i = node->GetComponent<I>()) {
        out.comp = dynamic_cast<Component*>(i);
        out.iface = i;
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- easing

float EaseValue(Ease ease, float t) {
    // The ends are pinned because some curves miss them: InExpo would give 2^-10, about 0.001, at
    // t = 0, and OutExpo about 0.999 at t = 1.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // c3 = c1 + 1 makes the Back curves end on 1, since c3 - c1 = 1 at t = 1 in InBack. c4 gives
    // the Elastic sine a period of 0.3 in t, as 10 * 0.3 * c4 is a full turn.
    constexpr float c1 = kBackOvershoot, c2 = c1 * 1.525f, c3 = c1 + 1, c4 = 2 * kPi / 3;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            // The halves meet at 0.5: 2 * 0.25 on the left and 1 - 1/2 on the right. At t = 0.75
            // the right half gives 1 - 0.25/2 = 0.875.
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InBack:
            // Negative while t is below c1 / c3, which is the pull back before the move.
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack:
            return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::InBounce:
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
        case Ease::InElastic:
            return -std::pow(2.f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
        case Ease::OutElastic:
            return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        case Ease::InExpo:
            return std::pow(2.f, 10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::pow(2.f, -10 * t);
    }
    return t;
}

// Leaves out untouched when the name is unknown; letter case does not matter.
bool TryParseEase(std::string_view name, Ease& out) {
    for (auto& e : kEaseNames)
        if (EqualsNoCase(e.name, name)) {
            out = e.ease;
            return true;
        }
    return false;
}

Ease ParseEase(std::string_view name) {
    Ease e = kDefaultEase;
    if (!TryParseEase(name, e)) {
        LogWarning("unknown ease \"" + std::string(name) + "\", using " +
                   std::string(EaseName(kDefaultEase)));
        return kDefaultEase;
    }
    return e;
}

std::string_view EaseName(Ease ease) {
    for (auto& e : kEaseNames)
        if (e.ease == ease) return e.name;
    return "?";
}

bool TryParseLoopType(std::string_view name, LoopType& out) {
    if (EqualsNoCase(name, "Restart"))
        out = LoopType::Restart;
    else if (EqualsNoCase(name, "Yoyo"))
        out = LoopType::Yoyo;
    else if (EqualsNoCase(name, "Incremental"))
        out = LoopType::Incremental;
    else
        return false;
    return true;
}

LoopType ParseLoopType(std::string_view name) {
    LoopType t = LoopType::Restart;
    if (!TryParseLoopType(name, t)) {
        LogWarning("unknown loop type \"" + std::string(name) + "\", using Restart");
        return LoopType::Restart;
    }
    return t;
}

// ---------------------------------------------------------------- Tween: settings

Tween& Tween::SetEase(Ease ease) {
    ease_ = ease;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    delay_ = std::max(0.f, seconds);
    // Only a tween that has not moved yet is held back by a new delay. Later the value still
    // counts in Span and DriveTo, and in a Restart that includes the delay.
    if (!started_ && pos_ <= 0) delayLeft_ = delay_;
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    // Any negative count becomes -1, meaning endless, and 0 becomes one cycle.
    loops_ = loops < 0 ? -1 : std::max(1, loops);
    loopType_ = type;
    return *this;
}
Tween& Tween::SetUpdate(bool ignoreTimeScale) {
    ignoreTimeScale_ = ignoreTimeScale;
    return *this;
}
Tween& Tween::SetAutoKill(bool autoKill) {
    autoKill_ = autoKill;
    return *this;
}
Tween& Tween::SetRelative(bool relative) {
    // Startup reads this when it works out the end value, so a change after the start has no
    // effect until Startup runs again.
    relative_ = relative;
    return *this;
}
Tween& Tween::From(bool) { return *this; }
Tween& Tween::SetTarget(Node* node) {
    hasTargetNode_ = true;
    targetNode_ = node;
    return *this;
}
Tween& Tween::SetTarget(Component* component) {
    hasTargetComponent_ = true;
    targetComponent_ = component;
    // The node is recorded too, so KillTweensOf on the node also finds tweens aimed at one of its
    // components.
    return SetTarget(component ? component->node() : nullptr);
}
Tween& Tween::OnComplete(Callback cb) {
    // A killed tween takes no new callbacks, as Kill has already emptied them and would not do so
    // again.
    if (active_) onComplete_ = std::move(cb);
    return *this;
}
Tween& Tween::OnUpdate(Callback cb) {
    if (active_) onUpdate_ = std::move(cb);
    return *this;
}
Tween& Tween::OnKill(Callback cb) {
    if (active_) onKill_ = std::move(cb);
    return *this;
}
Tween& Tween::OnStepComplete(Callback cb) {
    if (active_) onStepComplete_ = std::move(cb);
    return *this;
}
Tween& Tween::OnRewind(Callback cb) {
    if (active_) onRewind_ = std::move(cb);
    return *this;
}

// ---------------------------------------------------------------- Tween: state

double Tween::CycleLength() const { return std::max<double>(duration_, kMinCycle); }

// Infinity keeps the "pos_ >= Total()" tests false for an endless tween.
double Tween::Total() const {
    if (Endless()) return std::numeric_limits<double>::infinity();
    return CycleLength() * loops_;
}

// The time a sequence sets aside for this tween. A delay of 0.5 with three cycles of 2 gives 6.5;
// an endless tween counts as one cycle.
double Tween::Span() const { return delay_ + CycleLength() * std::max(1, loops_); }

float Tween::Elapsed(bool includeLoops) const {
    if (includeLoops) return float(pos_);
    // With three cycles of 2 seconds, position 5 gives 1 and position 4 gives 0, but the very end,
    // 6, gives 2, because LoopAt does not go past the last cycle.
    return float(pos_ - LoopAt(pos_, true) * CycleLength());
}

float Tween::Duration(bool includeLoops) const {
    if (!includeLoops) return duration_;
    if (Endless()) return std::numeric_limits<float>::infinity();
    return duration_ * loops_;
}

int Tween::CompletedLoops() const {
    double c = std::floor(pos_ / CycleLength() + kEps);
    if (!Endless()) c = std::min<double>(c, loops_);
    // Capped before the cast, since converting a double that does not fit into int is undefined.
    return int(std::min<double>(c, INT_MAX));
}

// A tween that was never given a target counts as alive; one given a null target does not, and
// dies at its first move.
bool Tween::TargetAlive() const {
    return (!hasTargetNode_ || targetNode_) && (!hasTargetComponent_ || targetComponent_);
}

// Index of the cycle that holds pos. A boundary belongs to the cycle being entered when moving
// forward and to the one after it in time when moving back from it: with cycles of 2, position 4
// is cycle 2 forward but cycle 1 backward. The result stays within 0 and the last cycle, so the
// end of three cycles is still cycle 2.
int Tween::LoopAt(double pos, bool forward) const {
    double c = pos / CycleLength();
    double k = forward ? std::floor(c) : std::ceil(c) - 1;
    k = std::max(0.0, k);
    if (!Endless()) k = std::min<double>(k, loops_ - 1);
    return int(std::min<double>(k, INT_MAX));
}

float Tween::EasedProgress(double e) const { return EaseValue(ease_, float(e / CycleLength())); }

void Tween::EnsureStarted() {
    if (started_) return;
    // Raised before Startup, which calls the user's getter, so a move made from in there does not
    // start the tween again.
    started_ = true;
    Startup();
}

void Tween::Fire(const Callback& cb) {
    if (!cb) return;
    Callback copy = cb;  // the callback may replace itself or kill this tween
    copy();
}

// ---------------------------------------------------------------- Tween: play head

void Tween::RenderAt(int loop, double local, double prevLocal, bool jump) {
    double d = CycleLength();
    // Odd Yoyo cycles run on mirrored time: with a cycle of 2, local time 0.5 is drawn as 1.5, so
    // the way back retraces the same eased curve. The previous time is mirrored as well, which
    // makes a Sequence see time running backwards.
    bool mirror = loopType_ == LoopType::Yoyo && loop % 2 == 1;
    Render(loop, mirror ? d - local : local, mirror ? d - prevLocal : prevLocal, jump);
}

bool Tween::MoveHead(double pos) {
    // The return value tells the caller whether the tween is still active; on false it must stop,
    // as the callbacks and hooks are already gone.
    if (!active_) return false;
    if (!TargetAlive()) {
        Kill();
        return false;
    }
    EnsureStarted();
    if (!active_) return false;
    double total = Total();
    pos = std::max(0.0, pos);
    if (!Endless()) {
        pos = std::min(pos, total);
        // With a total of 1, a head at 0.9999995 is moved to 1, so the tween ends now and not a
        // frame later.
        if (total - pos < kSnap) pos = total;
    }
    double old = pos_;
    bool forward = pos >= old;
    double d = CycleLength();
    int oldLoop = LoopAt(old, forward), newLoop = LoopAt(pos, forward);
    pos_ = pos;
    double oldLocal = old - oldLoop * d, newLocal = pos - newLoop * d;
    if (oldLoop == newLoop) {
        RenderAt(newLoop, newLocal, oldLocal, false);
        return active_;
    }
    // Finish the cycle we were in, report the cycle ends crossed, then enter the new cycle.
    RenderAt(oldLoop, forward ? d : 0, oldLocal, false);
    if (!active_) return false;
    int crossed = std::abs(newLoop - oldLoop);
    // One report for each boundary crossed. Going from 0.5 to 3.2 with five cycles of 1 second
    // gives three reports, though the cycles skipped in between are not drawn. The end of the last
    // cycle is not counted here, as LoopAt stays on that cycle; Finish or DriveTo reports it.
    for (int i = 0; i < crossed; ++i) {
        Fire(onStepComplete_);
        if (!active_) return false;
    }
    // Outside Yoyo the new cycle begins away from where the old one ended, so a Sequence must
    // first put its tweens back in place. A Yoyo cycle carries on from the same point and needs no
    // jump.
    RenderAt(newLoop, newLocal, forward ? 0 : d, loopType_ != LoopType::Yoyo);
    return active_;
}

void Tween::JumpTo(double pos) {
    // Unlike MoveHead, this places the head without step reports for the boundaries it passes.
    if (!active_) return;
    if (!TargetAlive()) {
        Kill();
        return;
    }
    EnsureStarted();
    if (!active_) return;
    pos = std::max(0.0, pos);
    if (!Endless()) pos = std::min(pos, Total());
    pos_ = pos;
    // A cycle boundary shows the end of the cycle before it (only 0 shows the very start).
    int loop = LoopAt(pos, pos <= 0);
    double local = pos - loop * CycleLength();
    // Equal old and new times leave a Sequence no stretch to play, so it only places its tweens
    // and fires none of its callbacks.
    RenderAt(loop, local, local, true);
}

void Tween::Finish() {
    // The state is settled before the callbacks, so a Restart made in one of them is not
    // overwritten.
    complete_ = true;
    playing_ = false;
    Fire(onStepComplete_);
    if (!active_) return;
    Fire(onComplete_);
    // A callback may have restarted it.
    if (active_ && complete_ && autoKill_) Kill();
}

void Tween::Tick(float dt) {
    if (!active_ || inSequence_) return;
    // Tested before the pause check, so a paused tween whose target is gone is killed as well.
    if (!TargetAlive()) {
        Kill();
        return;
    }
    if (!playing_) return;
    if (!backwards_ && delayLeft_ > 0) {
        // Time left over from the delay goes into the move: with 0.010 left and a frame of 0.016,
        // the head advances by 0.006.
        delayLeft_ -= dt;
        if (delayLeft_ > kSnap) return;
        dt = float(std::max(0.0, -delayLeft_));
        delayLeft_ = 0;
    }
    if (!MoveHead(backwards_ ? pos_ - dt : pos_ + dt)) return;
    Fire(onUpdate_);
    if (!active_ || !playing_) return;
    if (!backwards_ && !Endless() && pos_ >= Total()) {
        Finish();
    } else if (backwards_ && pos_ <= 0) {
        // Arriving at the start stops the tween but does not kill it, whatever autoKill_ says, so
        // it can be played again.
        playing_ = false;
        Fire(onRewind_);
    }
}

void Tween::DriveTo(double time, bool callbacks) {
    if (!active_) return;
    // A sequence passes time counted from this tween's slot, with the delay included. With a delay
    // of 0.5, time 0.3 gives -0.2, which is before the start.
    double p = time - delay_;
    if (p < 0) {
        // A tween not reached yet is left alone, so its start value is not read too early; one
        // that has run goes back to its start.
        if (!started_) return;
        p = 0;
    }
    double total = Total();
    p = std::min(p, total);
    if (!callbacks) {
        JumpTo(p);
        complete_ = p >= total;
        return;
    }
    if (!MoveHead(p)) return;
    Fire(onUpdate_);
    if (!active_) return;
    if (pos_ >= total) {
        // The sequence can keep driving a tween that is at its end, so completion is reported
        // once, until the head moves back and clears the flag.
        if (!complete_) {
            complete_ = true;
            Fire(onStepComplete_);
            if (!active_) return;
            Fire(onComplete_);
        }
    } else {
        complete_ = false;
    }
}

// ---------------------------------------------------------------- Tween: control

void Tween::Kill(bool complete) {
    if (!active_) return;
    if (complete && !complete_ && !Endless() && !inSequence_) {
        Complete();
        // Finish kills the tween itself when autoKill_ is set, and then nothing is left to do.
        if (!active_) return;
    }
    // Cleared before any user code runs, so a Kill made from a callback returns at once.
    active_ = false;
    playing_ = false;
    // Moved out so that it can run last, once the tween has let go of everything. Dropping the
    // other callbacks also frees what they captured, which may be a pointer to this very tween.
    Callback onKill = std::move(onKill_);
    onKill_ = nullptr;
    onComplete_ = onUpdate_ = onStepComplete_ = onRewind_ = nullptr;
    // Must come before ReleaseHooks: a Sequence finds the tweens to kill in items_, which
    // ReleaseHooks empties.
    OnKilled();
    ReleaseHooks();
    if (onKill) onKill();
}

void Tween::Complete() {
    if (!active_ || inSequence_ || Endless()) return;
    if (complete_ && pos_ >= Total()) return;
    // Completing skips whatever is left of the delay and ends at the forward end, even for a tween
    // playing backwards.
    delayLeft_ = 0;
    backwards_ = false;
    if (!MoveHead(Total())) return;
    Fire(onUpdate_);
    if (!active_) return;
    Finish();
}

void Tween::Pause() { playing_ = false; }

void Tween::Play() {
    if (backwards_)
        PlayBackwards();
    else
        PlayForward();
}

void Tween::PlayForward() {
    if (!active_) return;
    backwards_ = false;
    // Already at the end: there is nothing to play, and the completion callbacks do not run a
    // second time.
    if (!Endless() && pos_ >= Total()) {
        complete_ = true;
        playing_ = false;
        return;
    }
    playing_ = true;
}

void Tween::PlayBackwards() {
    if (!active_) return;
    backwards_ = true;
    delayLeft_ = 0;
    if (pos_ <= 0) {
        playing_ = false;
        return;
    }
    complete_ = false;
    playing_ = true;
}

void Tween::Restart(bool includeDelay) {
    if (!active_) return;
    complete_ = false;
    backwards_ = false;
    delayLeft_ = includeDelay ? delay_ : 0;
    // A tween that never started has nothing to put back, and jumping would read its start value
    // before the delay is over.
    if (started_) {
        JumpTo(0);
        if (!active_) return;
    } else {
        pos_ = 0;
    }
    playing_ = true;
}

void Tween::Rewind(bool includeDelay) {
    if (!active_) return;
    Restart(includeDelay);
    // onRewind_ does not run here; it belongs to playing backwards down to the start.
    playing_ = false;
}

void Tween::Goto(float seconds, bool andPlay) {
    if (!active_ || inSequence_) return;
    delayLeft_ = 0;
    JumpTo(seconds);
    if (!active_) return;
    complete_ = !Endless() && pos_ >= Total();
    // Playing is refused where there is no way to go: at the end going forward, or at 0 going
    // backward. For a single cycle of 2 seconds, Goto(5, true) stops at 2, complete and not
    // playing.
    playing_ = andPlay && !(complete_ && !backwards_) && !(backwards_ && pos_ <= 0);
}

// ---------------------------------------------------------------- ValueTween

template <class T>
ValueTween<T>::ValueTween(Getter get, Setter set, T to, float duration)
    : get_(std::move(get)), set_(std::move(set)), to_(to) {
    duration_ = std::max(0.f, duration);
}

template <class T>
ValueTween<T>& ValueTween<T>::ChangeStartValue(T from) {
    start_ = from;
    hasStart_ = true;
    // Works the end out again, so a relative end moves along: start 10 with a relative 5 ends at
    // 15, and changing the start to 20 makes it 25.
    if (started_) Startup();
    return *this;
}

template <class T>
ValueTween<T>& ValueTween<T>::ChangeEndValue(T to) {
    to_ = to;
    if (started_) Startup();
    return *this;
}

template <class T>
ValueTween<T>& ValueTween<T>::SetShortestAngle(bool on) {
    shortestAngle_ = on;
    return *this;
}

template <class T>
Tween& ValueTween<T>::From(bool relative) {
    if (!IsActive()) return *this;
    T current = get_ ? get_() : T{};
    // The current value becomes the end and the given one the start. With a current value of 10
    // and 3 given, the tween runs from 3 to 10, or from 13 to 10 when relative. to_ is absolute
    // after that, which is why relative_ is cleared.
    start_ = relative ? Plus(current, to_) : to_;
    hasStart_ = true;
    to_ = current;
    relative_ = false;
    if (started_) Startup();
    // Shown at once, so the old value does not stay visible during a delay or until the first
    // update.
    if (set_) set_(start_);
    return *this;
}

template <class T>
void ValueTween<T>::Startup() {
    if (!hasStart_) {
        start_ = get_ ? get_() : T{};
        hasStart_ = true;
    }
    end_ = relative_ ? Plus(start_, to_) : to_;
    // Keeps the value that was asked for. Turning from 350 to 10 the short way runs to an end_ of
    // 370, but the last step sets 10.
    exactEnd_ = end_;
    if constexpr (std::is_same_v<T, float>) {
        if (shortestAngle_) end_ = start_ + DeltaAngle(start_, end_);
    }
}

template <class T>
void ValueTween<T>::Render(int loop, double e, double, bool) {
    // The ends of a cycle are exact; in between, Back and Elastic may leave [start, end].
    float k = EasedProgress(e);
    T v;
    // Later cycles carry on past the end: from 0 to 10, cycle 2 at half progress gives 0 + 10 *
    // 2.5 = 25.
    if (GetLoopType() == LoopType::Incremental && loop > 0) {
        v = Lerp(start_, end_, float(loop) + k);
    } else if (e >= CycleLength()) {
        v = exactEnd_;
    } else if (e <= 0) {
        v = start_;
    } else {
        v = Lerp(start_, end_, k);
    }
    if (set_) set_(v);
}

template <class T>
void ValueTween<T>::ReleaseHooks() {
    // Frees whatever the accessors captured, even if someone still holds the tween.
    get_ = nullptr;
    set_ = nullptr;
}

// The member bodies are in this file, so only the types listed here can be used elsewhere. A new
// one also needs its own Lerp and Plus.
template class ValueTween<float>;
template class ValueTween<Vec2>;
template class ValueTween<Color>;

// ---------------------------------------------------------------- Sequence

void Sequence::Add(double at, TweenPtr tween) {
    if (!tween || tween.get() == this) return;
    if (tween->inSequence_) {
        LogWarning("tween is already in a sequence; not added again");
        return;
    }
    if (tween->Endless()) {
        LogWarning("endless tween in a sequence plays one cycle");
        tween->loops_ = 1;
    }
    // From here on the sequence drives it: Tick ignores it, and the manager drops it from its list
    // at the next update.
    tween->inSequence_ = true;
    tween->playing_ = false;
    at = std::max(0.0, at);
    // Keeps items_ sorted by start time, with equal times in the order they were added; Render
    // relies on this when it walks the list.
    auto it =
        std::upper_bound(items_.begin(), items_.end(), at, [](double t, const Item& i) { return t < i.at; });
    items_.insert(it, Item{at, tween, {}});
    // Append a tween of 1, an interval of 0.5 and a tween of 2: the last starts at 1.5 and the
    // duration becomes 3.5. A Join then also starts at 1.5, since intervals and callbacks leave
    // lastStart_ alone.
    duration_ = float(std::max<double>(duration_, at + tween->Span()));
    lastStart_ = at;
}

Sequence& Sequence::Append(TweenPtr tween) {
    Add(duration_, std::move(tween));
    return *this;
}
Sequence& Sequence::Join(TweenPtr tween) {
    Add(lastStart_, std::move(tween));
    return *this;
}
Sequence& Sequence::Insert(float atSeconds, TweenPtr tween) {
    Add(atSeconds, std::move(tween));
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    duration_ += std::max(0.f, seconds);
    return *this;
}
Sequence& Sequence::AppendCallback(Callback cb) { return InsertCallback(duration_, std::move(cb)); }
Sequence& Sequence::InsertCallback(float atSeconds, Callback cb) {
    double at = std::max(0.f, atSeconds);
    auto it =
        std::upper_bound(items_.begin(), items_.end(), at, [](double t, const Item& i) { return t < i.at; });
    // An item without a tween is a callback. One placed past the end makes the sequence longer, so
    // that it is reached.
    items_.insert(it, Item{at, nullptr, std::move(cb)});
    duration_ = float(std::max<double>(duration_, at));
    return *this;
}
Tween& Sequence::From(bool) {
    LogWarning("From() has no meaning on a sequence");
    return *this;
}

void Sequence::Render(int, double e, double prevE, bool jump) {
    // Copies: callbacks may kill the sequence (which drops items_) while we walk it.
    std::vector<Item> items = items_;
    double d = CycleLength();
    if (jump) {
        // Place every tween where the cycle starts, quietly. Rewinding walks back so the earliest
        // tween of a property leaves its start value.
        if (prevE <= 0) {
            for (auto it = items.rbegin(); it != items.rend(); ++it)
                if (it->tween) it->tween->DriveTo(prevE - it->at, false);
        } else {
            // Away from the start the walk goes forward, so where several tweens move one property
            // the one that starts later writes last.
            for (auto& i : items)
                if (i.tween) i.tween->DriveTo(prevE - i.at, false);
        }
    }
    if (e > prevE) {
        for (auto& i : items) {
            if (!IsActive()) return;
            if (i.tween) {
                // Drives the tweens whose slot overlaps the step. One in the slot 0 to 1 still
                // gets a step from 0.9 to 1.2, and DriveTo holds it at its end and completes it.
                if (i.at <= e && i.at + i.tween->Span() >= prevE) i.tween->DriveTo(e - i.at, true);
            } else if (i.at <= e && (i.at > prevE || (i.at <= kEps && prevE <= kEps))) {
                // A callback fires when the step reaches it but not when the step begins on it:
                // one at 1 runs in the step 0.9 to 1.0 and not again in 1.0 to 1.1. One at 0 would
                // never pass that test, hence the separate case for a step that begins there.
                Fire(i.callback);
            }
        }
    } else if (e < prevE) {
        // The same rules turned around for time running backwards: later items go first, and a
        // callback at the very end has the special case.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (!IsActive()) return;
            if (it->tween) {
                if (it->at <= prevE && it->at + it->tween->Span() >= e) it->tween->DriveTo(e - it->at, true);
            } else if (it->at >= e && (it->at < prevE || (it->at >= d - kEps && prevE >= d - kEps))) {
                Fire(it->callback);
            }
        }
    }
}

void Sequence::OnKilled() {
    std::vector<Item> items;
    // Taken out first, so that callbacks run by these kills find an empty list and cannot disturb
    // the walk.
    items.swap(items_);
    for (auto& i : items)
        if (i.tween) i.tween->Kill();
}

void Sequence::ReleaseHooks() { items_.clear(); }

// ---------------------------------------------------------------- manager

TweenManager::~TweenManager() { tweens_.clear(); }

void TweenManager::AddTween(TweenPtr tween) {
    if (tween) tweens_.push_back(std::move(tween));
}

void TweenManager::Update(float dt, float unscaledDt) {
    // An update started from a callback is ignored, so tweens do not advance twice in a frame.
    if (updating_) return;
    updating_ = true;
    // By index: callbacks may add tweens (they wait for the next update) but never remove any here.
    size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        // A copy of the pointer, because a callback that adds a tween can make the vector move its
        // elements.
        TweenPtr t = tweens_[i];
        if (t->active_ && !t->inSequence_) t->Tick(t->ignoreTimeScale_ ? unscaledDt : dt);
    }
    updating_ = false;
    // Killed tweens stay listed until this sweep. Those taken into a sequence go too, as the
    // sequence holds them now.
    std::erase_if(tweens_, [](const TweenPtr& t) { return !t->active_ || t->inSequence_; });
}

int TweenManager::KillTweensOf(const Node* node, bool complete) {
    if (!node) return 0;
    // Callbacks may add tweens during the kills, so a copy is walked and the new ones are spared.
    // Tweens inside a sequence are passed over, even if they move this node; only killing the
    // sequence ends them.
    std::vector<TweenPtr> copy = tweens_;
    int n = 0;
    for (auto& t : copy)
        if (t->active_ && !t->inSequence_ && t->Target() == node) {
            t->Kill(complete);
            ++n;
        }
    return n;
}

int TweenManager::KillAll(bool complete) {
    // Tweens in a sequence are not counted, though they die with it through OnKilled.
    std::vector<TweenPtr> copy = tweens_;
    int n = 0;
    for (auto& t : copy)
        if (t->active_ && !t->inSequence_) {
            t->Kill(complete);
            ++n;
        }
    return n;
}

std::vector<TweenPtr> TweenManager::TweensOf(const Node* node) const {
    std::vector<TweenPtr> out;
    if (!node) return out;
    for (auto& t : tweens_)
        if (t->active_ && !t->inSequence_ && t->Target() == node) out.push_back(t);
    return out;
}

bool TweenManager::IsTweening(const Node* node) const {
    if (!node) return false;
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const TweenPtr& t) {
        return t->active_ && !t->inSequence_ && t->Target() == node;
    });
}

size_t TweenManager::ActiveCount() const {
    return size_t(std::count_if(tweens_.begin(), tweens_.end(),
                                [](const TweenPtr& t) { return t->active_ && !t->inSequence_; }));
}

size_t TweenManager::ShownPlayingCount() const {
    return size_t(std::count_if(tweens_.begin(), tweens_.end(), [](const TweenPtr& t) {
        if (!t->active_ || !t->playing_ || t->inSequence_) return false;
        const Node* target = t->Target();
        // A tween without a target node counts as shown; one on a node hidden in the hierarchy
        // does not.
        return !t->hasTargetNode_ || (target && target->ActiveInHierarchy());
    }));
}

// ---------------------------------------------------------------- factories

namespace {

template <class T>
std::shared_ptr<ValueTween<T>> NodeTween(Node* node, std::function<T(Node*)> get,
                                         std::function<void(Node*, T)> set, T to, float duration) {
    // The accessors hold a weak handle, so a node that goes away reads as a default value and is
    // no longer written to.
    Ref<Node> ref = node;
    auto t = std::make_shared<ValueTween<T>>(
        [ref, get = std::move(get)]() -> T {
            Node* n = ref.get();
            return n ? get(n) : T{};
        },
        [ref, set = std::move(set)](T v) {
            if (Node* n = ref.get()) set(n, v);
        },
        to, duration);
    t->SetTarget(node);  // a missing node kills the tween on its first update
    return Registered(t);
}

// A kind of position (world, local, anchored) is a getter and a setter on the node: its tween moves both
// axes, an axis tween moves one and leaves the other where it is at each step.
using PositionGet = Vec2 (Node::*)() const;
using PositionSet = void (Node::*)(Vec2);

Vec2TweenPtr PositionTween(Node* node, PositionGet get, PositionSet set, Vec2 to, float duration) {
    return NodeTween<Vec2>(
        node, [get](Node* n) { return (n->*get)(); }, [set](Node* n, Vec2 v) { (n->*set)(v); }, to, duration);
}

FloatTweenPtr AxisTween(Node* node, PositionGet get, PositionSet set, bool yAxis, float to, float duration) {
    return NodeTween<float>(
        node,
        [get, yAxis](Node* n) {
            const Vec2 p = (n->*get)();
            return yAxis ? p.y : p.x;
        },
        [get, set, yAxis](Node* n, float v) {
            // Reading the point afresh lets an x tween and a y tween run on one node at the same
            // time.
            Vec2 p = (n->*get)();
            (yAxis ? p.y : p.x) = v;
            (n->*set)(p);
        },
        to, duration);
}

template <class I>
FloatTweenPtr InterfaceFloat(Node* node, float to, float duration, const char* what, float (I::*get)() const,
                             void (I::*set)(float)) {
    Impl<I> impl = FindImpl<I>(node);
    if (node && !impl.iface)
        LogWarning(std::string("tween of ") + what + ": " + node->Name() + " has nothing to " + what);
    auto t = std::make_shared<ValueTween<float>>(
        [impl, get]() {
            I* i = impl.get();
            return i ? (i->*get)() : 0.f;
        },
        [impl, set](float v) {
            if (I* i = impl.get()) (i->*set)(v);
        },
        to, duration);
    // Aimed at the component, the tween dies with it even if the node lives on. If nothing on the
    // node fits, the tween still runs and completes without changing anything; with no node at all
    // it is killed at its first move.
    if (impl.iface)
        t->SetTarget(impl.comp.get());
    else
        t->SetTarget(node);
    return Registered(t);
}

}  // namespace

Vec2TweenPtr TweenMove(Node* node, Vec2 to, float duration) {
    return PositionTween(node, &Node::WorldPosition, &Node::SetWorldPosition, to, duration);
}
FloatTweenPtr TweenMoveX(Node* node, float to, float duration) {
    return AxisTween(node, &Node::WorldPosition, &Node::SetWorldPosition, false, to, duration);
}
FloatTweenPtr TweenMoveY(Node* node, float to, float duration) {
    return AxisTween(node, &Node::WorldPosition, &Node::SetWorldPosition, true, to, duration);
}
Vec2TweenPtr TweenLocalMove(Node* node, Vec2 to, float duration) {
    return PositionTween(node, &Node::LocalPosition, &Node::SetLocalPosition, to, duration);
}
FloatTweenPtr TweenLocalMoveX(Node* node, float to, float duration) {
    return AxisTween(node, &Node::LocalPosition, &Node::SetLocalPosition, false, to, duration);
}
FloatTweenPtr TweenLocalMoveY(Node* node, float to, float duration) {
    return AxisTween(node, &Node::LocalPosition, &Node::SetLocalPosition, true, to, duration);
}
Vec2TweenPtr TweenAnchorPos(Node* node, Vec2 to, float duration) {
    return PositionTween(node, &Node::AnchoredPosition, &Node::SetAnchoredPosition, to, duration);
}
FloatTweenPtr TweenAnchorPosX(Node* node, float to, float duration) {
    return AxisTween(node, &Node::AnchoredPosition, &Node::SetAnchoredPosition, false, to, duration);
}
FloatTweenPtr TweenAnchorPosY(Node* node, float to, float duration) {
    return AxisTween(node, &Node::AnchoredPosition, &Node::SetAnchoredPosition, true, to, duration);
}
Vec2TweenPtr TweenScale(Node* node, Vec2 to, float duration) {
    return NodeTween<Vec2>(
        node, [](Node* n) { return n->LocalScale(); }, [](Node* n, Vec2 v) { n->SetLocalScale(v); }, to,
        duration);
}
Vec2TweenPtr TweenScale(Node* node, float to, float duration) {
    return TweenScale(node, Vec2{to, to}, duration);
}
FloatTweenPtr TweenRotate(Node* node, float toDegrees, float duration) {
    auto t = NodeTween<float>(
        node, [](Node* n) { return n->WorldRotation(); }, [](Node* n, float v) { n->SetWorldRotation(v); },
        toDegrees, duration);
    // Still in time after registering, because Startup reads the flag at the first move.
    t->SetShortestAngle(true);
    return t;
}
FloatTweenPtr TweenLocalRotate(Node* node, float toDegrees, float duration) {
    auto t = NodeTween<float>(
        node, [](Node* n) { return n->LocalRotation(); }, [](Node* n, float v) { n->SetLocalRotation(v); },
        toDegrees, duration);
    t->SetShortestAngle(true);
    return t;
}

FloatTweenPtr TweenFade(Node* node, float to, float duration) {
    return InterfaceFloat<Fadeable>(node, to, duration, "fade", &Fadeable::GetAlpha, &Fadeable::SetAlpha);
}
FloatTweenPtr TweenFill(Node* node, float to, float duration) {
    return InterfaceFloat<Fillable>(node, to, duration, "fill", &Fillable::GetFill, &Fillable::SetFill);
}
ColorTweenPtr TweenColor(Node* node, Color to, float duration) {
    Impl<Colorable> impl = FindImpl<Colorable>(node);
    if (node && !impl.iface) LogWarning("tween of colour: " + node->Name() + " has nothing to colour");
    auto t = std::make_shared<ValueTween<Color>>(
        [impl]() {
            Colorable* c = impl.get();
            return c ? c->GetColor() : Color::White();
        },
        [impl](Color v) {
            if (Colorable* c = impl.get()) c->SetColor(v);
        },
        to, duration);
    if (impl.iface)
        t->SetTarget(impl.comp.get());
    else
        t->SetTarget(node);
    return Registered(t);
}

FloatTweenPtr TweenFloat(std::function<float()> get, std::function<void(float)> set, float to, float duration,
                         Node* target) {
    auto t = std::make_shared<ValueTween<float>>(std::move(get), std::move(set), to, duration);
    // SetTarget is skipped without a target, since a null one would count as lost and kill the
    // tween.
    if (target) t->SetTarget(target);
    return Registered(t);
}
Vec2TweenPtr TweenVec2(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, float duration,
                       Node* target) {
    auto t = std::make_shared<ValueTween<Vec2>>(std::move(get), std::move(set), to, duration);
    if (target) t->SetTarget(target);
    return Registered(t);
}
ColorTweenPtr TweenColor(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration,
                         Node* target) {
    auto t = std::make_shared<ValueTween<Color>>(std::move(get), std::move(set), to, duration);
    if (target) t->SetTarget(target);
    return Registered(t);
}
FloatTweenPtr TweenFade(std::function<float()> get, std::function<void(float)> set, float to, float duration,
                        Node* target) {
    return TweenFloat(std::move(get), std::move(set), to, duration, target);
}
FloatTweenPtr TweenValue(float from, float to, float duration, std::function<void(float)> onUpdate) {
    auto t = std::make_shared<ValueTween<float>>(nullptr, std::move(onUpdate), to, duration);
    // There is no getter, so the start must be given here; Startup would otherwise begin from a
    // default value.
    t->ChangeStartValue(from);
    return Registered(t);
}
SequencePtr MakeSequence() {
    auto s = std::make_shared<Sequence>();
    s->SetEase(Ease::Linear);  // its tweens carry their own eases
    return Registered(s);
}

int KillTweensOf(const Node* node, bool complete) {
    auto* eng = Engine::Current();
    return eng ? eng->Tweens().KillTweensOf(node, complete) : 0;
}

WaitAwaiter WaitForTween(TweenPtr tween) {
    // The lambda shares ownership, so the tween can still be asked after the manager drops it.
    // Testing completion as well matters for tweens without auto-kill, which stay active at their
    // end. A paused or endless tween keeps the wait going until it is killed.
    return WaitUntil([tween] { return !tween || !tween->IsActive() || tween->IsComplete(); });
}

}  // namespace engine
