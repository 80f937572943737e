/*
 * Stores a list of points and draws them as one connected line, flattening each to x and y at draw
 * time.
 */
#include "engine/LineRenderer.h"

namespace engine {

void LineRenderer::Describe(ComponentType<LineRenderer>& t) {
    t.Field("positions", &LineRenderer::positions);
    t.Field("width", &LineRenderer::width);
    t.Field("color", &LineRenderer::color);
    t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
    t.Field("endCaps", &LineRenderer::endCaps);
}

void LineRenderer::SetPosition(int index, Vec3 p) {
    if (index < 0) return;
    // Setting an index past the end fills the gap with default points, which are then part of the
    // line: index 4 on an empty list creates five points.
    if (size_t(index) >= positions.size()) positions.resize(size_t(index) + 1);
    positions[size_t(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && size_t(index) < positions.size() ? positions[size_t(index)] : Vec3{};
}

void LineRenderer::Draw(RenderContext& ctx) {
    if (positions.size() < 2 || width <= 0) return;
    // Reused between draws on the same thread to save allocations, so it must be cleared first.
    thread_local std::vector<Vec2> pts;
    pts.clear();
    const Affine& m = ctx.Transform();
    // Width is in canvas units either way; local points follow the node's transform.
    for (auto& p : positions) pts.push_back(useWorldSpace ? p.xy() : m.Apply(p.xy()));
    ctx.DrawPolyline(pts.data(), pts.size(), width, color, true);
    if (endCaps) {
        ctx.DrawDot(pts.front(), width * 0.5f, color);
        ctx.DrawDot(pts.back(), width * 0.5f, color);
    }
}

PELLORIA_COMPONENT(LineRenderer);

}  // namespace engine
