/*
 * Keeps a tree of owned nodes, drives the life cycle of their components and caches a transform
 * per node. Changes to the tree or the active flag update links and flags first; RefreshActive
 * then compares the old live_ with the new state and calls Activate or Deactivate, which deliver
 * the callbacks and tell the engine which components are live. Changes to the rect only flag the
 * subtree, and the next query runs RefreshTransform, parents first. Destroy only marks and queues.
 * Engine::Current() may be null, so it is checked before use.
 */
#include "engine/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "engine/Colliders.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

// ---------------------------------------------------------------- Component

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // On a node that is not live, or before Awake, only the flag changes; Activate reads enabled_
    // later and delivers OnEnable then.
    if (!node_ || !node_->live_ || !awoken_ || destroying_) return;
    auto* eng = Engine::Current();
    if (on) {
        live_ = true;
        if (eng) eng->RegisterLive(this);
        OnEnable();
    } else {
        live_ = false;
        if (eng) eng->UnregisterLive(this);
        OnDisable();
    }
}

bool Component::IsActiveAndEnabled() const { return enabled_ && node_ && node_->live_ && !destroying_; }

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so the text is copied before the free; on failure
    // the mangled name is used. "engine::Node" is then cut after the last "::" to "Node".
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    auto pos = name.rfind("::");
    return pos == std::string::npos ? name : name.substr(pos + 2);
}

TaskHandle Component::StartTask(Task task) {
    auto* eng = Engine::Current();
    if (!eng) return {};
    // Like the engines we learned from: a task cannot start on an inactive object.
    if (!node_ || !node_->ActiveInHierarchy() || destroying_) {
        LogWarning("task not started: " + TypeName() + " on inactive object " + (node_ ? node_->Name() : "?"));
        return {};
    }
    return eng->Tasks().Start(std::move(task), this);
}

void Component::StopTask(TaskHandle& handle) {
    if (auto* eng = Engine::Current()) eng->Tasks().Stop(handle);
    handle.Reset();
}

void Component::StopAllTasks() {
    if (auto* eng = Engine::Current()) eng->Tasks().StopAllOf(this);
}

// ---------------------------------------------------------------- Node

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
    // Children and components go with their parent; tasks of components are stopped first.
    if (auto* eng = Engine::Current()) {
        for (auto& c : components_) {
            eng->Tasks().StopAllOf(c.get());
            if (c->registered_) eng->UnregisterLive(c.get());
        }
    }
    // Left to the language, members would go in reverse order of declaration, components first;
    // clearing by hand lets the children go before them.
    children_.clear();
    components_.clear();
}

Node* Node::CreateChild(std::string name) { return AddChild(std::make_unique<Node>(std::move(name))); }

Node* Node::AddChild(std::unique_ptr<Node> child, bool worldPositionStays) {
    Node* raw = child.get();
    Vec2 wp;
    float wr = 0;
    // Read before parent_ changes, while the old chain still gives the world pose.
    if (worldPositionStays) {
        wp = raw->WorldPosition();
        wr = raw->WorldRotation();
    }
    // RefreshActive needs the state from before the move to tell whether callbacks are due. Going
    // from one live parent to another causes none.
    bool wasLive = raw->live_;
    raw->parent_ = this;
    children_.push_back(std::move(child));
    // Drops values cached under the old parent; SetWorldPosition below needs the new pivot offset.
    raw->MarkSubtreeChanged();
    raw->ParentChainChanged();
    if (worldPositionStays) {
        raw->SetWorldPosition(wp);
        raw->SetWorldRotation(wr);
    }
    raw->SetInWorld(inWorld_);
    raw->RefreshActive(wasLive);
    return raw;
}

std::unique_ptr<Node> Node::Detach() {
    if (!parent_) return nullptr;
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == this; });
    if (it == sib.end()) return nullptr;
    // Ownership moves to self before the erase; otherwise erasing the slot would delete this node
    // inside its own method.
    std::unique_ptr<Node> self = std::move(*it);
    sib.erase(it);
    bool wasLive = live_;
    parent_ = nullptr;
    MarkSubtreeChanged();
    ParentChainChanged();
    SetInWorld(false);
    RefreshActive(wasLive);
    return self;
}

