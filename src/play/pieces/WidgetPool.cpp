/*
 * Keeps idle balls and bursts in lists so that play can take an object instead of instantiating
 * one. Init fills the lists; a pop takes the front entry, or makes a new object when no live one
 * is left, and a return appends at the back, so the longest idle object goes out first. Balls come
 * back through RecycleBall, while a popped burst starts a timed task that puts it back.
 */
#include "play/pieces/WidgetPool.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "play/pieces/NewBall.h"
#include "shell/UIControl.h"

using engine::Node;
using engine::Ref;

Node* WidgetPool::Parent() {
    // Bursts and idle balls live on the game's canvas, where they are drawn.
    if (gUIControl && gUIControl->canvas) return gUIControl->canvas.get();
    return node();
}

Node* WidgetPool::Make(const char* templ) {
    if (!engine::Res().Exists(templ, engine::ResourceKind::Template)) return nullptr;
    return engine::Instantiate(templ, Parent());
}

NewBall* WidgetPool::MakeBall() {
    // The first look turns -1 into 0 or 1. A 0 sticks as well, so later pops do not search again
    // for a missing template.
    if (ballTemplate_ < 0)
        ballTemplate_ = engine::Res().Exists(NewBall::kTemplate, engine::ResourceKind::Template);
    if (!ballTemplate_) return nullptr;
    return NewBall::Create(Parent());
}

void WidgetPool::Init() {
    ballTemplate_ = engine::Res().Exists(NewBall::kTemplate, engine::ResourceKind::Template);
    if (!ballTemplate_) {
        engine::LogWarning(std::string("WidgetPool: no template ") + NewBall::kTemplate + ", no balls are pooled");
    } else {
        for (int i = 0; i < kInitialBalls; ++i)
            if (NewBall* ball = MakeBall()) {
                ball->node()->SetActive(false);
                balls.push_back(ball);
            }
    }
    struct Kind {
        std::vector<Ref<Node>>* list;
        const char* templ;
        int count;
    };
    for (const Kind& k : {Kind{&brickBreakEffects, kBrickBreakTemplate, kInitialBrickBreaks},
                          Kind{&addBallBreakEffects, kAddBallBreakTemplate, kInitialAddBallBreaks},
                          Kind{&addCoinBreakEffects, kAddCoinBreakTemplate, kInitialAddCoinBreaks}}) {
        if (!engine::Res().Exists(k.templ, engine::ResourceKind::Template)) {
            engine::LogWarning(std::string("WidgetPool: no template ") + k.templ + ", that burst stays off");
            continue;
        }
        for (int i = 0; i < k.count; ++i)
            if (Node* n = Make(k.templ)) {
                n->SetActive(false);
                k.list->push_back(n);
            }
    }
}

NewBall* WidgetPool::PopBall() {
    NewBall* ball = nullptr;
    // Entries whose object went with a cleared scene are dropped on the way.
    while (!balls.empty() && !ball) {
        ball = balls.front().get();
        balls.erase(balls.begin());
    }
    // With 50 balls idle and 60 popped before one returns, the last 10 are made here; they join
    // the list once recycled.
    if (!ball) ball = MakeBall();
    if (!ball) return nullptr;
    if (!ball->node()->ActiveSelf()) ball->node()->SetActive(true);
    return ball;
}

void WidgetPool::RecycleBall(NewBall* ball) {
    if (!ball) return;
    // A second entry for the same ball would let two later pops hand out one object, hence the
    // search.
    if (std::find(balls.begin(), balls.end(), ball) == balls.end()) balls.push_back(ball);
    ball->node()->SetActive(false);
}

Node* WidgetPool::Pop(std::vector<Ref<Node>>& idle, const char* templ) {
    Node* effect = nullptr;
    while (!idle.empty() && !effect) {
        effect = idle.front().get();
        idle.erase(idle.begin());
    }
    if (!effect) effect = Make(templ);
    if (!effect) return nullptr;
    effect->SetActive(true);
    // The timer ignores what the caller does, so the returned pointer must not be used past
    // kBurstSeconds: another pop may have the burst by then.
    StartTask(RecycleLater(effect, &idle));
    return effect;
}

engine::Task WidgetPool::RecycleLater(Ref<Node> effect, std::vector<Ref<Node>>* idle) {
    co_await engine::WaitSeconds(kBurstSeconds);
    // The Ref reads as null when the burst was destroyed during the wait; such a burst is not put
    // back.
    if (!effect) co_return;
    idle->push_back(effect);
    effect->SetActive(false);
}

PELLORIA_COMPONENT(WidgetPool);
