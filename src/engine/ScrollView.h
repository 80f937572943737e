#pragma once
// Scroll view: dragging moves the content node inside the viewport; after a release it glides on
// with inertia, and an elastic view springs back when pulled past its ends.
//
// Positions are in the viewport's space. The normalized position is 0..1 per axis, 0 = bottom/left:
// (0, 1) shows the top-left corner of the content.
//
// Template keys: "content", "viewport" (node paths; viewport default: the scroll view's own node),
// "horizontal", "vertical", "movementType": "unrestricted" | "elastic" | "clamped", "elasticity",
// "inertia", "decelerationRate", "takesPointerDrags"; onValueChanged is for code.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/EventSystem.h"
#include "engine/Registry.h"

namespace engine {

class ScrollView : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<Node> content;
    Ref<Node> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;         // spring-back time of an elastic view, seconds
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity is multiplied by rate^dt (0 stops at once)
    Event<Vec2> onValueChanged;      // normalized position, whenever the content moved
    // False when a controller on the same node takes the drag events and passes them on through
    // BeginDrag / Drag / EndDrag itself.
    bool takesPointerDrags = true;

    Vec2 Velocity() const { return velocity_; }
    void SetVelocity(Vec2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool IsDragging() const { return dragging_; }

    Vec2 NormalizedPosition() const { return {HorizontalNormalizedPosition(), VerticalNormalizedPosition()}; }
    void SetNormalizedPosition(Vec2 p);
    float HorizontalNormalizedPosition() const;
    float VerticalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedAxis(0, v); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedAxis(1, v); }

    // Content's anchored position (what the drag and the inertia change).
    Vec2 ContentPosition() const;
    void SetContentPosition(Vec2 p);

    // Bounds in the viewport's space (content bounds grown to the view where the content is smaller).
    Rect ViewBounds() const;
    Rect ContentBounds() const;

    // Drag input as a controller passes it on.
    void BeginDrag(const PointerEventData& e);
    void Drag(const PointerEventData& e);
    void EndDrag(const PointerEventData& e);

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override {
        if (takesPointerDrags) BeginDrag(e);
    }
    void OnDrag(PointerEventData& e) override {
        if (takesPointerDrags) Drag(e);
    }
    void OnEndDrag(PointerEventData& e) override {
        if (takesPointerDrags) EndDrag(e);
    }

    void LateUpdate() override;
    void OnDisable() override;

    // Advances inertia, spring-back and clamping by dt seconds (LateUpdate does it with the unscaled
    // frame time).
    void Step(float dt);

    template <class C>
    static void Describe(ComponentType<C>& t) {
        t.Field("content", &ScrollView::content);
        t.Field("viewport", &ScrollView::viewport);
        t.Field("horizontal", &ScrollView::horizontal);
        t.Field("vertical", &ScrollView::vertical);
        t.Field("elasticity", &ScrollView::elasticity);
        t.Field("inertia", &ScrollView::inertia);
        t.Field("decelerationRate", &ScrollView::decelerationRate);
        t.Field("takesPointerDrags", &ScrollView::takesPointerDrags);
        t.Custom("movementType", [](C& s, const Json& v, BindContext& ctx) {
            if (v == "unrestricted") return s.movementType = MovementType::Unrestricted, true;
            if (v == "elastic") return s.movementType = MovementType::Elastic, true;
            if (v == "clamped") return s.movementType = MovementType::Clamped, true;
            return ctx.Error("expected \"unrestricted\", \"elastic\" or \"clamped\""), false;
        });
        t.Handler("StopMovement", &ScrollView::StopMovement);
    }

private:
    Node* View() const;
    Vec2 ViewLocal(Vec2 canvasPoint) const;
    // How far the content must move (view space) to be back in bounds after moving by `delta`.
    Vec2 CalculateOffset(Vec2 delta) const;
    void SetNormalizedAxis(int axis, float value);
    void NotifyIfMoved();

    Vec2 velocity_;
    bool dragging_ = false;
    int dragPointer_ = 0;
    Vec2 pointerStartLocal_;
    Vec2 contentStartPosition_;
    Vec2 lastStepPosition_;
    // Last state reported through onValueChanged.
    bool havePrev_ = false;
    Vec2 prevPosition_;
    Rect prevView_, prevContent_;
    Ref<Node> prevContentNode_;
};

// A vertical scrolling grid for long lists: it asks for the item of a slot only while that slot is in
// view (plus one row either side), and hands items that leave the view back to a pool by template
// name, so a thousand slots cost a screenful of objects.
//
// The provider returns the item for a slot, normally taken with NewListItem(templateName) and filled
// in; returning null ends the grid at that slot. Items are placed in cells of `itemSize` with
// `padding` between them (and around them at the top and bottom), centred across the content, which
// is resized to hold every row. Needs a ScrollView (its own node's by default) whose content has its
// pivot at the top.
class RecyclingGridList : public Component {
public:
    using ItemProvider = std::function<Node*(RecyclingGridList& list, int index)>;

    Ref<ScrollView> scrollView;
    // Makes a new item for a template name; default: instantiates "Prefabs/<name>" under `parent`.
    std::function<Node*(const std::string& name, Node* parent)> itemFactory;

    void InitGridView(int itemCount, int columns, Vec2 padding, Vec2 itemSize, ItemProvider provider);
    int ItemCount() const { return itemCount_; }
    int Columns() const { return columns_; }
    // Changes the slot count; shown items are asked for again.
    void SetListItemCount(int count);

    // An idle item of that template (activated), or a new one.
    Node* NewListItem(const std::string& templateName);
    // Asks the provider again for every shown slot.
    void RefreshAllShownItem();
    // The item shown for a slot, or null when the slot is not in view.
    Node* GetShownItemByItemIndex(int index) const;
    // Scrolls so that the row of `index` is at the top of the view (clamped to the content).
    void MovePanelToItemIndex(int index);
    // Slots shown now, in order.
    std::vector<int> ShownIndices() const;
    // Items made so far (shown and idle).
    int CreatedItemCount() const { return created_; }

    void LateUpdate() override { UpdateShown(false); }

    template <class C>
    static void Describe(ComponentType<C>& t) {
        t.Field("scrollView", &RecyclingGridList::scrollView);
    }

private:
    ScrollView* Scroll() const;
    void Layout();
    void UpdateShown(bool refresh);
    void Recycle(Node* item);
    Vec2 CellTopLeft(int index) const;

    ItemProvider provider_;
    int itemCount_ = 0, columns_ = 1;
    Vec2 padding_, itemSize_{100, 100};
    std::map<int, Ref<Node>> shown_;
    std::map<std::string, std::vector<Ref<Node>>> pool_;
    struct Origin {
        Ref<Node> node;  // the key's node while it lives (an address can be reused)
        std::string templateName;
    };
    std::map<const Node*, Origin> templateOf_;
    int created_ = 0;
    bool updating_ = false;
};

}  // namespace engine