void Node::SetParent(Node* newParent, bool worldPositionStays) {
    // Moving under itself or a descendant would make a ring of owners cut off from the root.
    if (newParent == parent_ || newParent == this || (newParent && newParent->IsChildOf(this))) return;
    if (!newParent) {
        LogWarning("SetParent(nullptr) on " + name_ + " ignored: nodes always live under a root");
        return;
    }
    Vec2 wp = WorldPosition();
    float wr = WorldRotation();
    bool wasLive = live_;
    std::unique_ptr<Node> self;
    if (parent_) {
        auto& sib = parent_->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == this; });
        self = std::move(*it);
        sib.erase(it);
    } else {
        LogError("SetParent on a node without owner: " + name_);
        return;
    }
    parent_ = newParent;
    newParent->children_.push_back(std::move(self));
    MarkSubtreeChanged();
    ParentChainChanged();
    if (worldPositionStays) {
        SetWorldPosition(wp);
        SetWorldRotation(wr);
    }
    SetInWorld(newParent->inWorld_);
    RefreshActive(wasLive);
}

int Node::SiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return int(i);
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    int cur = SiblingIndex();
    index = std::clamp(index, 0, int(sib.size()) - 1);
    if (cur == index) return;
    // index is the final position, so it needs no shift after the erase: [A, B, C, D] with A sent
    // to 2 becomes [B, C, D], then [B, C, A, D].
    auto self = std::move(sib[cur]);
    sib.erase(sib.begin() + cur);
    sib.insert(sib.begin() + index, std::move(self));
}
void Node::SetAsLastSibling() { SetSiblingIndex(parent_ ? int(parent_->children_.size()) - 1 : 0); }
void Node::SetAsFirstSibling() { SetSiblingIndex(0); }

// Takes one name per round and skips empty ones, so "/A//B" equals "A/B" and an empty path returns
// this node. The first matching sibling wins; later ones of the same name are not tried if the
// rest of the path fails.
Node* Node::Find(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Node* next = nullptr;
        for (auto& ch : cur->children_)
            if (ch->name_ == part && !ch->destroying_) {
                next = ch.get();
                break;
            }
        cur = next;
    }
    return const_cast<Node*>(cur);
}

std::string Node::Path() const {
    if (!parent_ || isRoot_) return "";
    std::string up = parent_->Path();
    return up.empty() ? name_ : up + "/" + name_;
}

Node* Node::Root() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return n;
}

bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* n = parent_; n; n = n->parent_)
        if (n == ancestor) return true;
    return false;
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->activeSelf_) return false;
    return true;
}

// Under an inactive parent only the flag changes; the node wakes when Activate comes down from
// above.
void Node::SetActive(bool on) {
    if (activeSelf_ == on) return;
    bool wasLive = live_;
    activeSelf_ = on;
    RefreshActive(wasLive);
}

void Node::SetInWorld(bool inWorld) {
    inWorld_ = inWorld;
    for (auto& ch : children_) ch->SetInWorld(inWorld);
}

void Node::RefreshActive(bool wasLive) {
    bool nowLive = inWorld_ && !destroying_ && ActiveInHierarchy();
    if (nowLive && !wasLive) Activate();
    else if (!nowLive && wasLive) Deactivate();
    else if (!nowLive && !wasLive) {
        // children may still be flagged from before; nothing to do
    }
}

void Node::Activate() {
    if (live_ || !activeSelf_ || destroying_) return;
    live_ = true;
    auto* eng = Engine::Current();
    // Components may add components or children while we walk: iterate by index.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroying_) continue;
        if (!c->awoken_) {
            // Set before the call, so Awake runs once even if it toggles the node and leads back
            // here.
            c->awoken_ = true;
            c->Awake();
            if (!live_) return;  // Awake deactivated us
        }
        // Awake may already have gone through SetEnabled and delivered OnEnable; live_ prevents a
        // second one.
        if (c->enabled_ && !c->live_) {
            c->live_ = true;
            if (eng) eng->RegisterLive(c);
            c->OnEnable();
            if (!live_) return;
        }
    }
    // Children are reached after this node's components. One added by a callback may already be
    // live and is then skipped.
    for (size_t i = 0; i < children_.size(); ++i) {
        Node* ch = children_[i].get();
        if (ch->activeSelf_ && !ch->live_) ch->Activate();
    }
}

