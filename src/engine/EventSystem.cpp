/*
 * Turns the frame's pointer events into calls on UI handlers. An Input hook runs ProcessFrame,
 * which feeds each event to ProcessPointer; presses and releases are hit-tested against the node
 * trees, while moves go to the drag target chosen at the press. pointers_ holds the state of a
 * pointer from its press to its release, and Release ends it with pointer-up, click and end-drag.
 * Entries are taken out of the map before Release runs, so its handlers see the pointer as already
 * up.
 */
#include "engine/EventSystem.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Graphic.h"
#include "engine/RectMask.h"

namespace engine {
namespace {
Ref<EventSystem> gCurrent;
}

// Calling it again for the same engine returns the event system already there, without adding a
// second hook. The hook holds a Ref because the engine keeps it after the component is gone.
EventSystem& EventSystem::Install(Engine& engine) {
    for (auto& ch : engine.PersistentRoot()->Children())
        if (auto* es = ch->GetComponent<EventSystem>()) return *es;
    Node* n = engine.PersistentRoot()->CreateChild("EventSystem");
    auto* es = n->AddComponent<EventSystem>();
    Ref<EventSystem> ref = es;
    gCurrent = es;
    engine.AddHook(FramePhase::Input, [ref] {
        if (EventSystem* s = ref.get(); s && s->IsActiveAndEnabled()) s->ProcessFrame();
    });
    return *es;
}

EventSystem* EventSystem::Current() {
    if (EventSystem* s = gCurrent.get()) return s;
    // Another engine may have been made current since the last install.
    if (Engine* e = Engine::Current()) {
        for (auto& ch : e->PersistentRoot()->Children())
            if (auto* es = ch->GetComponent<EventSystem>()) {
                gCurrent = es;
                return es;
            }
    }
    return nullptr;
}

void EventSystem::OnDestroy() {
    if (gCurrent.get() == this) gCurrent = nullptr;
}

void EventSystem::ProcessFrame() {
    auto* eng = Engine::Current();
    if (!eng) return;
    // Copy: a handler may inject input, which only takes effect next frame anyway.
    auto events = eng->GetInput().PointerEvents();
    for (auto& ev : events) {
        // Anything that is neither Down nor Move counts as a release.
        int phase = ev.phase == Input::PointerPhase::Down ? 0 : ev.phase == Input::PointerPhase::Move ? 1 : 2;
        ProcessPointer(ev.pointerId, phase, ev.position);
    }
}

// ---------------------------------------------------------------- raycast

void EventSystem::RaycastNode(Node* n, Vec2 p, std::vector<Graphic*>& hits) const {
    // Own graphics are collected before the children, giving draw order from back to front.
    // `clipped` is acted on after the loop, so a mask hides children but not graphics on its own
    // node, whichever component comes first.
    if (!n->ActiveSelf() || n->Destroying()) return;
    bool clipped = false;
    for (auto& c : n->Components()) {
        if (!c->Enabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get())) {
            if (g->raycastTarget && g->HitTest(p)) hits.push_back(g);
        } else if (auto* mask = dynamic_cast<RectMask*>(c.get())) {
            // A mask clips its children (not its own graphics) to its rect.
            if (!mask->Contains(p)) clipped = true;
        }
    }
    if (clipped) return;
    for (auto& ch : n->Children()) RaycastNode(ch.get(), p, hits);
}

std::vector<Graphic*> EventSystem::RaycastAll(Vec2 canvasPoint) const {
    std::vector<Graphic*> hits;
    auto* eng = Engine::Current();
    if (!eng) return hits;
    // Draw order: the scene, then persistent objects (overlays) on top; within a tree, later siblings
    // and children over earlier ones.
    for (Node* root : {eng->SceneRoot(), eng->PersistentRoot()})
        for (auto& ch : root->Children()) RaycastNode(ch.get(), canvasPoint, hits);
    // Topmost first: a node A with child B, followed by sibling C, is collected as A, B, C and
    // returned as C, B, A.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

// The same order walked backwards, stopping at the first hit.
static Graphic* RaycastTop(Node* n, Vec2 p) {
    if (!n->ActiveSelf() || n->Destroying()) return nullptr;
    bool clipped = false;
    // The masks get a pass of their own because here the children are visited before the node's
    // graphics.
    for (auto& c : n->Components())
        if (auto* mask = dynamic_cast<RectMask*>(c.get()); mask && mask->Enabled() && !mask->Contains(p)) clipped = true;
    if (!clipped)
        for (size_t i = n->ChildCount(); i-- > 0;)
            if (Graphic* g = RaycastTop(n->Child(i), p)) return g;
    auto& comps = n->Components();
    for (size_t i = comps.size(); i-- > 0;) {
        Component* c = comps[i].get();
        if (!c->Enabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c); g && g->raycastTarget && g->HitTest(p)) return g;
    }
    return nullptr;
}

Graphic* EventSystem::Raycast(Vec2 canvasPoint) const {
    auto* eng = Engine::Current();
    if (!eng) return nullptr;
    for (Node* root : {eng->PersistentRoot(), eng->SceneRoot()})
        for (size_t i = root->ChildCount(); i-- > 0;)
            if (Graphic* g = RaycastTop(root->Child(i), canvasPoint)) return g;
    return nullptr;
}

