#pragma once
// Fits its node to the screen's safe area (the part a notch or rounded corners leave free): the
// node's anchors become the safe area's share of the screen, so a stretched node with zero offsets
// covers exactly the safe area. Refits whenever the safe area or the screen size changes.
#include "engine/Math.h"
#include "engine/Registry.h"

namespace engine {

class SafeArea : public Component {
public:
    // Fits now; true when the anchors changed.
    bool Fit();

    void OnEnable() override { Fit(); }
    void Update() override { Fit(); }

    template <class C>
    static void Describe(ComponentType<C>& t) {
        t.Handler("Fit", &SafeArea::FitNow);
    }

private:
    void FitNow() { Fit(); }
    bool fitted_ = false;
    Rect lastArea_;
    Vec2 lastScreen_;
};

}  // namespace engine
