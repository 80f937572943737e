#pragma once
// A tween configured on an object (usually by its template) and played on demand: dialogs play
// their animations forward to show and backward to close, banners restart and rewind theirs.
//
// Fields are plain so the template loader (or code) can fill them before the first play; a change
// takes effect at the next PlayForward/PlayBackward from a stopped state, or at Restart.
#include <functional>
#include <string_view>
#include <vector>

#include "engine/Node.h"
#include "engine/Registry.h"
#include "engine/Tween.h"

namespace engine {

enum class TweenAnimationType {
    Move,        // world position (fromVec/toVec)
    LocalMove,   // local position (fromVec/toVec)
    AnchorMove,  // anchored position (fromVec/toVec)
    Scale,       // local scale (fromVec/toVec)
    Rotate,      // local rotation in degrees (fromValue/toValue), taken literally: 0 -> 360 is a full turn
    Fade,        // alpha of the target's Fadeable (fromValue/toValue)
    Fill,        // fill amount of the target's Fillable (fromValue/toValue)
    Color,       // colour of the target's Colorable (fromColor/toColor)
    Value,       // a bare float handed to onValue (fromValue/toValue)
};

class TweenAnimation : public Component {
public:
    TweenAnimationType type = TweenAnimationType::Scale;
    Vec2 fromVec{0, 0}, toVec{1, 1};
    float fromValue = 0, toValue = 1;
    engine::Color fromColor = engine::Color::White(), toColor = engine::Color::White();
    // Start from the target's value at the time it plays instead of from the `from` fields.
    bool fromCurrent = false;
    // `to` is an offset from the start value.
    bool relative = false;
    float duration = 1;
    float delay = 0;
    Ease ease = kDefaultEase;
    int loops = 1;  // -1: endless
    LoopType loopType = LoopType::Restart;
    // Restarts from the beginning every time the component is enabled.
    bool autoPlay = false;
    bool ignoreTimeScale = false;
    // The node animated; empty means this component's own node.
    Ref<Node> target;
    // Receives the value for the Value type; for Fade and Fill, the setter used when the target has
    // no Fadeable/Fillable component.
    std::function<void(float)> onValue;
    // Run when a play reaches its end: forward at the end, backward at the start.
    std::vector<std::function<void()>> onFinished;

    // Sets both the scalar and the vector form (a uniform scale given as one number).
    void SetFrom(float v) { fromValue = v, fromVec = {v, v}; }
    void SetTo(float v) { toValue = v, toVec = {v, v}; }
    void SetFrom(Vec2 v) { fromVec = v; }
    void SetTo(Vec2 v) { toVec = v; }

    // Plays towards `to` from where it is; from the start (delay included) when it is at the start
    // or has never played. Does nothing if it already stands at the end.
    void PlayForward();
    // Plays back towards `from` from where it is; an animation that has never played (or was
    // stopped) first jumps to its end. At the start already, it finishes at once.
    void PlayBackward();
    // From the start, forward, delay included. fromCurrentValue starts from the target's value now.
    void Restart(bool fromCurrentValue = false);
    // Shows the start state, paused.
    void Rewind();
    // Jumps to the end state and finishes.
    void Complete();
    // Stops where it is (no finish callbacks). Kill is the same.
    void Stop();
    void Kill() { Stop(); }

    // delay + duration x loops. For endless loops one cycle (delay + duration) is reported: that is
    // how long a caller waiting for "the animation" should wait before going on.
    float GetDuration() const;
    bool IsPlaying() const;
    // The running tween (null before the first play and after Stop).
    TweenPtr GetTween() const { return tween_; }
    Node* TargetNode() const;

    // Names used by templates.
    static Ease ParseEase(std::string_view name) { return engine::ParseEase(name); }
    static LoopType ParseLoopType(std::string_view name) { return engine::ParseLoopType(name); }
    // "move", "localMove", "anchorMove" (or "anchorPos"), "scale", "rotate", "fade", "fill",
    // "color", "value", case-insensitive. False when unknown.
    static bool ParseType(std::string_view name, TweenAnimationType& out);

    // Template keys: "tween" (move, localMove, anchorMove, scale, rotate, fade, fill, color, value),
    // "from"/"to" (a number, [x, y] or a colour, by type), "duration", "delay", "ease", "loops",
    // "loopType", "autoPlay", "ignoreTimeScale", "fromCurrent", "relative", "target" (node path).
    template <class T>
    static void Describe(ComponentType<T>& t);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    bool Live() const { return tween_ && tween_->IsActive(); }
    void Build(bool startFromCurrent);
    void Finished();
    TweenPtr tween_;
};

template <class T>
void TweenAnimation::Describe(ComponentType<T>& t) {
    t.Custom("tween", [](T& a, const Json& v, BindContext& ctx) {
        if (!v.is_string() || !ParseType(v.get<std::string>(), a.type))
            return ctx.Error("unknown tween type"), false;
        return true;
    });
    auto value = [](bool isFrom) {
        return [isFrom](T& a, const Json& v, BindContext& ctx) {
            if (v.is_number()) {
                isFrom ? a.SetFrom(v.get<float>()) : a.SetTo(v.get<float>());
                return true;
            }
            if (v.is_string() || (v.is_array() && v.size() >= 3)) {
                engine::Color c;
                if (!FieldBinding<engine::Color>::Bind(c, v, ctx)) return false;
                (isFrom ? a.fromColor : a.toColor) = c;
                return true;
            }
            Vec2 p;
            if (!FieldBinding<Vec2>::Bind(p, v, ctx)) return false;
            isFrom ? a.SetFrom(p) : a.SetTo(p);
            return true;
        };
    };
    t.Custom("from", value(true));
    t.Custom("to", value(false));
    t.Custom("ease", [](T& a, const Json& v, BindContext& ctx) {
        if (!v.is_string() || !TryParseEase(v.get<std::string>(), a.ease)) return ctx.Error("unknown ease"), false;
        return true;
    });
    t.Custom("loopType", [](T& a, const Json& v, BindContext& ctx) {
        if (!v.is_string() || !TryParseLoopType(v.get<std::string>(), a.loopType))
            return ctx.Error("unknown loop type"), false;
        return true;
    });
    t.Field("duration", &TweenAnimation::duration);
    t.Field("delay", &TweenAnimation::delay);
    t.Field("loops", &TweenAnimation::loops);
    t.Field("autoPlay", &TweenAnimation::autoPlay);
    t.Field("ignoreTimeScale", &TweenAnimation::ignoreTimeScale);
    t.Field("fromCurrent", &TweenAnimation::fromCurrent);
    t.Field("relative", &TweenAnimation::relative);
    t.Field("target", &TweenAnimation::target);
}

}  // namespace engine