bool EventSystem::IsPointerOverUI() const {
    for (auto& [id, d] : pointers_)
        if (IsPointerOverUI(d.position)) return true;
    if (auto* eng = Engine::Current()) return IsPointerOverUI(eng->GetInput().MousePosition());
    return false;
}

// The entry is stored after the press handlers and removed before the release handlers, so this is
// false inside both OnPointerDown and the OnPointerUp of a plain release.
bool EventSystem::IsPointerDown(int pointerId) const { return pointers_.count(pointerId) != 0; }

// ---------------------------------------------------------------- focus

void EventSystem::SetSelected(Node* node) {
    if (selected_.get() == node) return;
    Ref<Node> old = selected_;
    selected_ = node;
    // selected_ already holds the new node here. If OnDeselect selects something else, the check
    // below skips OnSelect for `node`, which is no longer selected.
    if (Node* o = old.get()) Execute<IDeselectHandler>(o, [](IDeselectHandler& h) { h.OnDeselect(); });
    if (node && selected_.get() == node) Execute<ISelectHandler>(node, [](ISelectHandler& h) { h.OnSelect(); });
}

// ---------------------------------------------------------------- routing

void EventSystem::ProcessPointer(int pointerId, int phase, Vec2 position) {
    // Moves go to the press's drag target: only presses and releases need to know what is under them.
    auto hitAt = [this](Vec2 p) -> Node* {
        Graphic* g = Raycast(p);
        return g ? g->node() : nullptr;
    };

    if (phase == 0) {
        Node* hit = hitAt(position);
        // A press without a release (an event lost by the window): finish the old one first.
        if (auto it = pointers_.find(pointerId); it != pointers_.end()) {
            // The lost press is released over the new hit, so it can still count as a click when
            // both land on the same click handler.
            PointerEventData old = it->second;
            pointers_.erase(it);
            Release(old, hit);
        }
        PointerEventData d;
        d.pointerId = pointerId;
        d.position = d.pressPosition = position;
        d.pointerCurrentRaycast = d.pointerPressRaycast = hit;
        d.eligibleForClick = true;

        // Pressing anything but the focused field takes the focus away.
        SetSelected(FindHandlerNode<ISelectHandler>(hit));

        Node* press = FindHandlerNode<IPointerDownHandler>(hit);
        Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
        // Falls back to the click handler so that nodes without a pointer-down handler can be
        // clicked: Release compares pointerPress with the click node.
        if (!press) press = FindHandlerNode<IPointerClickHandler>(hit);
        d.pointerPress = press;
        d.pointerDrag = FindHandlerNode<IDragHandler>(hit);
        Execute<IInitializePotentialDragHandler>(d.pointerDrag.get(),
                                                 [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
        pointers_[pointerId] = d;
        return;
    }

    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return;  // hover without a press: nothing to route
    // Worked on as a copy: a handler may change pointers_ (through CancelAll, for one), which
    // would invalidate the iterator.
    PointerEventData d = it->second;
    d.delta = position - d.position;
    d.position = position;

    if (phase == 1) {
        // Distance is measured from the press, not from the last event: with a threshold of 10,
        // for instance, three moves of 4 in one direction start the drag at 12.
        if (!d.dragging && d.pointerDrag && Vec2::Distance(position, d.pressPosition) >= dragThreshold) {
            d.dragging = true;
            d.eligibleForClick = false;
            Execute<IBeginDragHandler>(d.pointerDrag.get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
            // The drag took over: whatever was pressed is released without a click.
            if (d.pointerPress && d.pointerPress != d.pointerDrag) {
                Execute<IPointerUpHandler>(d.pointerPress.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
                d.pointerPress = nullptr;
            }
        }
        if (d.dragging) Execute<IDragHandler>(d.pointerDrag.get(), [&](IDragHandler& h) { h.OnDrag(d); });
        // Looked up again, since storing the state of a pointer that a handler cancelled would
        // bring it back to life.
        if (auto again = pointers_.find(pointerId); again != pointers_.end()) again->second = d;
        return;
    }

    pointers_.erase(it);
    Node* hit = hitAt(position);
    d.pointerCurrentRaycast = hit;
    Release(d, hit);
}

void EventSystem::Release(PointerEventData& d, Node* hitNode) {
    // The order is pointer-up, click, end-drag. A click needs the release over the pressed click
    // node and no drag since the press; a press without a drag target stays eligible however far
    // it moves.
    Execute<IPointerUpHandler>(d.pointerPress.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    Node* clickNode = FindHandlerNode<IPointerClickHandler>(hitNode);
    if (d.eligibleForClick && clickNode && d.pointerPress.get() == clickNode)
        Execute<IPointerClickHandler>(clickNode, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    if (d.dragging) {
        Execute<IEndDragHandler>(d.pointerDrag.get(), [&](IEndDragHandler& h) { h.OnEndDrag(d); });
        d.dragging = false;
    }
    d.pointerPress = nullptr;
    d.pointerDrag = nullptr;
}

void EventSystem::CancelAll() {
    // The map is emptied first, so handlers see no pointer as down and cannot disturb the loop.
    // clear() is there because a moved-from map has unspecified contents.
    auto all = std::move(pointers_);
    pointers_.clear();
    for (auto& [id, d] : all) {
        d.eligibleForClick = false;  // a cancelled press is no click
        Release(d, nullptr);
    }
}

}  // namespace engine
