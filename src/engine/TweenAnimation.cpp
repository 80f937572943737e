/*
 * Turns a component's settings into a tween and steers it. Build makes a paused tween, with any
 * earlier one killed first, and the play, rewind and complete calls then move its play head,
 * building one themselves when none is usable. The tween is kept after it ends, so the same one
 * can run forward, backward or be rewound. Reaching either end while playing leads to Finished,
 * which runs the onFinished callbacks.
 */
#include "engine/TweenAnimation.h"

#include <string>

#include "engine/AsciiText.h"
#include "engine/Log.h"

namespace engine {

// Case is ignored and two names map to AnchorMove. On an unknown name `out` keeps its old value,
// so a caller can preset a default.
bool TweenAnimation::ParseType(std::string_view name, TweenAnimationType& out) {
    static constexpr std::pair<std::string_view, TweenAnimationType> kNames[] = {
        {"move", TweenAnimationType::Move},
        {"localMove", TweenAnimationType::LocalMove},
        {"anchorMove", TweenAnimationType::AnchorMove},
        {"anchorPos", TweenAnimationType::AnchorMove},
        {"scale", TweenAnimationType::Scale},
        {"rotate", TweenAnimationType::Rotate},
        {"fade", TweenAnimationType::Fade},
        {"fill", TweenAnimationType::Fill},
        {"color", TweenAnimationType::Color},
        {"value", TweenAnimationType::Value},
    };
    for (auto& [n, t] : kNames)
        if (EqualsNoCase(n, name)) {
            out = t;
            return true;
        }
    return false;
}

void TweenAnimation::Awake() {
    // Pin the default now, so a target that is destroyed later reads as gone instead of falling
    // back to this node.
    if (!target) target = node();
}

// An empty target means this node only before Awake; afterwards it means the target was destroyed,
// and the result is null.
Node* TweenAnimation::TargetNode() const {
    if (target) return target.get();
    return Awoken() ? nullptr : node();
}

void TweenAnimation::Build(bool startFromCurrent) {
    // Killed without completing, so an interrupted run does not call onFinished and cannot keep
    // writing to the same target.
    if (tween_) tween_->Kill();
    tween_.reset();
    Node* n = TargetNode();
    bool explicitFrom = !startFromCurrent;
    switch (type) {
        case TweenAnimationType::Move:
        case TweenAnimationType::LocalMove:
        case TweenAnimationType::AnchorMove:
        case TweenAnimationType::Scale: {
            Vec2TweenPtr t = type == TweenAnimationType::Move         ? TweenMove(n, toVec, duration)
                             : type == TweenAnimationType::LocalMove  ? TweenLocalMove(n, toVec, duration)
                             : type == TweenAnimationType::AnchorMove ? TweenAnchorPos(n, toVec, duration)
                                                                      : TweenScale(n, toVec, duration);
            // Without a fixed start, the tween captures the node's current value when it first
            // runs.
            if (explicitFrom) t->ChangeStartValue(fromVec);
            tween_ = t;
            break;
        }
        case TweenAnimationType::Rotate: {
            auto t = TweenLocalRotate(n, toValue, duration);
            // The factory turns the short way round, which would play 0 to 270 as a 90 degree turn
            // backwards. Switched off, the angle runs through the full range given.
            t->SetShortestAngle(false);
            if (explicitFrom) t->ChangeStartValue(fromValue);
            tween_ = t;
            break;
        }
        case TweenAnimationType::Fade:
        case TweenAnimationType::Fill: {
            bool fade = type == TweenAnimationType::Fade;
            bool hasImpl =
                n && (fade ? n->GetComponent<Fadeable>() != nullptr : n->GetComponent<Fillable>() != nullptr);
            FloatTweenPtr t;
            if (!hasImpl && onValue) {
                // The hook keeps no value to read back: start from `from` whatever fromCurrent says.
                t = TweenFloat(nullptr, onValue, toValue, duration, n);
                t->ChangeStartValue(fromValue);
            } else {
                t = fade ? TweenFade(n, toValue, duration) : TweenFill(n, toValue, duration);
                if (explicitFrom) t->ChangeStartValue(fromValue);
            }
            tween_ = t;
            break;
        }
        case TweenAnimationType::Color: {
            auto t = TweenColor(n, toColor, duration);
            if (explicitFrom) t->ChangeStartValue(fromColor);
            tween_ = t;
            break;
        }
        case TweenAnimationType::Value: {
            auto t = TweenValue(fromValue, toValue, duration, onValue);
            // TweenValue takes no node, so the tween is tied to this component and dies with it.
            t->SetTarget(this);
            tween_ = t;
            break;
        }
    }
    tween_->SetEase(ease)
        .SetDelay(delay)
        .SetLoops(loops, loopType)
        .SetUpdate(ignoreTimeScale)
        .SetRelative(relative)
        .SetAutoKill(false);
    // The callbacks hold a Ref and check it, so a tween outliving the component does nothing at
    // its end.
    Ref<TweenAnimation> self = this;
    auto done = [self] {
        if (TweenAnimation* a = self.get()) a->Finished();
    };
    tween_->OnComplete(done).OnRewind(done);
    // Factories start tweens playing; pausing leaves the choice of position and direction to the
    // caller.
    tween_->Pause();
}

void TweenAnimation::Finished() {
    auto callbacks = onFinished;  // a callback may add or clear callbacks
    for (auto& cb : callbacks)
        if (cb) cb();
}

void TweenAnimation::Restart(bool fromCurrentValue) {
    Build(fromCurrent || fromCurrentValue);
    // Show the start state at once, so a delayed animation does not flash its resting state first.
    tween_->Goto(0);
    // Goto left the tween paused at its start value; this puts the delay back and sets it playing.
    tween_->Restart(true);
}

void TweenAnimation::PlayForward() {
    if (!Live()) {
        Restart();
        return;
    }
    if (tween_->IsPlaying() && !tween_->IsBackwards()) return;
    // At the start the delay runs again; from midway the tween just carries on from where it is.
    if (tween_->Elapsed() <= 0)
        tween_->Restart(true);
    else
        tween_->PlayForward();
}

void TweenAnimation::PlayBackward() {
    if (!Live()) {
        Build(fromCurrent);
        // Goto does not count the delay, so it is taken off: delay 0.5, duration 2 and 3 loops
        // give 6.5 - 0.5 = 6, the end of the last cycle.
        tween_->Goto(GetDuration() - delay);
    }
    if (tween_->IsActive() && tween_->Elapsed() <= 0) {
        // Already at the start: the backward play is over before it began.
        tween_->PlayBackwards();
        Finished();
        return;
    }
    tween_->PlayBackwards();
}

void TweenAnimation::Rewind() {
    if (!Live()) Build(fromCurrent);
    tween_->Goto(0);
}

void TweenAnimation::Complete() {
    if (!Live()) Build(fromCurrent);
    // Tween::Complete has no effect on endless tweens, and Goto fires no completion callback, so
    // Finished is called by hand.
    if (loops < 0) {
        // Endless: stand at the end of a cycle.
        tween_->Goto(duration);
        Finished();
        return;
    }
    tween_->Complete();
}

// Ends the run where it stands: the target keeps its present value and onFinished is not called.
void TweenAnimation::Stop() {
    if (tween_) tween_->Kill();
    tween_.reset();
}

// Delay plus all cycles, with an endless tween counted as one cycle and 0 loops as 1. With delay
// 0.5 and duration 2, 3 loops give 6.5 and -1 gives 2.5.
float TweenAnimation::GetDuration() const {
    int cycles = loops < 0 ? 1 : std::max(1, loops);
    return std::max(0.f, delay) + std::max(0.f, duration) * float(cycles);
}

bool TweenAnimation::IsPlaying() const { return tween_ && tween_->IsPlaying(); }

void TweenAnimation::OnEnable() {
    // Every enable builds a new tween and plays from the start, delay included, rather than
    // resuming.
    if (autoPlay) Restart();
}

void TweenAnimation::OnDestroy() { Stop(); }

PELLORIA_COMPONENT(TweenAnimation);

}  // namespace engine
