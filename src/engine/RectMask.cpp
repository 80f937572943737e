/*
 * A point counts as visible only when every enabled mask on the node's ancestors contains it.
 */
#include "engine/RectMask.h"

namespace engine {

void RectMask::Describe(ComponentType<RectMask>&) {}

Rect RectMask::CanvasRect() const { return node() ? node()->WorldRect() : Rect{}; }

bool RectMask::Contains(Vec2 canvasPoint) const {
    const Node* n = node();
    // Without a node, no point is inside.
    return n && n->LocalRect().Contains(n->InverseTransformPoint(canvasPoint));
}

bool RectMask::PointVisible(const Node* node, Vec2 canvasPoint) {
    // Starts at the parent: a node's own mask does not hide it.
    for (const Node* p = node ? node->Parent() : nullptr; p; p = p->Parent())
        for (auto* m : p->GetComponents<RectMask>())
            if (m->Enabled() && !m->Contains(canvasPoint)) return false;
    return true;
}

PELLORIA_COMPONENT(RectMask);

}  // namespace engine
