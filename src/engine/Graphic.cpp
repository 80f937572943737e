/*
 * Tests the point in the node's local space; without a node nothing hits.
 */
#include "engine/Graphic.h"

namespace engine {

bool Graphic::HitTest(Vec2 canvasPoint) const {
    const Node* n = node();
    if (!n) return false;
    return n->LocalRect().Contains(n->InverseTransformPoint(canvasPoint));
}

}  // namespace engine
