/*
 * Draws a sprite as a quad around the node and tests hits against the same quad, since DrawRect
 * feeds both.
 */
#include "engine/SpriteRenderer.h"

#include "engine/Resources.h"

namespace engine {

void SpriteRenderer::Describe(ComponentType<SpriteRenderer>& t) {
    t.Field("sprite", &SpriteRenderer::sprite);
    t.Field("color", &SpriteRenderer::color);
    t.Field("size", &SpriteRenderer::size);
    t.Field("flipX", &SpriteRenderer::flipX);
    t.Field("flipY", &SpriteRenderer::flipY);
    t.Field("sliced", &SpriteRenderer::sliced);
    t.Field("raycastTarget", &SpriteRenderer::raycastTarget);
}

// Both components must be positive: size {40, 20} gives {-20, -10, 40, 20}, while {40, 0} falls
// back to the node's rect.
Rect SpriteRenderer::DrawRect() const {
    if (size.x > 0 && size.y > 0) return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    return node() ? node()->LocalRect() : Rect{};
}

bool SpriteRenderer::HitTest(Vec2 canvasPoint) const {
    return node() && DrawRect().Contains(node()->InverseTransformPoint(canvasPoint));
}

void SpriteRenderer::Draw(RenderContext& ctx) {
    Rect r = DrawRect();
    if (r.w <= 0 || r.h <= 0) return;
    // DrawSliced takes no flip arguments, so a flipped sprite goes through DrawSprite even when
    // sliced is set.
    if (sliced && !flipX && !flipY)
        ctx.DrawSliced(sprite, ctx.Transform(), r, color);
    else
        ctx.DrawSprite(sprite, ctx.Transform(), r, color, flipX, flipY);
}

PELLORIA_COMPONENT(SpriteRenderer);

}  // namespace engine
