#include "play/level/UILine.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Image.h"

using engine::Node;
using engine::Vec2;

PELLORIA_COMPONENT(UILine);

void UILine::Aim(float angle) {
    Node* first = mFirstLineRectTransform.get();
    Node* second = mSecondLineRectTransform.get();
    if (first) first->SetActive(true);
    if (second) second->SetActive(true);
    if (first) first->SetLocalRotation(angle - 90);

    float rad = angle * engine::kDeg2Rad;
    Vec2 d{std::cos(rad), std::sin(rad)};
    Vec2 origin = node()->WorldPosition();
    // With the ball solver the aim reads the very shapes and bounce maths the balls fly by.
    engine::PhysicsWorld& physics = engine::E().Physics();
    mHit = physics.GetEngine() == engine::PhysicsEngine::Balls
               ? physics.CastBall(origin, d, kRayLength, 0, kAimLayerMask)
               : physics.Raycast(origin, d, kRayLength, kAimLayerMask);
    if (!mHit || !first) return;

    // Canvas units are the screen's reference units, so the canvas distance is the length to draw.
    float length = Vec2::Distance(origin, mHit->point);
    first->SetSize({first->Size().x, length});
    LayDots(first, mFirstDots, length, 0);

    // The way the ball leaves the surface, turned round: the segment grows back from its far end.
    Vec2 n = mHit->normal.Normalized();
    engine::balls::V2 out = engine::balls::Reflect({d.x, d.y}, {n.x, n.y});
    Vec2 r{-float(out.x), -float(out.y)};
    if (!second) return;
    second->SetAnchoredPosition({0, length});
    second->SetSize({second->Size().x, kBounceLength});
    second->SetLocalRotation(std::atan2(r.y, r.x) * engine::kRad2Deg - angle - 180);
    LayDots(second, mSecondDots, kBounceDotsLength, kBounceDotsLength);
}

void UILine::LayDots(Node* segment, std::vector<engine::Ref<Node>>& dots, float length, float fade) {
    Node* sample = mDot.get();
    auto* look = sample ? sample->GetComponent<engine::Image>() : nullptr;
    if (!look) return;
    // The segment's own bar gives way to the dots.
    if (auto* bar = segment->GetComponent<engine::Image>()) bar->SetEnabled(false);
    // The first dot sits a little way out, so it never covers the ball.
    const int count = length > kDotSpacing ? int((length - kDotSpacing * 0.5f) / kDotSpacing) : 0;
    // The last dot stays at least half a spacing short of the end: length 100 gives 2 dots, at 30
    // and 60.
    for (int i = 0; i < count; ++i) {
        if (size_t(i) >= dots.size() || !dots[size_t(i)]) {
            Node* d = segment->CreateChild("Dot");
            d->SetAnchors({0.5f, 0}, {0.5f, 0});
            d->SetPivot({0.5f, 0.5f});
            d->SetSize(sample->Size());
            auto* im = d->AddComponent<engine::Image>();
            im->sprite = look->sprite;
            im->preserveAspect = true;
            im->raycastTarget = false;
            if (size_t(i) >= dots.size()) dots.emplace_back(d);
            else dots[size_t(i)] = d;
        }
        Node* d = dots[size_t(i)].get();
        const float y = kDotSpacing * float(i + 1);
        d->SetAnchoredPosition({0, y});
        engine::Color c = look->color;
        // With length and fade both 330, the dot at 30 keeps about 91% of its alpha, the one at
        // 300 about 9%.
        if (fade > 0) c.a *= std::max(0.f, 1.f - (y - (length - fade)) / fade);
        d->GetComponent<engine::Image>()->color = c;
        d->SetActive(true);
    }
    for (size_t i = size_t(count); i < dots.size(); ++i)
        if (dots[i]) dots[i]->SetActive(false);
}

// Tests the hierarchy because Close leaves the dots' own active flags set.
int UILine::ShownDots(bool bounce) const {
    int n = 0;
    for (const auto& d : bounce ? mSecondDots : mFirstDots) n += d && d->ActiveInHierarchy();
    return n;
}

void UILine::Close() {
    if (mFirstLineRectTransform) mFirstLineRectTransform->SetActive(false);
    if (mSecondLineRectTransform) mSecondLineRectTransform->SetActive(false);
}

bool UILine::GetActiveSelf() const { return mFirstLineRectTransform && mFirstLineRectTransform->ActiveSelf(); }
