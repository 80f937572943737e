#pragma once
// The two-segment aiming line: the first segment runs from the shooter to the first obstacle found by
// a ray cast against the aim-ray layer, the second (a child of the first, at its far end) shows the
// bounce off that surface. Both segments grow along their local +y from a bottom pivot. With a dot
// sample (`mDot`), each segment is drawn as a row of dots instead of a solid bar, as the how-to-play
// picture shows it; the bounce's dots fade out after a short run.
#include <optional>
#include <vector>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Registry.h"

class UILine : public engine::Component {
public:
    static constexpr float kRayLength = 2000.0f;
    static constexpr uint32_t kAimLayerMask = 1u << 13;
    static constexpr float kBounceLength = 1500.0f;
    static constexpr float kDotSpacing = 30.0f;
    static constexpr float kBounceDotsLength = 330.0f;  // how far the bounce's dots run before they are gone

    engine::Ref<engine::Node> mFirstLineRectTransform;
    engine::Ref<engine::Node> mSecondLineRectTransform;
    engine::Ref<engine::Node> mDot;  // inactive sample: its sprite, colour and size make every dot
    std::optional<engine::RaycastHit> mHit;

    void Aim(float angle);
    void Close();
    // The first segment is shown.
    bool GetActiveSelf() const;
    // Dots shown on the first segment and on the bounce (for tests and tools).
    int ShownDots(bool bounce) const;

    static void Describe(engine::ComponentType<UILine>& t) {
        t.Field("mFirstLineRectTransform", &UILine::mFirstLineRectTransform);
        t.Field("mSecondLineRectTransform", &UILine::mSecondLineRectTransform);
        t.Field("mDot", &UILine::mDot);
    }

private:
    // Lays dots every kDotSpacing along `segment` for `length`, fading over the last `fade` units.
    void LayDots(engine::Node* segment, std::vector<engine::Ref<engine::Node>>& dots, float length, float fade);
    std::vector<engine::Ref<engine::Node>> mFirstDots, mSecondDots;
};
