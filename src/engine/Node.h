#pragma once
// Scene objects (Node) and their components.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Task.h"

namespace engine {

class Node;
class Collider2D;
struct Collision2D;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    Node* node() const { return node_; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool IsActiveAndEnabled() const;
    bool Awoken() const { return awoken_; }
    // Class name without namespace ("UILevelItem", "Button").
    std::string TypeName() const;

    // Life cycle.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Physics messages, delivered after the step to every component of the collider's object.
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnCollisionExit2D(const Collision2D&) {}
    virtual void OnTriggerEnter2D(Collider2D*) {}
    virtual void OnTriggerExit2D(Collider2D*) {}

    // Frame tasks owned by this component: stopped when its object is deactivated or destroyed.
    TaskHandle StartTask(Task task);
    void StopTask(TaskHandle& handle);
    void StopAllTasks();

    template <class T>
    T* GetComponent() const;

private:
    friend class Node;
    friend class Engine;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;         // OnEnable delivered, OnDisable not yet
    bool destroying_ = false;
    bool destroyQueued_ = false;
    bool registered_ = false;    // on the engine's update lists
    int8_t hookMask_ = -1;       // which of FixedUpdate/Update/LateUpdate it overrides (-1: not known yet)
    int hookSlot_[3] = {-1, -1, -1};
};

// Rect transform in canvas units, origin of a node's space at its pivot, y up.
struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{0, 0};
    Vec2 localScale{1, 1};
    float localRotation = 0;  // degrees, counter-clockwise
};

class Node final : public Object {
public:
    explicit Node(std::string name = "Node");
    ~Node() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    // Hierarchy. A node owns its children.
    Node* Parent() const { return parent_; }
    size_t ChildCount() const { return children_.size(); }
    Node* Child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    const std::vector<std::unique_ptr<Node>>& Children() const { return children_; }
    Node* CreateChild(std::string name);
    Node* AddChild(std::unique_ptr<Node> child, bool worldPositionStays = false);
    // Moves this node under another parent (ownership moves with it).
    void SetParent(Node* newParent, bool worldPositionStays = false);
    // Detaches from the parent and hands ownership to the caller.
    std::unique_ptr<Node> Detach();
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // Relative path "A/B/C" below this node; nullptr when absent. Inactive nodes are found too.
    Node* Find(std::string_view path) const;
    // Names joined by "/" from the scene root (the root's own name excluded).
    std::string Path() const;
    Node* Root();
    bool IsChildOf(const Node* ancestor) const;
    // Engine use: the parent chain of this subtree changed (or a body joined it); its colliders in
    // the simulation look for their Rigidbody2D again.
    void ParentChainChanged();

    // Active state.
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool on);
    bool InWorld() const { return inWorld_; }
    bool Destroying() const { return destroying_; }
    bool DestroyQueued() const { return destroyQueued_; }

    // Physics layer 0..31.
    int Layer() const { return layer_; }
    void SetLayer(int layer);

    // Rect transform.
    // The writable rect marks the node's transform as changed; write its fields before the next
    // transform query (a held reference written later is not seen).
    RectTransform& Rect() {
        MarkTransformChanged();
        return rect_;
    }
    const RectTransform& Rect() const { return rect_; }
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 p) {
        rect_.pivot = p;
        MarkTransformChanged();
    }
    void SetSize(Vec2 s);  // sets sizeDelta so the computed size becomes s
    Vec2 Size() const;      // computed from the parent's size, anchors and sizeDelta
    void SetSizeDelta(Vec2 s) {
        rect_.sizeDelta = s;
        MarkTransformChanged();
    }
    Vec2 AnchoredPosition() const { return rect_.anchoredPosition; }
    void SetAnchoredPosition(Vec2 p) {
        rect_.anchoredPosition = p;
        MarkTransformChanged();
    }
    // Position of the pivot in the parent's space.
    Vec2 LocalPosition() const;
    void SetLocalPosition(Vec2 p);
    float LocalZ() const { return localZ_; }
    void SetLocalZ(float z) { localZ_ = z; }
    Vec2 LocalScale() const { return rect_.localScale; }
    void SetLocalScale(Vec2 s) {
        rect_.localScale = s;
        MarkTransformChanged();
    }
    void SetLocalScale(float s) { SetLocalScale(Vec2{s, s}); }
    float LocalRotation() const { return rect_.localRotation; }
    void SetLocalRotation(float deg) {
        rect_.localRotation = deg;
        MarkTransformChanged();
    }
    // Canvas ("world") space. Computed once per change of this node or an ancestor and kept.
    const Affine& LocalToWorld() const {
        if (transformDirty_) RefreshTransform();
        return world_;
    }
    Affine WorldToLocal() const { return LocalToWorld().Inverse(); }
    // Changes whenever the world transform or size of this node may have changed (a new value
    // after every change of the node or an ancestor); equal values mean nothing moved.
    uint64_t TransformVersion() const {
        if (transformDirty_) RefreshTransform();
        return transformVersion_;
    }
    Vec2 WorldPosition() const;
    void SetWorldPosition(Vec2 p);
    float WorldRotation() const;
    void SetWorldRotation(float deg);
    Vec2 LossyScale() const;
    // The node's rect in its own space (pivot at origin).
    engine::Rect LocalRect() const;
    // Axis-aligned bounding box of the node's rect in canvas space.
    engine::Rect WorldRect() const;
    Vec2 TransformPoint(Vec2 local) const { return LocalToWorld().Apply(local); }
    Vec2 InverseTransformPoint(Vec2 world) const { return WorldToLocal().Apply(world); }

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AddComponent(std::unique_ptr<Component>(std::move(c)));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (auto* t = n->GetComponent<T>()) return t;
        return nullptr;
    }

    // Deferred to the end of the frame; the node and its components stay usable until then.
    static void Destroy(Node* node);
    static void Destroy(Component* component);

private:
    friend class Engine;
    friend class Component;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
        for (auto& ch : children_) ch->CollectInChildren<T>(out, includeInactive);
    }
    // Applies the life cycle after the node's effective state (in world and active) may have changed.
    void RefreshActive(bool wasActive);
    void Activate();
    void Deactivate();
    void SetInWorld(bool inWorld);
    Vec2 ParentSize() const;
    Vec2 ParentPivotOffset() const;
    // Flags this node and its subtree for recomputing. A flagged node's subtree is always flagged
    // (a node is only recomputed after its parent), so a flagged node stops the walk.
    void MarkTransformChanged() {
        if (!transformDirty_) MarkSubtreeChanged();
    }
    void MarkSubtreeChanged();
    void RefreshTransform() const;
    const Affine& WorldInverse() const;

    std::string name_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    RectTransform rect_;
    // Cached from the rect and the parent's cache while transformDirty_ is false.
    mutable Affine world_;
    mutable Affine worldInverse_;
    mutable Vec2 size_;
    mutable Vec2 pivotOffset_;
    mutable float worldRotation_ = 0;
    mutable uint64_t transformVersion_ = 0;
    mutable bool transformDirty_ = true;
    mutable bool inverseValid_ = false;
    float localZ_ = 0;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool inWorld_ = false;   // under one of the engine's roots
    bool isRoot_ = false;
    bool live_ = false;      // life cycle says active (in world and active in hierarchy)
    bool destroying_ = false;
    bool destroyQueued_ = false;
};

template <class T>
T* Component::GetComponent() const {
    return node_ ? node_->GetComponent<T>() : nullptr;
}

}  // namespace engine
