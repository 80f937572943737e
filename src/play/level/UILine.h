#pragma once
// The two-segment aiming line: the first segment runs from the shooter to the first obstacle found by
// a ray cast against the aim-ray layer, the second (a child of the first, at its far end) shows the
// bounce off that surface. Both segments grow along their local +y from a bottom pivot.
#include <optional>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Registry.h"

class UILine : public engine::Component {
public:
    static constexpr float kRayLength = 2000.0f;
    static constexpr uint32_t kAimLayerMask = 1u << 13;
    static constexpr float kBounceLength = 1500.0f;

    engine::Ref<engine::Node> mFirstLineRectTransform;
    engine::Ref<engine::Node> mSecondLineRectTransform;
    std::optional<engine::RaycastHit> mHit;

    void Aim(float angle);
    void Close();
    // The first segment is shown.
    bool GetActiveSelf() const;

    static void Describe(engine::ComponentType<UILine>& t) {
        t.Field("mFirstLineRectTransform", &UILine::mFirstLineRectTransform);
        t.Field("mSecondLineRectTransform", &UILine::mSecondLineRectTransform);
    }
};
