#pragma once
// Tweens: values eased over scaled (or unscaled) seconds, with delays, loops and callbacks.
//
//   TweenAnchorPosY(board, y - 65, 0.2f)->SetEase(Ease::OutBack).OnComplete([this] { Landed(); });
//   auto pulse = TweenScale(text, 1.5f, 0.5f);
//   pulse->SetEase(Ease::OutBounce).SetLoops(-1);
//
// The manager owns every running tween; callers hold a TweenPtr only if they want to steer or
// query it later. A tween whose target node (or component) is destroyed is killed before it
// would touch it. Killing a tween releases its callbacks, so a lambda holding its own TweenPtr
// does not leak.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Task.h"

namespace engine {

// ---------------------------------------------------------------- easing

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    InElastic,
    OutElastic,
    InExpo,
    OutExpo,
};

// Used by every tween that is not given an ease.
constexpr Ease kDefaultEase = Ease::OutQuad;
// Overshoot of the Back family.
constexpr float kBackOvershoot = 1.70158f;

// Eased progress for t in [0, 1]; 0 maps to exactly 0 and 1 to exactly 1 (Back and Elastic leave
// the range in between). t outside [0, 1] is clamped.
float EaseValue(Ease ease, float t);
// Ease by its name ("Linear", "OutBack", case-insensitive); unknown names give kDefaultEase and
// log a warning.
Ease ParseEase(std::string_view name);
// Strict form: false when the name is unknown.
bool TryParseEase(std::string_view name, Ease& out);
std::string_view EaseName(Ease ease);

enum class LoopType {
    Restart,      // every cycle starts again from the start value
    Yoyo,         // odd cycles run from the end back to the start
    Incremental,  // every cycle continues from where the last one ended
};
// "Restart", "Yoyo", "Incremental" (case-insensitive); unknown names give Restart and a warning.
LoopType ParseLoopType(std::string_view name);
bool TryParseLoopType(std::string_view name, LoopType& out);

// ---------------------------------------------------------------- target interfaces

// Implemented by widgets whose opacity can be tweened (images, texts, groups).
class Fadeable {
public:
    virtual ~Fadeable() = default;
    virtual float GetAlpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
};

// Implemented by widgets with a fill amount in [0, 1] (filled images).
class Fillable {
public:
    virtual ~Fillable() = default;
    virtual float GetFill() const = 0;
    virtual void SetFill(float amount) = 0;
};

// Implemented by widgets with a tint colour.
class Colorable {
public:
    virtual ~Colorable() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color color) = 0;
};

// ---------------------------------------------------------------- tween

class Sequence;
class TweenManager;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    using Callback = std::function<void()>;

    Tween() = default;
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // Settings. Change them before the tween starts running (the frame it was made in is fine).
    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // loops: number of cycles (1 = play once); -1 = endless. 0 is taken as 1.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Runs on unscaled seconds when true (the time scale does not speed it up).
    Tween& SetUpdate(bool ignoreTimeScale);
    // A tween that completes is killed (default). Without it the tween stays, paused at its end,
    // and can be played again (backwards, restarted...).
    Tween& SetAutoKill(bool autoKill);
    // The end value is an offset from the start value captured when the tween starts.
    Tween& SetRelative(bool relative = true);
    // Swaps the roles: the given value becomes the start and the current value the end. Applied
    // at once (the target jumps to the given value now). With relative, the given value is an
    // offset from the current value.
    virtual Tween& From(bool relative = false);
    // Ties the tween to a node (or to a component and its node): it is killed when either is
    // destroyed, and KillTweensOf(node) finds it. Factories on nodes set this themselves.
    Tween& SetTarget(Node* node);
    Tween& SetTarget(Component* component);

    // Callbacks. Each setter replaces the previous callback of that kind.
    Tween& OnComplete(Callback cb);      // after the final value is applied (forward end)
    Tween& OnUpdate(Callback cb);        // after every change of value while playing
    Tween& OnKill(Callback cb);          // when killed (also after an auto-kill)
    Tween& OnStepComplete(Callback cb);  // at the end of every cycle
    Tween& OnRewind(Callback cb);        // when playing backwards reaches the start

    // Control.
    // Kills the tween: it never updates again and never calls OnComplete, unless complete is
    // true, in which case it first jumps to its end and completes.
    void Kill(bool complete = false);
    // Jumps to the end, applies the final value and completes. No effect on endless tweens.
    void Complete();
    void Pause();
    // Resumes in the current direction.
    void Play();
    // From the start (the delay runs again when includeDelay), playing forward.
    void Restart(bool includeDelay = true);
    // Back to the start value, paused.
    void Rewind(bool includeDelay = true);
    void PlayForward();
    void PlayBackwards();
    // Jumps to `seconds` from the start (delay excluded, loops included), applying the value there.
    // Never fires completion callbacks.
    void Goto(float seconds, bool andPlay = false);

    // State.
    bool IsActive() const { return active_; }  // false once killed
    bool IsPlaying() const { return active_ && playing_; }
    bool IsComplete() const { return complete_; }
    bool IsBackwards() const { return backwards_; }
    // Seconds played, delay excluded; includeLoops false gives the position within the cycle.
    float Elapsed(bool includeLoops = true) const;
    // One cycle, or all cycles (infinity for endless loops). The delay is not included.
    float Duration(bool includeLoops = true) const;
    float Delay() const { return delay_; }
    int Loops() const { return loops_; }
    LoopType GetLoopType() const { return loopType_; }
    Ease GetEase() const { return ease_; }
    bool IgnoresTimeScale() const { return ignoreTimeScale_; }
    int CompletedLoops() const;
    Node* Target() const { return targetNode_.get(); }
    bool IsInSequence() const { return inSequence_; }

    // Called by the manager once per frame with the tween's clock (scaled or unscaled).
    void Tick(float dt);

