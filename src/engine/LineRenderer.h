#pragma once
// A polyline of the given width through its positions: canvas coordinates (useWorldSpace, the default)
// or the node's own space. Empty (or a single point) draws nothing.
//
// Template keys: "positions" ([[x, y], ...] or [[x, y, z], ...]), "width", "color", "useWorldSpace",
// "endCaps" (round dots at both ends).
#include <vector>

#include "engine/Graphic.h"
#include "engine/Registry.h"
#include "engine/Renderer.h"

namespace engine {

class LineRenderer : public Graphic {
public:
    LineRenderer() { raycastTarget = false; }

    std::vector<Vec3> positions;  // z is ignored
    float width = 6;
    bool useWorldSpace = true;
    bool endCaps = false;

    static void Describe(ComponentType<LineRenderer>& t);

    int PositionCount() const { return int(positions.size()); }
    void SetPositions(std::vector<Vec3> points) { positions = std::move(points); }
    void SetPosition(int index, Vec3 p);
    Vec3 GetPosition(int index) const;
    void Clear() { positions.clear(); }

    bool HitTest(Vec2) const override { return false; }
    void Draw(RenderContext& ctx) override;
};

}  // namespace engine
