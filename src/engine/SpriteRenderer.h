#pragma once
// A sprite drawn at the node (play pieces: balls, bricks). The quad is `size` canvas units centred on
// the node's pivot, or the node's rect when `size` is zero. No sprite draws a solid quad of `color`.
//
// Template keys: "sprite", "color", "size", "flipX", "flipY", "sliced".
#include "engine/Graphic.h"
#include "engine/Registry.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

namespace engine {

class SpriteRenderer : public Graphic {
public:
    SpriteRenderer() { raycastTarget = false; }

    SpritePtr sprite;
    Vec2 size{0, 0};
    bool flipX = false, flipY = false;
    bool sliced = false;  // nine-slice with the sprite's borders

    static void Describe(ComponentType<SpriteRenderer>& t);

    // The drawn quad in the node's space.
    Rect DrawRect() const;
    bool HitTest(Vec2 canvasPoint) const override;
    void Draw(RenderContext& ctx) override;
};

}  // namespace engine