void Node::Deactivate() {
    if (!live_) return;
    // Cleared first, so a callback that deactivates the node again finds it already off.
    live_ = false;
    auto* eng = Engine::Current();
    // Children go before this node's own components. Tasks are stopped for disabled components
    // too, since StartTask does not require the component to be enabled.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->Deactivate();
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (eng) eng->Tasks().StopAllOf(c);
        if (c->live_) {
            c->live_ = false;
            if (eng) eng->UnregisterLive(c);
            c->OnDisable();
        }
    }
}

void Node::ParentChainChanged() {
    // Only colliders in the simulation hold a resolved body; the others resolve when they join.
    if (!live_) return;
    for (auto& c : components_)
        if (auto* col = dynamic_cast<Collider2D*>(c.get())) col->ParentChainChanged();
    for (auto& ch : children_) ch->ParentChainChanged();
}

void Node::SetLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

Component* Node::AddComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->node_ = this;
    // Stored before Awake, so Awake can already find the component through its node. If the node
    // is not live, both callbacks wait for Activate.
    components_.push_back(std::move(c));
    if (live_) {
        raw->awoken_ = true;
        raw->Awake();
        // Checked again because Awake may have deactivated the node, or disabled or already
        // enabled the component.
        if (live_ && raw->enabled_ && !raw->live_ && !raw->destroying_) {
            raw->live_ = true;
            if (auto* eng = Engine::Current()) eng->RegisterLive(raw);
            raw->OnEnable();
        }
    }
    return raw;
}

// ---------------------------------------------------------------- transform

namespace {
// Shared by the nodes and raised before use, so a computed version is at least 1.
uint64_t gTransformVersion = 0;
}  // namespace

void Node::MarkSubtreeChanged() {
    transformDirty_ = true;
    for (auto& ch : children_)
        if (!ch->transformDirty_) ch->MarkSubtreeChanged();
}

// The same sums and products, in the same order, as computing each value from the root every
// time: cached values are bit for bit what a fresh walk would give.
void Node::RefreshTransform() const {
    // Everything below reads the parent's size and matrix, so flagged ancestors are recomputed
    // first, from the top down.
    if (parent_ && parent_->transformDirty_) parent_->RefreshTransform();
    if (!parent_) {
        size_ = rect_.sizeDelta;
        pivotOffset_ = {};
    } else {
        Vec2 ps = parent_->size_;
        // The anchors take a share of the parent and sizeDelta adds to it: parent width 200,
        // anchors 0 to 1 and sizeDelta -20 give 180. Equal anchors leave sizeDelta alone.
        size_ = ps * (rect_.anchorMax - rect_.anchorMin) + rect_.sizeDelta;
        // The parent's lower left corner seen from its pivot: size (200, 100) with a centred pivot
        // gives (-100, -50). Anchors at (1, 1) add (200, 100), so the offset is (100, 50).
        Vec2 parentMin = ps * parent_->rect_.pivot * -1.0f;
        Vec2 anchorRef = rect_.anchorMin + (rect_.anchorMax - rect_.anchorMin) * rect_.pivot;
        pivotOffset_ = parentMin + ps * anchorRef;
    }
    // The shortcut below also tests the sign bit: -0 equals 0, but its sine is -0, which would
    // change the bits of the result.
    Vec2 pos = pivotOffset_ + rect_.anchoredPosition;
    // Most nodes are not turned: cos 0 and sin 0 are exactly 1 and 0, so skip computing them.
    Affine local = rect_.localRotation == 0 && !std::signbit(rect_.localRotation)
                       ? Affine{1.0f * rect_.localScale.x, 0.0f * rect_.localScale.x, -0.0f * rect_.localScale.y,
                                1.0f * rect_.localScale.y, pos.x, pos.y}
                       : Affine::TRS(pos, rect_.localRotation, rect_.localScale);
    world_ = parent_ ? parent_->world_ * local : local;
    worldRotation_ = parent_ ? parent_->worldRotation_ + rect_.localRotation : rect_.localRotation;
    inverseValid_ = false;
    transformDirty_ = false;
    transformVersion_ = ++gTransformVersion;
}

