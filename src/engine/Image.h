#pragma once
// UI image: a sprite (or a solid colour quad when there is none) filling the node's rect, plain,
// nine-sliced or partly filled (bars, count-down rings).
//
// Template keys: "sprite" (resource path), "color", "imageType" ("Simple" | "Sliced" | "Filled" or
// 0..2), "fillMethod" ("Horizontal" | "Vertical" | "Radial360" or 0..2), "fillOrigin" (number, or a
// name: "Left"/"Right", "Bottom"/"Top", "Bottom"/"Right"/"Top"/"Left" for radial), "fillAmount",
// "fillClockwise", "preserveAspect", "raycastTarget".
#include "engine/Graphic.h"
#include "engine/Registry.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

namespace engine {

class Image : public Graphic {
public:
    enum class Type { Simple = 0, Sliced = 1, Filled = 2 };

    SpritePtr sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    bool preserveAspect = false;

    static void Describe(ComponentType<Image>& t);

    void Draw(RenderContext& ctx) override;

    void SetFillAmount(float v) { fillAmount = Clamp01(v); }
    float FillAmount() const { return fillAmount; }
    // Sizes the node to the sprite's natural size (canvas units = natural pixels).
    void SetNativeSize();
    // The rect actually covered (the node's rect, shrunk to the sprite's aspect with preserveAspect).
    Rect DrawRect() const;
};

}  // namespace engine
