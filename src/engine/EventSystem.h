#pragma once
// Pointer event routing for the UI: each pointer event of the frame hits the topmost active raycast
// target (last in draw order), and the nearest handler on the hit node or its ancestors receives
// down / up / click / drag. A full-screen pop-up with a raycast background therefore blocks
// everything drawn under it.
//
// Handlers are interfaces a component implements. Every enabled component of the nearest node that
// has a handler of the kind receives the event.
#include <map>
#include <vector>

#include "engine/Math.h"
#include "engine/Node.h"

namespace engine {

class Engine;
class Graphic;

struct PointerEventData {
    int pointerId = -1;       // -1 = mouse, otherwise the finger id
    Vec2 position;            // canvas units, origin at the canvas centre, y up
    Vec2 delta;               // since this pointer's previous event
    Vec2 pressPosition;       // where the press began
    bool dragging = false;
    bool eligibleForClick = false;
    Ref<Node> pointerPress;   // node that took the press (receives the up)
    Ref<Node> pointerDrag;    // node that takes the drag
    Ref<Node> pointerCurrentRaycast;  // node of the graphic under the pointer at the press or release
    Ref<Node> pointerPressRaycast;    // node of the graphic under the pointer at the press
};

struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
// Sent on press to the node that would take a drag (scroll views stop their inertia here).
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
// Keyboard focus (input fields): the selected node changes on press and through SetSelected.
struct ISelectHandler {
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
struct IDeselectHandler {
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

// Lives on a node under the engine's persistent root, so it goes away with its engine.
class EventSystem final : public Component {
public:
    // Creates the event system of `engine` (once; later calls return the same one) and registers its
    // input hook.
    static EventSystem& Install(Engine& engine);
    // The event system of the current engine, or null when none is installed.
    static EventSystem* Current();

    // Distance a pressed pointer must move before a drag begins (canvas units).
    float dragThreshold = 8.0f;

    // Every active raycast target under the point, topmost first. Respects rect-mask clipping.
    std::vector<Graphic*> RaycastAll(Vec2 canvasPoint) const;
    Graphic* Raycast(Vec2 canvasPoint) const;
    bool IsPointerOverUI(Vec2 canvasPoint) const { return Raycast(canvasPoint) != nullptr; }
    // True when any pointer that is down now, or the mouse, is over a raycast target.
    bool IsPointerOverUI() const;
    // True while the pointer (default: any) is pressed and routed by this system.
    bool IsPointerDown(int pointerId) const;
    bool AnyPointerDown() const { return !pointers_.empty(); }

    // Keyboard focus.
    Node* Selected() const { return selected_.get(); }
    void SetSelected(Node* node);

    // Routes one pointer event now (the input hook calls this for each event of the frame).
    void ProcessPointer(int pointerId, int phase /* 0 down, 1 move, 2 up */, Vec2 position);
    // Ends every press and drag (as if released where they are) — e.g. when the window loses focus.
    void CancelAll();

    // Nearest node from `start` upwards with an enabled component implementing H; null if none.
    template <class H>
    static Node* FindHandlerNode(Node* start) {
        for (Node* n = start; n; n = n->Parent())
            for (auto& c : n->Components())
                if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) return n;
        return nullptr;
    }
    // Calls `fn` on every enabled component of `node` implementing H. False when there was none.
    template <class H, class F>
    static bool Execute(Node* node, F&& fn) {
        if (!node) return false;
        std::vector<Ref<Component>> targets;
        for (auto& c : node->Components())
            if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) targets.emplace_back(c.get());
        for (auto& r : targets)
            if (Component* c = r.get(); c && c->IsActiveAndEnabled()) fn(*dynamic_cast<H*>(c));
        return !targets.empty();
    }

    void OnDestroy() override;

private:
    void ProcessFrame();
    void RaycastNode(Node* n, Vec2 p, std::vector<Graphic*>& hits) const;
    void Release(PointerEventData& d, Node* hitNode);

    std::map<int, PointerEventData> pointers_;
    Ref<Node> selected_;
};

}  // namespace engine