protected:
    // Captures start values the first time the tween runs.
    virtual void Startup() {}
    // Shows the tween at effective position e in [0, duration] of cycle `loop` (already mirrored
    // for yoyo cycles). prevE is where it was; `jump` means the move from prevE is not continuous
    // (a cycle restart or a seek), which matters to sequences only.
    virtual void Render(int loop, double e, double prevE, bool jump) = 0;
    // Drops getters, setters and callbacks (on kill).
    virtual void ReleaseHooks() {}
    virtual void OnKilled() {}
    float EasedProgress(double e) const;
    // Cycle length used for arithmetic (a zero duration is taken as a tiny one).
    double CycleLength() const;

    Ease ease_ = kDefaultEase;
    float duration_ = 0;
    bool relative_ = false;
    bool started_ = false;  // start values captured

private:
    friend class Sequence;
    friend class TweenManager;

    bool TargetAlive() const;
    double Total() const;  // all cycles; infinity when endless
    bool Endless() const { return loops_ < 0; }
    int LoopAt(double pos, bool forward) const;
    void EnsureStarted();
    // Moves the play head to pos, rendering and firing step callbacks. False once killed.
    bool MoveHead(double pos);
    void JumpTo(double pos);
    void RenderAt(int loop, double local, double prevLocal, bool jump);
    void Finish();
    void Fire(const Callback& cb);
    // Sequence use: drives a child to `time` (its delay included) of the parent's timeline.
    void DriveTo(double time, bool callbacks);
    double Span() const;  // delay + all cycles (one cycle when endless)

    float delay_ = 0;
    double delayLeft_ = 0;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    bool ignoreTimeScale_ = false;
    bool autoKill_ = true;
    bool active_ = true;
    bool playing_ = true;
    bool complete_ = false;
    bool backwards_ = false;
    bool inSequence_ = false;
    bool hasTargetNode_ = false, hasTargetComponent_ = false;
    double pos_ = 0;
    Ref<Node> targetNode_;
    Ref<Component> targetComponent_;
    Callback onComplete_, onUpdate_, onKill_, onStepComplete_, onRewind_;
};

using TweenPtr = std::shared_ptr<Tween>;

// A tween of one value of type T through a getter and a setter (float, Vec2, Color).
template <class T>
class ValueTween final : public Tween {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;
    ValueTween(Getter get, Setter set, T to, float duration);

    // Fixes the start value (no capture from the getter when the tween starts).
    ValueTween& ChangeStartValue(T from);
    ValueTween& ChangeEndValue(T to);
    T StartValue() const { return start_; }
    T EndValue() const { return end_; }
    Tween& From(bool relative = false) override;
    // Angles: turn the short way round (at most 180 degrees); the final value is still the
    // given target exactly.
    ValueTween& SetShortestAngle(bool on = true);

protected:
    void Startup() override;
    void Render(int loop, double e, double prevE, bool jump) override;
    void ReleaseHooks() override;

private:
    Getter get_;
    Setter set_;
    T to_{};  // as given (an offset when relative)
    T start_{}, end_{};
    T exactEnd_{};  // what the last cycle ends on
    bool hasStart_ = false;
    bool shortestAngle_ = false;
};

extern template class ValueTween<float>;
extern template class ValueTween<Vec2>;
extern template class ValueTween<Color>;

using FloatTweenPtr = std::shared_ptr<ValueTween<float>>;
using Vec2TweenPtr = std::shared_ptr<ValueTween<Vec2>>;
using ColorTweenPtr = std::shared_ptr<ValueTween<Color>>;