const Affine& Node::WorldInverse() const {
    // Comes before the flag test because a refresh clears inverseValid_; the other order could
    // accept the inverse of an old matrix.
    const Affine& m = LocalToWorld();
    if (!inverseValid_) {
        worldInverse_ = m.Inverse();
        inverseValid_ = true;
    }
    return worldInverse_;
}

Vec2 Node::ParentSize() const {
    if (!parent_) return {};
    return parent_->Size();
}

Vec2 Node::Size() const {
    if (transformDirty_) RefreshTransform();
    return size_;
}

// Solves the size formula for sizeDelta: parent width 200, anchors 0 to 1 and s.x = 150 store -50.
void Node::SetSize(Vec2 s) {
    if (!parent_) rect_.sizeDelta = s;
    else rect_.sizeDelta = s - ParentSize() * (rect_.anchorMax - rect_.anchorMin);
    MarkTransformChanged();
}

void Node::SetAnchors(Vec2 min, Vec2 max) {
    rect_.anchorMin = min;
    rect_.anchorMax = max;
    MarkTransformChanged();
}

// Offset from the parent's pivot to the anchor reference point.
Vec2 Node::ParentPivotOffset() const {
    if (transformDirty_) RefreshTransform();
    return pivotOffset_;
}

Vec2 Node::LocalPosition() const { return ParentPivotOffset() + rect_.anchoredPosition; }
void Node::SetLocalPosition(Vec2 p) {
    rect_.anchoredPosition = p - ParentPivotOffset();
    MarkTransformChanged();
}

Vec2 Node::WorldPosition() const {
    // Uses the parent's matrix, since a node's own scale and rotation do not move its pivot.
    return parent_ ? parent_->LocalToWorld().Apply(LocalPosition()) : LocalPosition();
}

void Node::SetWorldPosition(Vec2 p) {
    SetLocalPosition(parent_ ? parent_->WorldInverse().Apply(p) : p);
}

float Node::WorldRotation() const {
    if (transformDirty_) RefreshTransform();
    return worldRotation_;
}

void Node::SetWorldRotation(float deg) {
    // Rotations add along the chain: a parent at 30 and a target of 90 store 60.
    rect_.localRotation = parent_ ? deg - parent_->WorldRotation() : deg;
    MarkTransformChanged();
}

Vec2 Node::LossyScale() const { return LocalToWorld().Scale(); }

engine::Rect Node::LocalRect() const {
    Vec2 s = Size();
    return {-s.x * rect_.pivot.x, -s.y * rect_.pivot.y, s.x, s.y};
}

engine::Rect Node::WorldRect() const {
    engine::Rect r = LocalRect();
    Affine m = LocalToWorld();
    // Rotation can make any corner the extreme one, so all four are taken: a 100 by 100 square
    // turned 45 degrees gets a box about 141.4 wide.
    Vec2 pts[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x, r.y + r.h}),
                   m.Apply({r.x + r.w, r.y + r.h})};
    float minx = pts[0].x, maxx = pts[0].x, miny = pts[0].y, maxy = pts[0].y;
    for (auto& p : pts) {
        minx = std::min(minx, p.x);
        maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y);
        maxy = std::max(maxy, p.y);
    }
    return {minx, miny, maxx - minx, maxy - miny};
}

// ---------------------------------------------------------------- destroy

void Node::Destroy(Node* node) {
    if (!node || node->destroying_ || node->destroyQueued_ || node->isRoot_) return;
    // Keeps a second Destroy from queueing the same node again; roots were already refused above.
    node->destroyQueued_ = true;
    if (auto* eng = Engine::Current()) eng->QueueDestroy(node);
}

void Node::Destroy(Component* component) {
    if (!component || component->destroying_ || component->destroyQueued_) return;
    component->destroyQueued_ = true;
    if (auto* eng = Engine::Current()) eng->QueueDestroy(component);
}

}  // namespace engine
