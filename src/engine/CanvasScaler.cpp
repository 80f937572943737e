#include "engine/CanvasScaler.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Platform.h"

namespace engine {

void CanvasScaler::Describe(ComponentType<CanvasScaler>& t) {
    t.Field("referenceResolution", &CanvasScaler::referenceResolution);
    t.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

Vec2 CanvasScaler::ComputeCanvasSize(Vec2 screen, Vec2 reference, float match) {
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return reference;
    match = Clamp01(match);
    // Blending in log space keeps the result symmetric: halfway between two scales is their geometric mean.
    float logW = std::log2(screen.x / reference.x), logH = std::log2(screen.y / reference.y);
    float scale = std::exp2(logW + (logH - logW) * match);
    return screen / scale;
}

// One screen size for the whole engine: the platform layer holds it (the safe area reads it too).
Vec2 CanvasScaler::ScreenSize() { return Platform::ScreenSize(); }

void CanvasScaler::SetScreenSize(Vec2 pixels) { Platform::SetScreenSize(pixels); }

float CanvasScaler::ScaleFactor() const {
    Vec2 canvas = ComputeCanvasSize(ScreenSize(), referenceResolution, matchWidthOrHeight);
    return canvas.x > 0 ? ScreenSize().x / canvas.x : 1.f;
}

void CanvasScaler::Apply() {
    appliedScreen_ = ScreenSize();
    appliedRef_ = referenceResolution;
    appliedMatch_ = matchWidthOrHeight;
    Vec2 canvas = ComputeCanvasSize(ScreenSize(), referenceResolution, matchWidthOrHeight);
    if (Engine* e = Engine::Current()) e->SetCanvasSize(canvas);
    if (Node* n = node()) n->SetSize(canvas);
}

void CanvasScaler::Update() {
    if (!(ScreenSize() == appliedScreen_) || !(referenceResolution == appliedRef_) || matchWidthOrHeight != appliedMatch_)
        Apply();
}

void CanvasScaler::LateUpdate() { Update(); }

PELLORIA_COMPONENT(CanvasScaler);

}  // namespace engine
