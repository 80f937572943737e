/*
 * Tests the easing functions, the tweens and sequences built on them, and the TweenAnimation
 * component that plays a tween from its own settings. Tests that need time to pass make their own
 * Engine first, since the tween factories are not handed one and still register in its Tweens().
 * They then step it with RunFrames, where 60 frames make one second, so each frame count converts
 * to a tween time by hand. Checks compare the node or callback value, the handle's state and the
 * callback counts after a given frame. End values are mostly compared exactly, values on the way
 * with a tolerance.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/TweenAnimation.h"

using namespace engine;

namespace {

// A widget stand-in whose alpha and fill can be tweened; counts every write.
struct Probe : Component, Fadeable, Fillable {
    float alpha = 1, fill = 0;
    // Shared by both setters, so a test that watches one property through this count must make
    // sure nothing is tweening the other.
    int writes = 0;
    float GetAlpha() const override { return alpha; }
    void SetAlpha(float a) override {
        alpha = a;
        ++writes;
    }
    float GetFill() const override { return fill; }
    void SetFill(float f) override {
        fill = f;
        ++writes;
    }
};

// Collects warning lines while alive.
struct LogCapture {
    std::vector<std::string> lines;
    // The sink holds this object's address, so the capture must stay where it was built while it
    // is installed. Only one should live at a time, because the destructor clears the sink instead
    // of putting an earlier one back.
    LogCapture() {
        SetLogSink([this](LogLevel level, const std::string& line) {
            if (level >= LogLevel::Warning) lines.push_back(line);
        });
    }
    ~LogCapture() { SetLogSink(nullptr); }
};

// The value a tween shows after `frames` headless frames of a `duration`-second tween.
float Expected(Ease ease, int frames, float duration, float from, float to) {
    // Adds the frame step one frame at a time, rounded to float first, instead of multiplying, so
    // rounding builds up much as it does in a clock that is advanced every frame. For 9 frames of
    // a 0.3 s tween it gives about 0.15 s, so the ease is taken at 0.5.
    double t = 0;
    for (int i = 0; i < frames; ++i) t += float(Engine::kHeadlessFrame);
    // An ease value above 1, as OutBack gives, carries the result past `to`; nothing is clamped
    // here.
    return from + (to - from) * EaseValue(ease, float(t / duration));
}

}  // namespace

// Both ends must be exact, not merely close, because tweens are expected to land on their target
// to the last bit. Input outside 0..1 is clamped: -0.5 gives the value at 0, and 2 gives the value
// at 1. A new ease has to be added to this list by hand to be covered.
TEST(TweenEase, EveryEaseStartsAtZeroAndEndsAtOne) {
    const Ease all[] = {Ease::Linear,    Ease::InQuad,     Ease::OutQuad,    Ease::InOutQuad,
                        Ease::InCubic,   Ease::OutCubic,   Ease::InOutCubic, Ease::InSine,
                        Ease::OutSine,   Ease::InOutSine,  Ease::InBack,     Ease::OutBack,
                        Ease::InOutBack, Ease::InBounce,   Ease::OutBounce,  Ease::InOutBounce,
                        Ease::InElastic, Ease::OutElastic, Ease::InExpo,     Ease::OutExpo};
    for (Ease e : all) {
        SCOPED_TRACE(std::string(EaseName(e)));
        EXPECT_EQ(EaseValue(e, 0), 0.f);
        EXPECT_EQ(EaseValue(e, 1), 1.f);
        EXPECT_EQ(EaseValue(e, -0.5f), 0.f);
        EXPECT_EQ(EaseValue(e, 2), 1.f);
        // Just short of the end is close to the end for every curve.
        EXPECT_NEAR(EaseValue(e, 0.9999f), 1.f, 0.01f);
        // Names round-trip, in any case.
        Ease parsed = Ease::Linear;
        // The parser reports success through its return value and writes the ease through the
        // reference. The assert stops the test on a name that does not parse, before the
        // comparison reads a value that was not set.
        ASSERT_TRUE(TryParseEase(EaseName(e), parsed));
        EXPECT_EQ(parsed, e);
    }
    EXPECT_EQ(ParseEase("outback"), Ease::OutBack);
}

// Each row can be worked out by hand. InOutQuad at 0.25 is 2 * 0.25^2 = 0.125, and at 0.75 it is
// the mirror image, 1 - 0.125 = 0.875. OutSine at 1/3 is sin(30 degrees) = 0.5. OutExpo at 0.1 is
// 1 - 2^-1 = 0.5. OutBounce first touches 1 at 1/2.75, and InBounce is the same curve turned
// round, so it touches 0 at 1 - 1/2.75.
TEST(TweenEase, ShapesOfTheCurves) {
    struct Case {
        Ease ease;
        float t, value;
    };
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},         {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},         {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},     {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},       {Ease::InOutCubic, 0.5f, 0.5f},
        {Ease::OutSine, 1.f / 3, 0.5f},       {Ease::InSine, 2.f / 3, 0.5f},
        {Ease::InOutSine, 0.5f, 0.5f},        {Ease::OutExpo, 0.1f, 0.5f},
        {Ease::InExpo, 0.9f, 0.5f},           {Ease::OutBounce, 1 / 2.75f, 1.f},
        {Ease::InBounce, 1 - 1 / 2.75f, 0.f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.value, 1e-4f);
    }
    // Back overshoots by about 10 % with the usual 1.70158; InBack dips below 0 first.
    float maxBack = 0, minInBack = 0, maxBounce = 0;
    // Samples the curves densely enough to catch their extremes. The two Back results mirror each
    // other: InBack(t) is 1 - OutBack(1 - t), so a peak of 1.0998 in one is a dip of -0.0998 in
    // the other. The bounces share one maximum, which may reach 1 but not pass it, with no
    // tolerance.
    for (int i = 0; i <= 10000; ++i) {
        float t = i / 10000.f;
        maxBack = std::max(maxBack, EaseValue(Ease::OutBack, t));
        minInBack = std::min(minInBack, EaseValue(Ease::InBack, t));
        for (Ease b : {Ease::OutBounce, Ease::InBounce, Ease::InOutBounce})
            maxBounce = std::max(maxBounce, EaseValue(b, t));
    }
    EXPECT_NEAR(maxBack, 1.0998f, 1e-3f);
    EXPECT_NEAR(minInBack, -0.0998f, 1e-3f);
    EXPECT_LE(maxBounce, 1.f);
}

// An unknown name gives a usable default, OutQuad for an ease and Restart for a loop type, plus
// one warning that quotes the name.
TEST(TweenEase, UnknownNamesFallBackWithAWarning) {
    LogCapture log;
    EXPECT_EQ(ParseEase("Wobbly"), kDefaultEase);
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
    EXPECT_EQ(ParseLoopType("yoyo"), LoopType::Yoyo);
    EXPECT_EQ(ParseLoopType("Sideways"), LoopType::Restart);
    EXPECT_EQ(TweenAnimation::ParseEase("OutBounce"), Ease::OutBounce);
    // Four names were parsed and two were valid, so exactly two lines also shows that known names
    // log nothing. The assert guards the indexing below.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_THAT(log.lines[0], testing::HasSubstr("Wobbly"));
    EXPECT_THAT(log.lines[1], testing::HasSubstr("Sideways"));
}

// The move covers -65 units, from 130 to 65. OutBack overshoots by about 10 %, or 6.5 units, so y
// dips to roughly 58.5 around frame 7 of 12 before it returns to 65.
TEST(Tween, OutBackMoveOvershootsAndLandsExactlyOnTarget) {
    Engine eng;
    Node* board = eng.SceneRoot()->CreateChild("Board");
    board->SetAnchoredPosition({0, 130});
    int completed = 0;
    float valueAtComplete = 0;
    auto t = TweenAnchorPosY(board, 130 - 65, 0.2f);
    t->SetEase(Ease::OutBack).OnComplete([&] {
        ++completed;
        valueAtComplete = board->AnchoredPosition().y;
    });
    float lowest = 130;
    for (int i = 0; i < 11; ++i) {
        eng.RunFrames(1);
        lowest = std::min(lowest, board->AnchoredPosition().y);
        EXPECT_EQ(board->AnchoredPosition().x, 0);
    }
    // The margin of 5 lies inside the expected overshoot of about 6.5, so it tells a real
    // overshoot from rounding and does not depend on a frame hitting the exact peak.
    EXPECT_LT(lowest, 65.f - 5);  // went past the target on the way
    EXPECT_EQ(completed, 0);
    eng.RunFrames(1);  // 12 frames = 0.2 s
    EXPECT_EQ(board->AnchoredPosition().y, 65.f);
    // The callback read the node itself, so this holds only if the final value is written before
    // OnComplete runs.
    EXPECT_EQ(valueAtComplete, 65.f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t->IsActive());  // auto-killed
    eng.RunFrames(10);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(eng.Tweens().ActiveCount(), 0u);
}

// Compares every intermediate frame with the value Expected works out, then checks the landing on
// its own. The last row sets no ease, and so pins the default to OutQuad.
TEST(Tween, EasesAlongTheWay) {
    // Brick appear (scale 0 -> 1 OutBack), danger pulse (1 -> 1.5 OutBounce) and a tween with no ease.
    struct Case {
        const char* name;
        bool setEase;
        Ease ease;
        float from, to, duration;
        bool overshoots;
    };
    const Case cases[] = {
        {"OutBack", true, Ease::OutBack, 0, 1, 0.3f, true},
        {"OutBounce", true, Ease::OutBounce, 1, 1.5f, 0.5f, false},
        {"default", false, Ease::OutQuad, 0, 100, 1.0f, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine eng;
        Node* n = eng.SceneRoot()->CreateChild("N");
        n->SetLocalScale(c.from);
        auto t = TweenScale(n, c.to, c.duration);
        if (c.setEase) t->SetEase(c.ease);
        EXPECT_EQ(t->GetEase(), c.ease);
        // Gives 18, 30 and 60 frames for the three rows. The loop below stops one frame short, so
        // the tween must still be active after it and finish on the single extra frame.
        int frames = int(std::lround(c.duration * 60));
        float highest = c.from;
        for (int i = 1; i < frames; ++i) {
            eng.RunFrames(1);
            float s = n->LocalScale().x;
            EXPECT_EQ(n->LocalScale().y, s);
            // The tolerance grows with the target: 0.001 for a scale of 1, but 0.1 for the row
            // that runs to 100, where float errors are larger too.
            EXPECT_NEAR(s, Expected(c.ease, i, c.duration, c.from, c.to), 1e-3f * std::max(1.f, c.to)) << i;
            highest = std::max(highest, s);
        }
        if (c.overshoots)
            EXPECT_GT(highest, c.to + 0.05f);
        else
            EXPECT_LE(highest, c.to);
        EXPECT_TRUE(t->IsActive());
        eng.RunFrames(1);
        EXPECT_EQ(n->LocalScale(), (Vec2{c.to, c.to}));
        EXPECT_FALSE(t->IsActive());
    }
}

// Each kind of position (world, local, anchored) has a tween per axis: it ends at its target on that
// axis, and the other axis stays where it is, even when someone else moves it while the tween runs.
TEST(Tween, AxisTweensMoveOnlyTheirAxis) {
    using Factory = FloatTweenPtr (*)(Node*, float, float);
    using Read = Vec2 (Node::*)() const;
    using Write = void (Node::*)(Vec2);
    struct Case {
        const char* name;
        Factory tween;
        Read read;
        Write write;
        bool yAxis;
    };
    const Case cases[] = {
        {"MoveX", &TweenMoveX, &Node::WorldPosition, &Node::SetWorldPosition, false},
        {"MoveY", &TweenMoveY, &Node::WorldPosition, &Node::SetWorldPosition, true},
        {"LocalMoveX", &TweenLocalMoveX, &Node::LocalPosition, &Node::SetLocalPosition, false},
        {"LocalMoveY", &TweenLocalMoveY, &Node::LocalPosition, &Node::SetLocalPosition, true},
        {"AnchorPosX", &TweenAnchorPosX, &Node::AnchoredPosition, &Node::SetAnchoredPosition, false},
        {"AnchorPosY", &TweenAnchorPosY, &Node::AnchoredPosition, &Node::SetAnchoredPosition, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine eng;
        // A moved parent, so that world and local positions differ.
        Node* parent = eng.SceneRoot()->CreateChild("P");
        parent->SetLocalPosition({300, -200});
        Node* n = parent->CreateChild("N");
        (n->*c.write)({10, 20});
        // Starts at 10 or 20, depending on the axis, and takes 30 frames. The first 15 bring it
        // half-way through its time; the 20 after the interference are 5 more than it still needs.
        auto t = c.tween(n, 110, 0.5f);
        eng.RunFrames(15);
        // Reads the position, changes only the axis the tween does not own, and writes it back, so
        // the driven axis keeps its current value. The 40 survives only if the tween reads the
        // other axis afresh on each write; one that kept the whole start vector would put the old
        // value back.
        Vec2 p = (n->*c.read)();
        (c.yAxis ? p.x : p.y) = 40;
        (n->*c.write)(p);
        eng.RunFrames(20);
        const Vec2 end = (n->*c.read)();
        EXPECT_NEAR(c.yAxis ? end.y : end.x, 110, 0.01f);
        EXPECT_NEAR(c.yAxis ? end.x : end.y, 40, 0.01f);
        EXPECT_FALSE(t->IsActive());
    }
}

// The delay and the run take 30 frames each. The start value is read when the delay ends, not when
// the tween is made.
TEST(Tween, DelayHoldsTheStartValueAndCapturesItLate) {
    Engine eng;
    Node* n = eng.SceneRoot()->CreateChild("N");
    n->SetLocalPosition({10, 20});
    auto t = TweenLocalMoveX(n, 110, 0.5f);
    t->SetDelay(0.5f).SetEase(Ease::Linear);
    eng.RunFrames(15);
    EXPECT_EQ(n->LocalPosition(), (Vec2{10, 20}));
    // Moved by someone else while the tween waits: it starts from where the node is then.
    n->SetLocalPosition({60, 20});
    eng.RunFrames(15);  // 0.5 s: the delay is just over
    EXPECT_NEAR(n->LocalPosition().x, 60, 0.01f);
    eng.RunFrames(15);  // half-way
    // Half-way from 60 to 110 is 85. Had the start been captured at creation, it would be half-way
    // from 10 to 110, which is 60.
    EXPECT_NEAR(n->LocalPosition().x, 85, 0.01f);
    EXPECT_EQ(n->LocalPosition().y, 20);
    eng.RunFrames(15);
    EXPECT_EQ(n->LocalPosition().x, 110);
    EXPECT_FALSE(t->IsActive());
}

// One cycle is 0.5 s or 30 frames, so 75 frames are 2.5 cycles: two steps done and the value at 5.
// Yoyo at 45 frames is half-way back, also 5. Incremental adds the full range per finished cycle,
// so at 45 frames it shows 10 + 5 = 15, and after three cycles 30.
TEST(Tween, Loops) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        int frames;
        float value;    // linear 0 -> 10, 0.5 s per cycle
        int stepsDone;  // OnStepComplete calls so far
        bool completed;
    };
    // A time exactly on a cycle boundary belongs to the next cycle as long as there is one: after
    // 600 frames the endless tween shows 0, not 10. On the last cycle there is no next, so the end
    // value stays. That last cycle still counts as a step, hence three steps for three loops.
    const Case cases[] = {
        {"endless restart, half-way through the third cycle", -1, LoopType::Restart, 75, 5, 2, false},
        {"endless restart, long run", -1, LoopType::Restart, 600, 0, 20, false},
        {"restart x3 done", 3, LoopType::Restart, 90, 10, 3, true},
        {"yoyo, on the way back", 2, LoopType::Yoyo, 45, 5, 1, false},
        {"yoyo x2 ends at the start", 2, LoopType::Yoyo, 60, 0, 2, true},
        {"yoyo x3 ends at the end", 3, LoopType::Yoyo, 90, 10, 3, true},
        {"incremental, second cycle", 3, LoopType::Incremental, 45, 15, 1, false},
        {"incremental x3 done", 3, LoopType::Incremental, 90, 30, 3, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine eng;
        float v = -1;
        int completes = 0, steps = 0;
        auto t = TweenValue(0, 10, 0.5f, [&](float x) { v = x; });
        t->SetEase(Ease::Linear).SetLoops(c.loops, c.type);
        t->OnComplete([&] { ++completes; }).OnStepComplete([&] { ++steps; });
        eng.RunFrames(c.frames);
        EXPECT_NEAR(v, c.value, 1e-3f);
        EXPECT_EQ(steps, c.stepsDone);
        EXPECT_EQ(completes, c.completed ? 1 : 0);
        EXPECT_EQ(t->IsActive(), !c.completed);
        // Long enough to finish each finite row that was stopped part-way, such as 45 + 60 = 105
        // frames against the 90 that three loops take.
        eng.RunFrames(60);
        EXPECT_EQ(completes, c.loops > 0 ? 1 : 0);  // finite ones complete once, and only once
    }
}

// Duration() and Elapsed() cover all loops, while passing false limits them to the current cycle.
// At 75 frames that is 1.25 s in total, two finished cycles and 0.25 s into the third. An endless
// tween reports an infinite total, so code that adds up durations has to expect that. The null
// setter shows that a tween may run purely as a timer.
TEST(Tween, EndlessLoopsReportTheirCycle) {
    Engine eng;
    auto t = TweenValue(0, 1, 0.5f, nullptr);
    t->SetLoops(-1);
    EXPECT_TRUE(std::isinf(t->Duration()));
    EXPECT_EQ(t->Duration(false), 0.5f);
    eng.RunFrames(75);
    EXPECT_EQ(t->CompletedLoops(), 2);
    EXPECT_NEAR(t->Elapsed(false), 0.25f, 1e-4f);
    EXPECT_NEAR(t->Elapsed(), 1.25f, 1e-4f);
    t->Complete();  // no end to jump to
    EXPECT_TRUE(t->IsActive());
    EXPECT_TRUE(t->IsPlaying());
}

// A plain Kill leaves the node where it was, fires OnKill once and skips OnComplete.
TEST(Tween, KillStopsUpdatesAndSuppressesCompletion) {
    Engine eng;
    Node* n = eng.SceneRoot()->CreateChild("N");
    int completes = 0, kills = 0;
    auto t = TweenLocalMove(n, {100, 0}, 1.f);
    t->OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    eng.RunFrames(30);
    Vec2 at = n->LocalPosition();
    EXPECT_GT(at.x, 0);
    t->Kill();
    EXPECT_FALSE(t->IsActive());
    EXPECT_FALSE(t->IsPlaying());
    eng.RunFrames(60);
    EXPECT_EQ(n->LocalPosition(), at);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 1);
    // The handle outlives the killed tween, and calls on it must do nothing: no second OnKill, no
    // late OnComplete and no movement.
    t->Kill();
    t->Restart();
    t->Complete();
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(n->LocalPosition(), at);

    // Kill(true) jumps to the end and completes first.
    auto u = TweenLocalMove(n, {-50, 5}, 1.f);
    u->OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    eng.RunFrames(3);
    // Passing true applies the end value and runs OnComplete before the kill, all inside this
    // call, so the checks need no further frame.
    u->Kill(true);
    EXPECT_EQ(n->LocalPosition(), (Vec2{-50, 5}));
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 2);
}

TEST(Tween, CompleteAppliesTheEndEvenBeforeTheDelayIsOver) {
    // Digit slides are completed before new ones start, some still waiting for their delay.
    Engine eng;
    Node* digit = eng.SceneRoot()->CreateChild("Digit");
    digit->SetAnchoredPosition({30, -40});
    int completes = 0;
    auto t = TweenAnchorPos(digit, {30, 0}, 0.05f);
    t->SetEase(Ease::Linear).SetDelay(0.024f).OnComplete([&] { ++completes; });
    // No frame has run, so the tween is still in its delay and has not started moving. Complete
    // must still write the end value, call back and retire the tween right here.
    t->Complete();
    EXPECT_EQ(digit->AnchoredPosition(), (Vec2{30, 0}));
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t->IsActive());
}

// Covers the ways a tween can lose its target: the node is destroyed while the tween runs, while
// it is paused, or while only lambdas reach it; a single component is removed; or there was no
// node to begin with. Each tween must end as killed, not as completed.
TEST(Tween, DestroyedTargetsKillTheirTweensWithoutBeingTouched) {
    Engine eng;
    Node* n = eng.SceneRoot()->CreateChild("N");
    Probe* probe = n->AddComponent<Probe>();
    int completes = 0, kills = 0;
    auto move = TweenMove(n, {500, 500}, 1.f);
    move->OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    auto paused = TweenScale(n, 2.f, 1.f);
    paused->Pause();
    // Generic tween reaching into the node through its own lambdas: tied by the target argument.
    int genericWrites = 0;
    // The lambdas hold a bare node pointer that the tween cannot see. The last argument ties the
    // tween to that node; without it the setter would go on running after the node was freed.
    auto generic = TweenFloat([n] { return n->LocalRotation(); },
                              [n, &genericWrites](float v) {
                                  ++genericWrites;
                                  n->SetLocalRotation(v);
                              },
                              90, 1.f, n);
    eng.RunFrames(5);
    ASSERT_GT(genericWrites, 0);

    // Only the fading component goes: the node keeps living, the fade dies, the move goes on.
    auto fade = TweenFade(n, 0.f, 1.f);
    eng.RunFrames(2);
    int probeWrites = probe->writes;
    EXPECT_GT(probeWrites, 0);
    // Destruction waits until the end of the frame, so the first frame below removes the component
    // and the second lets the fade find it gone. The write count was copied beforehand because
    // probe must not be read after that.
    Node::Destroy(probe);
    eng.RunFrames(1);  // the component is gone at the end of this frame
    eng.RunFrames(1);
    EXPECT_FALSE(fade->IsActive());
    EXPECT_TRUE(move->IsActive());

    // Now the node. It stays valid (and tweened) for the rest of the frame of Destroy.
    Node::Destroy(n);
    int writesAtDestroy = genericWrites;
    eng.RunFrames(1);
    // Exactly one more write: the node lives through the frame that destroys it, so the tween
    // updates once in that frame and never again.
    EXPECT_EQ(genericWrites, writesAtDestroy + 1);
    eng.RunFrames(60);
    EXPECT_EQ(genericWrites, writesAtDestroy + 1);
    EXPECT_FALSE(move->IsActive());
    // A paused tween does not advance, yet it must be cleaned up with its node as well, or it
    // would stay in the active count for good.
    EXPECT_FALSE(paused->IsActive());
    EXPECT_FALSE(generic->IsActive());
    EXPECT_EQ(completes, 0);
    // Only the move has an OnKill handler, so one call is the full count although several tweens
    // died.
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(eng.Tweens().ActiveCount(), 0u);

    // A tween on no node at all dies on its first update.
    auto none = TweenScale(static_cast<Node*>(nullptr), 1.f, 0.3f);
    eng.RunFrames(1);
    EXPECT_FALSE(none->IsActive());
}

// Killing by node returns the number of tweens killed and leaves those of other nodes running.
// With true as the second argument they jump to their end first, so b shows its target scale of 2
// although no frame ran.
TEST(Tween, KillTweensOfANode) {
    Engine eng;
    Node* a = eng.SceneRoot()->CreateChild("A");
    Node* b = eng.SceneRoot()->CreateChild("B");
    auto a1 = TweenScale(a, 2.f, 1.f);
    auto a2 = TweenLocalMove(a, {5, 5}, 1.f);
    auto b1 = TweenScale(b, 2.f, 1.f);
    EXPECT_EQ(eng.Tweens().TweensOf(a).size(), 2u);
    EXPECT_TRUE(eng.Tweens().IsTweening(a));
    EXPECT_EQ(KillTweensOf(a), 2);
    EXPECT_FALSE(a1->IsActive());
    EXPECT_FALSE(a2->IsActive());
    EXPECT_TRUE(b1->IsActive());
    EXPECT_FALSE(eng.Tweens().IsTweening(a));
    EXPECT_EQ(KillTweensOf(b, true), 1);
    EXPECT_EQ(b->LocalScale(), (Vec2{2, 2}));
}

// The window sleeps while no tween can change the screen: paused tweens and tweens of hidden nodes
// do not count, a tween with no node (a value handed to a callback) always does.
TEST(Tween, ShownPlayingCountLeavesOutPausedAndHiddenTweens) {
    Engine eng;
    Node* shown = eng.SceneRoot()->CreateChild("Shown");
    Node* screen = eng.SceneRoot()->CreateChild("Screen");
    Node* spinner = screen->CreateChild("Spinner");
    auto move = TweenScale(shown, 2.f, 1.f);
    auto spin = TweenScale(spinner, 2.f, 1.f);
    spin->SetLoops(-1);
    EXPECT_EQ(eng.Tweens().ShownPlayingCount(), 2u);
    screen->SetActive(false);
    EXPECT_EQ(eng.Tweens().ShownPlayingCount(), 1u);
    move->Pause();
    EXPECT_EQ(eng.Tweens().ShownPlayingCount(), 0u);
    // Paused and hidden tweens stay active; they are only left out of the shown count.
    EXPECT_EQ(eng.Tweens().ActiveCount(), 2u);
    auto value = TweenValue(0, 1, 1.f, [](float) {});
    EXPECT_EQ(eng.Tweens().ShownPlayingCount(), 1u);
    value->Kill();
    screen->SetActive(true);
    EXPECT_EQ(eng.Tweens().ShownPlayingCount(), 1u);
    // The move lasts 60 frames, so had the pause not held, it would be finished by now and Play
    // could not bring the count back to 2.
    eng.RunFrames(70);  // past the move's end: it was paused, so only the spinner plays
    move->Play();
    EXPECT_EQ(eng.Tweens().ShownPlayingCount(), 2u);
}

// At a time scale of 2, each frame advances the scaled tween by 1/30 s, so its 1 s takes 30
// frames. The other tween opted out with SetUpdate(true): it has run 0.5 s by then and needs all
// 60.
TEST(Tween, TimeScaleHalvesTheWallTimeUnlessIgnored) {
    Engine eng;
    eng.SetTimeScale(2);
    Node* n = eng.SceneRoot()->CreateChild("N");
    bool scaledDone = false, realDone = false;
    TweenLocalMoveX(n, 100, 1.f)->OnComplete([&] { scaledDone = true; });
    auto real = TweenValue(0, 1, 1.f, nullptr);
    real->SetUpdate(true).OnComplete([&] { realDone = true; });
    eng.RunFrames(29);
    EXPECT_FALSE(scaledDone);
    eng.RunFrames(1);
    EXPECT_TRUE(scaledDone);
    EXPECT_FALSE(realDone);
    EXPECT_NEAR(real->Elapsed(), 0.5f, 1e-4f);
    eng.RunFrames(30);
    EXPECT_TRUE(realDone);
}

// Callbacks run in the middle of the engine's pass over its tweens, so adding to or removing from
// that set there must not upset the pass. Both handles used inside the callback are declared
// before it, because it captures them by reference.
TEST(Tween, CallbacksMayStartAndKillTweens) {
    Engine eng;
    Node* n = eng.SceneRoot()->CreateChild("N");
    std::vector<std::string> log;
    FloatTweenPtr victim = TweenValue(0, 1, 10.f, nullptr);
    victim->OnKill([&] { log.push_back("victim killed"); });
    FloatTweenPtr next;
    auto first = TweenLocalMoveX(n, 10, 0.1f);
    first->OnComplete([&] {
        log.push_back("first done at " + std::to_string(int(n->LocalPosition().x)));
        victim->Kill();
        next = TweenLocalMoveX(n, 20, 0.1f);
        next->SetEase(Ease::Linear).OnComplete([&] { log.push_back("next done"); });
    });
    // A tween that kills itself from its own update.
    int selfUpdates = 0;
    FloatTweenPtr self = TweenValue(0, 1, 1.f, nullptr);
    // The tween is killed while its own callback is still on the stack. The count must stay at 2
    // over the 12 frames, so the kill also has to stop later updates.
    self->OnUpdate([&] {
        if (++selfUpdates == 2) self->Kill();
    });
    eng.RunFrames(6);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "first done at 10");
    // Its place right after the first entry shows that OnKill runs inside Kill(), not at the end
    // of the frame.
    EXPECT_EQ(log[1], "victim killed");
    ASSERT_TRUE(next);
    // The tween made during the update waits for the next one.
    EXPECT_EQ(next->Elapsed(), 0.f);
    eng.RunFrames(6);
    EXPECT_EQ(n->LocalPosition().x, 20);
    EXPECT_EQ(log.back(), "next done");
    EXPECT_EQ(selfUpdates, 2);
    EXPECT_EQ(eng.Tweens().ActiveCount(), 0u);
}

TEST(Tween, PlayBackwardsRestartRewindAndGoto) {
    Engine eng;
    Node* n = eng.SceneRoot()->CreateChild("N");
    int completes = 0, rewinds = 0;
    auto t = TweenLocalMoveY(n, 100, 0.5f);
    // Auto-kill is off because a completed tween would otherwise be dead, and none of the calls
    // below would move it.
    t->SetEase(Ease::Linear).SetAutoKill(false).OnComplete([&] { ++completes; }).OnRewind([&] { ++rewinds; });
    eng.RunFrames(30);
    EXPECT_EQ(n->LocalPosition().y, 100);
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(t->IsActive());
    EXPECT_TRUE(t->IsComplete());
    EXPECT_FALSE(t->IsPlaying());

    t->PlayBackwards();
    eng.RunFrames(15);
    EXPECT_NEAR(n->LocalPosition().y, 50, 0.01f);
    eng.RunFrames(15);
    EXPECT_EQ(n->LocalPosition().y, 0);
    EXPECT_EQ(rewinds, 1);
    EXPECT_FALSE(t->IsPlaying());
    EXPECT_EQ(completes, 1);

    // Goto places the tween without playing it: 0.125 s of 0.5 s is a quarter, so y is 25. Playing
    // on for 15 frames reaches 0.375 s, hence the 75 below.
    t->Goto(0.125f);
    EXPECT_NEAR(n->LocalPosition().y, 25, 1e-3f);
    EXPECT_FALSE(t->IsPlaying());
    t->PlayForward();
    eng.RunFrames(15);
    EXPECT_NEAR(n->LocalPosition().y, 75, 0.01f);
    t->Pause();
    eng.RunFrames(10);
    EXPECT_NEAR(n->LocalPosition().y, 75, 0.01f);
    t->Restart();
    // Restart writes the start value within the call, so no frame with the old position is shown.
    EXPECT_EQ(n->LocalPosition().y, 0);
    eng.RunFrames(30);
    EXPECT_EQ(n->LocalPosition().y, 100);
    EXPECT_EQ(completes, 2);
    t->Rewind();
    EXPECT_EQ(n->LocalPosition().y, 0);
    EXPECT_FALSE(t->IsPlaying());
    t->Goto(0.5f);  // the end, quietly
    EXPECT_EQ(n->LocalPosition().y, 100);
    EXPECT_EQ(completes, 2);
}

TEST(Tween, FromAndRelative) {
    Engine eng;
    Node* n = eng.SceneRoot()->CreateChild("N");
    n->SetLocalScale(1.f);
    auto grow = TweenScale(n, 0.f, 0.3f);
    grow->From();  // from 0 to the current 1, applied at once
    // From() swaps the ends: the given 0 becomes the start and the current scale of 1 the target.
    // Applying it at once avoids one frame at full size before the growth begins.
    EXPECT_EQ(n->LocalScale(), (Vec2{0, 0}));
    eng.RunFrames(18);
    EXPECT_EQ(n->LocalScale(), (Vec2{1, 1}));

    n->SetAnchoredPosition({0, 200});
    // A relative tween takes its target as an offset from the start: 200 - 65 = 135.
    TweenAnchorPosY(n, -65, 0.2f)->SetRelative();
    eng.RunFrames(12);
    EXPECT_EQ(n->AnchoredPosition().y, 135);
}

TEST(Tween, RotationTakesTheShortWayAndEndsOnTheTarget) {
    Engine eng;
    Node* ball = eng.SceneRoot()->CreateChild("Ball");
    ball->SetLocalRotation(350);
    TweenRotate(ball, 0, 0.3f)->SetEase(Ease::Linear);
    eng.RunFrames(9);
    // Half-way along the short arc from 350 up to 360 is 355; plain interpolation from 350 down to
    // 0 would read 175. At the end the angle must read 0, the target as given, and not the
    // equivalent 360.
    EXPECT_NEAR(ball->LocalRotation(), 355, 0.01f);
    eng.RunFrames(9);
    EXPECT_EQ(ball->LocalRotation(), 0);
}

TEST(Tween, SequenceRunsItsPartsInOrder) {
    Engine eng;
    Node* n = eng.SceneRoot()->CreateChild("N");
    std::vector<std::string> log;
    auto seq = MakeSequence();
    auto move = TweenLocalMoveX(n, 100, 0.5f);
    move->SetEase(Ease::Linear).OnComplete([&] { log.push_back("moved"); });
    auto grow = TweenScale(n, 2.f, 0.25f);
    grow->SetEase(Ease::Linear);
    auto back = TweenLocalMoveX(n, 0, 0.5f);
    back->SetEase(Ease::Linear);
    seq->Append(move).Join(grow).AppendInterval(0.25f).AppendCallback([&] { log.push_back("called"); });
    seq->Append(back);
    seq->OnComplete([&] { log.push_back("sequence done"); });
    EXPECT_EQ(seq->Duration(), 1.25f);
    // Adding a tween to a sequence takes it off the engine's own list; if both drove it, it would
    // advance twice per frame.
    EXPECT_EQ(eng.Tweens().ActiveCount(), 1u);  // the parts belong to the sequence now

    eng.RunFrames(15);  // 0.25 s
    EXPECT_NEAR(n->LocalPosition().x, 50, 0.01f);
    EXPECT_EQ(n->LocalScale(), (Vec2{2, 2}));
    eng.RunFrames(15);  // 0.5 s
    EXPECT_EQ(n->LocalPosition().x, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"moved"}));
    eng.RunFrames(14);
    EXPECT_EQ(log.size(), 1u);
    eng.RunFrames(1);  // 0.75 s
    EXPECT_EQ(log, (std::vector<std::string>{"moved", "called"}));
    eng.RunFrames(15);  // 1.0 s: the way back starts from where the first move ended
    // `back` was made while x was 0. Had it read its start then, it would run from 0 to 0 and show
    // 0 here; reading the start when its turn comes gives 100, and 50 half-way.
    EXPECT_NEAR(n->LocalPosition().x, 50, 0.01f);
    eng.RunFrames(15);
    EXPECT_EQ(n->LocalPosition().x, 0);
    EXPECT_EQ(log.back(), "sequence done");
    EXPECT_FALSE(seq->IsActive());
}

// Each part lasts 0.25 s, so a cycle is 30 frames. After 35 frames the second cycle is 5 frames
// into `up`, a third of its 15, which gives y = 10/3. x must be back at 0 although `right` has not
// had its turn in this cycle, so the restart has to rewind all parts. The callback at time 0 fires
// once per cycle.
TEST(Tween, SequenceRestartLoopsRewindItsParts) {
    Engine eng;
    Node* n = eng.SceneRoot()->CreateChild("N");
    int calls = 0;
    auto seq = MakeSequence();
    auto up = TweenLocalMoveY(n, 10, 0.25f);
    up->SetEase(Ease::Linear);
    auto right = TweenLocalMoveX(n, 10, 0.25f);
    right->SetEase(Ease::Linear);
    seq->Append(up).Append(right).InsertCallback(0, [&] { ++calls; });
    seq->SetLoops(2, LoopType::Restart);
    eng.RunFrames(35);  // 0.5 s + 5 frames: the second cycle is 1/3 through the way up
    EXPECT_NEAR(n->LocalPosition().y, 10.f / 3, 0.01f);
    EXPECT_EQ(n->LocalPosition().x, 0);
    EXPECT_EQ(calls, 2);
    eng.RunFrames(25);
    EXPECT_EQ(n->LocalPosition(), (Vec2{10, 10}));
    EXPECT_FALSE(seq->IsActive());
}

TEST(Tween, FrameTasksCanWaitForATween) {
    Engine eng;
    Node* n = eng.SceneRoot()->CreateChild("N");
    struct Host : Component {};
    Host* host = n->AddComponent<Host>();
    bool after = false;
    float xWhenResumed = -1;
    auto t = TweenLocalMoveX(n, 40, 0.5f);
    // All the coroutine needs comes in as parameters, because those are copied into its frame.
    // Captures would stay in the lambda object, which a suspended coroutine does not keep alive.
    auto task = [](TweenPtr tw, Node* node, bool* done, float* x) -> Task {
        co_await WaitForTween(tw);
        *x = node->LocalPosition().x;
        *done = true;
    };
    host->StartTask(task(t, n, &after, &xWhenResumed));
    eng.RunFrames(30);
    EXPECT_FALSE(after);  // the tween completes after this frame's tasks
    eng.RunFrames(1);
    EXPECT_TRUE(after);
    EXPECT_EQ(xWhenResumed, 40);
}

// ---------------------------------------------------------------- TweenAnimation

TEST(TweenAnimation, PlaysForwardToToAndBackwardToFrom) {
    Engine eng;
    Node* box = eng.SceneRoot()->CreateChild("Box");
    auto* anim = box->AddComponent<TweenAnimation>();
    anim->type = TweenAnimationType::Scale;
    anim->SetFrom(0.6f);
    anim->SetTo(1.f);
    anim->duration = 0.25f;
    anim->delay = 0.1f;
    anim->ease = Ease::OutBack;
    int finished = 0;
    anim->onFinished.push_back([&] { ++finished; });
    EXPECT_FLOAT_EQ(anim->GetDuration(), 0.35f);
    EXPECT_EQ(anim->TargetNode(), box);

    anim->PlayForward();
    // The start state shows at once, also during the delay.
    EXPECT_EQ(box->LocalScale(), (Vec2{0.6f, 0.6f}));
    EXPECT_TRUE(anim->IsPlaying());
    eng.RunFrames(5);
    EXPECT_EQ(box->LocalScale(), (Vec2{0.6f, 0.6f}));
    eng.RunFrames(16);  // 0.35 s
    EXPECT_EQ(box->LocalScale(), (Vec2{1, 1}));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(anim->IsPlaying());
    // Playing forward once the end is reached neither moves the node nor reports again. This
    // differs from playing backward after a Rewind, further down, which does call onFinished at
    // once.
    anim->PlayForward();  // already at the end
    eng.RunFrames(5);
    EXPECT_EQ(box->LocalScale(), (Vec2{1, 1}));
    EXPECT_EQ(finished, 1);

    anim->PlayBackward();
    EXPECT_TRUE(anim->IsPlaying());
    eng.RunFrames(15);  // 0.25 s: backwards has no delay
    EXPECT_EQ(box->LocalScale(), (Vec2{0.6f, 0.6f}));
    EXPECT_EQ(finished, 2);

    // Forward again from the start runs the delay again.
    anim->PlayForward();
    eng.RunFrames(5);
    EXPECT_EQ(box->LocalScale(), (Vec2{0.6f, 0.6f}));
    eng.RunFrames(16);
    EXPECT_EQ(box->LocalScale(), (Vec2{1, 1}));
    EXPECT_EQ(finished, 3);

    // Backward from the start has nothing to play and reports it at once.
    anim->Rewind();
    EXPECT_EQ(box->LocalScale(), (Vec2{0.6f, 0.6f}));
    anim->PlayBackward();
    EXPECT_EQ(finished, 4);
    EXPECT_FALSE(anim->IsPlaying());
    eng.RunFrames(20);
    EXPECT_EQ(box->LocalScale(), (Vec2{0.6f, 0.6f}));
    EXPECT_EQ(finished, 4);
}

TEST(TweenAnimation, PlayBackwardBeforeAnyPlayStartsFromTheEnd) {
    Engine eng;
    Node* bar = eng.SceneRoot()->CreateChild("ToolsBar");
    bar->SetAnchoredPosition({0, 0});
    auto* anim = bar->AddComponent<TweenAnimation>();
    anim->type = TweenAnimationType::AnchorMove;
    anim->fromVec = {0, -200};
    anim->toVec = {0, 0};
    anim->duration = 0.3f;
    anim->ease = Ease::Linear;
    // No tween exists yet, so the component has to begin at `to` and not at `from`. Half of the 18
    // frames brings y from 0 to -100.
    anim->PlayBackward();
    eng.RunFrames(9);
    EXPECT_NEAR(bar->AnchoredPosition().y, -100, 0.01f);
    // Turning round mid-way goes back from where it is.
    anim->PlayForward();
    eng.RunFrames(3);
    // Three frames after turning at half-way, the tween is at 0.15 + 0.05 = 0.2 s of its 0.3 s, so
    // y is about -66.7. A restart from the beginning would show about -166.7 instead.
    EXPECT_NEAR(bar->AnchoredPosition().y, -200 + 200 * (0.2f / 0.3f), 0.05f);
    eng.RunFrames(6);
    EXPECT_EQ(bar->AnchoredPosition().y, 0);
    anim->Restart();
    EXPECT_EQ(bar->AnchoredPosition().y, -200);
    eng.RunFrames(18);
    EXPECT_EQ(bar->AnchoredPosition().y, 0);
}

// GetDuration is the delay once plus one duration per loop: 0.1 + 3 * 0.25 = 0.85. Zero loops
// count as one, and an endless animation reports a single cycle so that the result stays finite.
TEST(TweenAnimation, DurationIncludesDelayAndLoops) {
    struct Case {
        float duration, delay;
        int loops;
        float expected;
    };
    const Case cases[] = {
        {0.5f, 0, 1, 0.5f},      {0.5f, 0.2f, 1, 0.7f},
        {0.25f, 0.1f, 3, 0.85f}, {0.25f, 0, 0, 0.25f},  // no loops means once
        {0.4f, 0.1f, -1, 0.5f},                         // endless: one cycle
    };
    for (auto& c : cases) {
        Engine eng;
        Node* n = eng.SceneRoot()->CreateChild("N");
        auto* anim = n->AddComponent<TweenAnimation>();
        anim->type = TweenAnimationType::LocalMove;
        anim->fromVec = {0, 0};
        anim->toVec = {10, 0};
        anim->duration = c.duration;
        anim->delay = c.delay;
        anim->loops = c.loops;
        anim->loopType = LoopType::Yoyo;
        EXPECT_FLOAT_EQ(anim->GetDuration(), c.expected);
        if (c.loops < 0) continue;
        // A waiter that waits GetDuration sees the animation finished.
        int finished = 0;
        anim->onFinished.push_back([&] { ++finished; });
        anim->PlayForward();
        // Rounds up to whole frames, but takes off a little first: 0.85 * 60 may come out slightly
        // above 51, and rounding that up would wrongly ask for 52.
        int frames = int(std::ceil(c.expected * 60 - 1e-3));
        eng.RunFrames(frames - 1);
        EXPECT_EQ(finished, 0) << c.expected;
        eng.RunFrames(1);
        EXPECT_EQ(finished, 1) << c.expected;
        // A yoyo stops at the far end after an odd number of cycles and back at the start after an
        // even number. The max treats zero loops as one cycle, as GetDuration does.
        float end = (std::max(1, c.loops) % 2 == 1) ? 10.f : 0.f;
        EXPECT_EQ(n->LocalPosition().x, end);
    }
}

TEST(TweenAnimation, FadesThroughTheWidgetOrTheHookAndPlaysWhenEnabled) {
    Engine eng;
    Node* banner = eng.SceneRoot()->CreateChild("Banner");
    Probe* probe = banner->AddComponent<Probe>();
    auto* fade = banner->AddComponent<TweenAnimation>();
    fade->type = TweenAnimationType::Fade;
    fade->fromValue = 0;
    fade->toValue = 1;
    fade->duration = 0.5f;
    fade->ease = Ease::Linear;
    fade->PlayForward();
    eng.RunFrames(15);
    EXPECT_NEAR(probe->alpha, 0.5f, 1e-3f);
    eng.RunFrames(15);
    EXPECT_EQ(probe->alpha, 1);

    // Fill on a separate target.
    Node* ring = eng.SceneRoot()->CreateChild("Ring");
    Probe* ringProbe = ring->AddComponent<Probe>();
    // A marker value: it must still be 0.3 after the fill animation, which lives on the banner but
    // is aimed at the ring. Writing to the component's own node instead would change it.
    probe->fill = 0.3f;
    auto* fill = banner->AddComponent<TweenAnimation>();
    fill->type = TweenAnimationType::Fill;
    fill->target = ring;
    fill->fromValue = 1;
    fill->toValue = 0;
    fill->duration = 0.2f;
    fill->PlayForward();
    eng.RunFrames(12);
    EXPECT_EQ(ringProbe->fill, 0);
    EXPECT_GT(ringProbe->writes, 5);
    EXPECT_EQ(probe->fill, 0.3f);
    EXPECT_EQ(probe->alpha, 1);

    // No Fadeable on the node: the hook gets the values.
    Node* plain = eng.SceneRoot()->CreateChild("Plain");
    // Deactivated before the component is added and set up, so autoPlay cannot start with half of
    // the settings in place. Nothing may reach the hook until the node is switched on.
    plain->SetActive(false);
    auto* hooked = plain->AddComponent<TweenAnimation>();
    std::vector<float> seen;
    hooked->type = TweenAnimationType::Fade;
    hooked->fromValue = 1;
    hooked->toValue = 0;
    hooked->duration = 0.1f;
    hooked->autoPlay = true;
    hooked->onValue = [&](float v) { seen.push_back(v); };
    eng.RunFrames(10);
    EXPECT_TRUE(seen.empty());
    plain->SetActive(true);  // enabling plays it
    // No frame has run since the node was enabled, so the start value is delivered from within
    // SetActive.
    EXPECT_EQ(seen.front(), 1);
    eng.RunFrames(6);
    EXPECT_EQ(seen.back(), 0);
    EXPECT_GT(seen.size(), 3u);
}

// The tween depends on two objects, the target it turns and the node that owns the component, and
// losing either one must stop it.
TEST(TweenAnimation, StopsWithItsTargetAndItsOwnObject) {
    Engine eng;
    Node* host = eng.SceneRoot()->CreateChild("Host");
    Node* star = eng.SceneRoot()->CreateChild("Star");
    auto* anim = host->AddComponent<TweenAnimation>();
    anim->type = TweenAnimationType::Rotate;
    anim->target = star;
    anim->fromValue = 0;
    anim->toValue = 360;  // a full turn, not the short way
    anim->duration = 1;
    anim->ease = Ease::Linear;
    anim->loops = -1;
    anim->PlayForward();
    eng.RunFrames(30);
    // Half of one turn after 30 of 60 frames. Taking the short way, as TweenRotate does, would
    // give no motion at all, since 0 and 360 are the same angle.
    EXPECT_NEAR(star->LocalRotation(), 180, 0.1f);
    TweenPtr t = anim->GetTween();
    Node::Destroy(star);
    eng.RunFrames(2);
    EXPECT_FALSE(t->IsActive());
    EXPECT_FALSE(anim->IsPlaying());
    // Playing again with the target gone does nothing harmful and never falls back to the host.
    anim->PlayForward();
    eng.RunFrames(10);
    EXPECT_EQ(host->LocalRotation(), 0);

    Node* other = eng.SceneRoot()->CreateChild("Other");
    anim->target = other;
    anim->PlayForward();
    eng.RunFrames(15);
    // Taken before the host is destroyed, because the component goes with it and cannot be asked
    // for its tween afterwards.
    TweenPtr t2 = anim->GetTween();
    EXPECT_TRUE(t2->IsPlaying());
    Node::Destroy(host);  // the component goes with its object and takes its tween along
    eng.RunFrames(1);
    EXPECT_FALSE(t2->IsActive());
    float at = other->LocalRotation();
    eng.RunFrames(10);
    EXPECT_EQ(other->LocalRotation(), at);
}

TEST(TweenAnimation, ParsesTemplateNames) {
    struct Case {
        const char* name;
        bool ok;
        TweenAnimationType type;
    };
    const Case cases[] = {
        {"move", true, TweenAnimationType::Move},
        {"LocalMove", true, TweenAnimationType::LocalMove},
        {"anchorPos", true, TweenAnimationType::AnchorMove},
        {"scale", true, TweenAnimationType::Scale},
        {"rotate", true, TweenAnimationType::Rotate},
        {"fade", true, TweenAnimationType::Fade},
        {"fill", true, TweenAnimationType::Fill},
        {"color", true, TweenAnimationType::Color},
        {"value", true, TweenAnimationType::Value},
        {"wiggle", false, TweenAnimationType::Scale},
    };
    // On an unknown name the parser returns false and leaves the output as it was, which is why
    // the last row expects the Scale that t starts with.
    for (auto& c : cases) {
        TweenAnimationType t = TweenAnimationType::Scale;
        EXPECT_EQ(TweenAnimation::ParseType(c.name, t), c.ok) << c.name;
        EXPECT_EQ(t, c.type) << c.name;
    }
}

#include "engine/Template.h"

// Builds the component from JSON, as templates do. A single number for "from" on a scale tween
// ends up in the vector field, and the duration again counts the delay once and both loops: 0.1 +
// 2 * 0.25 = 0.6.
TEST(TweenAnimation, ConfiguredFromTemplate) {
    engine::Engine eng;
    auto json = engine::Json::parse(R"({ "name": "Box", "components": [
        { "type": "TweenAnimation", "tween": "scale", "from": 0.6, "to": 1, "duration": 0.25,
          "ease": "OutBack", "delay": 0.1, "loops": 2, "loopType": "Yoyo" } ] })");
    std::string err;
    engine::Node* n = engine::InstantiateJson(json, eng.SceneRoot(), "test", &err);
    ASSERT_NE(n, nullptr) << err;
    auto* a = n->GetComponent<engine::TweenAnimation>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->type, engine::TweenAnimationType::Scale);
    EXPECT_EQ(a->ease, engine::Ease::OutBack);
    EXPECT_EQ(a->loopType, engine::LoopType::Yoyo);
    EXPECT_FLOAT_EQ(a->fromVec.x, 0.6f);
    EXPECT_FLOAT_EQ(a->GetDuration(), 0.1f + 0.25f * 2);

    auto bad = engine::Json::parse(R"({ "name": "Bad", "components": [
        { "type": "TweenAnimation", "tween": "wobble" } ] })");
    // An unknown tween type fails the whole node: the result is null and the reason comes back
    // through err.
    EXPECT_EQ(engine::InstantiateJson(bad, eng.SceneRoot(), "bad", &err), nullptr);
    EXPECT_NE(err.find("unknown tween type"), std::string::npos);
}