// A timeline of tweens and callbacks played as one tween. Tweens added to a sequence leave the
// manager and are driven by the sequence only; build the sequence before it first runs.
class Sequence final : public Tween {
public:
    Sequence() = default;
    // After everything added so far.
    Sequence& Append(TweenPtr tween);
    // At the same time as the last appended (or inserted) tween.
    Sequence& Join(TweenPtr tween);
    Sequence& Insert(float atSeconds, TweenPtr tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(Callback cb);
    Sequence& InsertCallback(float atSeconds, Callback cb);
    Tween& From(bool relative = false) override;

protected:
    void Render(int loop, double e, double prevE, bool jump) override;
    void ReleaseHooks() override;
    void OnKilled() override;

private:
    struct Item {
        double at = 0;
        TweenPtr tween;  // or a callback
        Callback callback;
    };
    void Add(double at, TweenPtr tween);
    std::vector<Item> items_;
    double lastStart_ = 0;
};
using SequencePtr = std::shared_ptr<Sequence>;

// ---------------------------------------------------------------- manager

class TweenManager {
public:
    TweenManager() = default;
    ~TweenManager();  // drops tweens without calling their callbacks
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Advances every tween: scaled seconds, or unscaled for tweens that ignore the time scale.
    // Tweens made during the update start with the next one.
    void Update(float dt, float unscaledDt);

    // Registers a tween (the factories do this).
    template <class T>
    std::shared_ptr<T> Add(std::shared_ptr<T> tween) {
        AddTween(tween);
        return tween;
    }
    // Kills every tween targeting `node`; returns how many.
    int KillTweensOf(const Node* node, bool complete = false);
    int KillAll(bool complete = false);
    // Tweens of `node` still alive (playing or paused).
    std::vector<TweenPtr> TweensOf(const Node* node) const;
    bool IsTweening(const Node* node) const;
    size_t ActiveCount() const;
    // Tweens playing (not paused) that can change what is shown: those of a hidden node do not count.
    size_t ShownPlayingCount() const;

private:
    void AddTween(TweenPtr tween);
    std::vector<TweenPtr> tweens_;
    bool updating_ = false;
};

// ---------------------------------------------------------------- factories
// All use the current engine's manager and start playing at once (the next tween update).

// World (canvas) position.
Vec2TweenPtr TweenMove(Node* node, Vec2 to, float duration);
FloatTweenPtr TweenMoveX(Node* node, float to, float duration);
FloatTweenPtr TweenMoveY(Node* node, float to, float duration);
// Position of the pivot in the parent's space.
Vec2TweenPtr TweenLocalMove(Node* node, Vec2 to, float duration);
FloatTweenPtr TweenLocalMoveX(Node* node, float to, float duration);
FloatTweenPtr TweenLocalMoveY(Node* node, float to, float duration);
// Anchored position of the rect.
Vec2TweenPtr TweenAnchorPos(Node* node, Vec2 to, float duration);
FloatTweenPtr TweenAnchorPosX(Node* node, float to, float duration);
FloatTweenPtr TweenAnchorPosY(Node* node, float to, float duration);
// Local scale.
Vec2TweenPtr TweenScale(Node* node, Vec2 to, float duration);
Vec2TweenPtr TweenScale(Node* node, float to, float duration);
// Rotation about z in degrees, the short way round: world and local.
FloatTweenPtr TweenRotate(Node* node, float toDegrees, float duration);
FloatTweenPtr TweenLocalRotate(Node* node, float toDegrees, float duration);
// Alpha, fill amount and colour of the first component of `node` implementing Fadeable, Fillable or
// Colorable. Without one a warning is logged and the tween only keeps time.
FloatTweenPtr TweenFade(Node* node, float to, float duration);
FloatTweenPtr TweenFill(Node* node, float to, float duration);
ColorTweenPtr TweenColor(Node* node, Color to, float duration);

// Generic forms. Pass a node (or use SetTarget) when the getter or setter reaches into one, so the
// tween dies with it.
FloatTweenPtr TweenFloat(std::function<float()> get, std::function<void(float)> set, float to, float duration,
                         Node* target = nullptr);
Vec2TweenPtr TweenVec2(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, float duration,
                       Node* target = nullptr);
ColorTweenPtr TweenColor(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration,
                         Node* target = nullptr);
FloatTweenPtr TweenFade(std::function<float()> get, std::function<void(float)> set, float to, float duration,
                        Node* target = nullptr);
// A float running from `from` to `to`, handed to onUpdate after every change.
FloatTweenPtr TweenValue(float from, float to, float duration, std::function<void(float)> onUpdate);
// An empty sequence, registered and playing.
SequencePtr MakeSequence();

int KillTweensOf(const Node* node, bool complete = false);

// Frame-task wait: until the tween has completed or was killed.
WaitAwaiter WaitForTween(TweenPtr tween);

}  // namespace engine
