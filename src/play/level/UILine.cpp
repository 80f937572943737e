#include "play/level/UILine.h"

#include <cmath>

#include "engine/Engine.h"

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
    mHit = engine::E().Physics().Raycast(origin, d, kRayLength, kAimLayerMask);
    if (!mHit || !first) return;

    // Canvas units are the screen's reference units, so the canvas distance is the length to draw.
    float length = Vec2::Distance(origin, mHit->point);
    first->SetSize({first->Size().x, length});

    Vec2 n = mHit->normal.Normalized();
    Vec2 t{-n.y, n.x};
    Vec2 r = d - t * (2 * Vec2::Dot(d, t));
    if (!second) return;
    second->SetAnchoredPosition({0, length});
    second->SetSize({second->Size().x, kBounceLength});
    second->SetLocalRotation(std::atan2(r.y, r.x) * engine::kRad2Deg - angle - 180);
}

void UILine::Close() {
    if (mFirstLineRectTransform) mFirstLineRectTransform->SetActive(false);
    if (mSecondLineRectTransform) mSecondLineRectTransform->SetActive(false);
}

bool UILine::GetActiveSelf() const { return mFirstLineRectTransform && mFirstLineRectTransform->ActiveSelf(); }
