#pragma once
// Clips the drawing of its node's children to the node's rect (a rotated rect clips to its bounding
// box). Pointer hits outside the mask should not reach the children either: the event system asks
// PointVisible.
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Registry.h"

namespace engine {

class RectMask : public Component {
public:
    static void Describe(ComponentType<RectMask>& t);

    // The canvas-space box drawing is clipped to.
    Rect CanvasRect() const;
    // True when the canvas point lies inside the node's rect (exact for rotated rects).
    bool Contains(Vec2 canvasPoint) const;
    // True unless an enabled mask on an ancestor of `node` (not on `node` itself) leaves the point out.
    static bool PointVisible(const Node* node, Vec2 canvasPoint);
};

}  // namespace engine
