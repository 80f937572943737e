#pragma once
// Scales the canvas with the screen: from the screen size in pixels and the reference resolution it
// computes the canvas size (scaleFactor = 2^lerp(log2(sw/rw), log2(sh/rh), match); canvas = screen /
// scaleFactor), hands it to the engine and sizes its own node to it. Re-applied whenever the screen
// size or the settings change.
//
// Template keys: "referenceResolution" ([w, h]), "matchWidthOrHeight" (0 = width, 1 = height).
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Registry.h"

namespace engine {

class CanvasScaler : public Component {
public:
    Vec2 referenceResolution{720, 1280};
    float matchWidthOrHeight = 0;

    static void Describe(ComponentType<CanvasScaler>& t);

    static Vec2 ComputeCanvasSize(Vec2 screen, Vec2 reference, float match);
    // Screen size in pixels: the window's drawable size, or 720 x 1280 (or what was set) headless.
    static Vec2 ScreenSize();
    static void SetScreenSize(Vec2 pixels);

    void SetMatchWidthOrHeight(float m) { matchWidthOrHeight = Clamp01(m); Apply(); }
    // Canvas pixels per canvas unit at the current screen size.
    float ScaleFactor() const;
    // Computes the canvas now and applies it to the engine and the node.
    void Apply();

    void Awake() override { Apply(); }
    void OnEnable() override { Apply(); }
    void Update() override;
    void LateUpdate() override;

private:
    Vec2 appliedScreen_{-1, -1};
    Vec2 appliedRef_;
    float appliedMatch_ = -1;
};

}  // namespace engine
