#pragma once
// Base of everything drawn on the canvas (images, texts, particles, lines, sprite renderers).
#include <string>

#include "engine/Math.h"
#include "engine/Node.h"

namespace engine {

class RenderContext;  // defined by the renderer

// Implemented by components that fade everything drawn at and below their node (canvas groups).
// The renderer multiplies the alpha of every enabled one on the way down.
class AlphaGroup {
public:
    virtual ~AlphaGroup() = default;
    virtual float GroupAlpha() const = 0;
};

class Graphic : public Component {
public:
    Color color = Color::White();
    // Receives pointer events (the event system's raycast).
    bool raycastTarget = true;

    // Draws in canvas space; the renderer calls it while walking the active tree in sibling order.
    virtual void Draw(RenderContext& ctx) = 0;
    // True when the canvas point hits this graphic (default: inside the node's rect).
    virtual bool HitTest(Vec2 canvasPoint) const;

    // Text shown by this graphic without markup (the automation `tree` lists it); empty for non-text.
    virtual std::string ShownText() const { return {}; }
    virtual bool ShowsText() const { return false; }

    virtual float GetAlpha() const { return color.a; }
    virtual void SetAlpha(float a) { color.a = a; }
};

}  // namespace engine
