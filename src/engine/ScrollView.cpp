/*
 * Scrolls a content node inside a view by dragging, gliding and springing back, and fills long
 * grids with reused item nodes. Scroll positions and bounds are in the view node's local space,
 * with y growing upwards. A drag places the content relative to its start points while Step
 * measures the speed; after the release Step uses that speed to glide, then reports changes
 * through onValueChanged. The grid sizes the content for all rows, derives the rows near the view
 * from the two bounds, asks the provider for those items and pools the rest.
 */
#include "engine/ScrollView.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Template.h"

namespace engine {
namespace {

float& Axis(Vec2& v, int a) { return a == 0 ? v.x : v.y; }

// How far an elastic view follows the finger past its end: less and less the further it is pulled.
float RubberDelta(float overStretching, float viewSize) {
    // The result grows with the pull but stays below viewSize. For a view of 200 and a pull of
    // 100: 100 * 0.55 / 200 + 1 = 1.275, and (1 - 1 / 1.275) * 200 is about 43. The sign follows
    // the pull.
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.f : 1.f);
}

// Critically damped spring towards target (the classic game-engine smooth damp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // Keeps omega finite when the smoothing time is zero. dt must be above zero, because the
    // overshoot case divides by it; Step ensures that.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float exp = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // True when the step has reached past the target. The value then lands exactly on it with zero
    // speed, so the spring does not swing back and forth.
    if ((originalTo - current > 0) == (output > originalTo)) {
        output = originalTo;
        velocity = (output - originalTo) / dt;
    }
    return output;
}

bool SameRect(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

}  // namespace

// Without a viewport the scroll view's own node serves as the view.
Node* ScrollView::View() const {
    if (Node* v = viewport.get()) return v;
    return node();
}

Vec2 ScrollView::ViewLocal(Vec2 canvasPoint) const { return View()->InverseTransformPoint(canvasPoint); }

Rect ScrollView::ViewBounds() const {
    Node* v = View();
    return v ? v->LocalRect() : Rect{};
}

// Maps the content's four corners into view space and takes the box around them, so scaled or
// rotated content is covered too. Returns an empty rectangle when either node is absent.
Rect ScrollView::ContentBounds() const {
    Node* c = content.get();
    Node* v = View();
    if (!c || !v) return {};
    Rect r = c->LocalRect();
    Affine m = v->WorldToLocal() * c->LocalToWorld();
    Vec2 pts[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x, r.y + r.h}),
                   m.Apply({r.x + r.w, r.y + r.h})};
    Vec2 lo = pts[0], hi = pts[0];
    for (auto& p : pts) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    Vec2 size = hi - lo, center = (lo + hi) * 0.5f;
    // Content smaller than the view counts as view-sized, placed by its pivot.
    Rect vb = ViewBounds();
    Vec2 pivot = c->Rect().pivot;
    float excessX = vb.w - size.x, excessY = vb.h - size.y;
    // Widens around the pivot: content from 0 to 60 in a view of 100 with pivot.x 0 has its centre
    // moved from 30 to 50, giving 0 to 100. The pivot's side stays in place, and the box is never
    // smaller than the view.
    if (excessX > 0) {
        center.x -= excessX * (pivot.x - 0.5f);
        size.x = vb.w;
    }
    if (excessY > 0) {
        center.y -= excessY * (pivot.y - 0.5f);
        size.y = vb.h;
    }
    return {center.x - size.x * 0.5f, center.y - size.y * 0.5f, size.x, size.y};
}

Vec2 ScrollView::ContentPosition() const {
    Node* c = content.get();
    Node* v = View();
    if (!c || !v) return {};
    return v->InverseTransformPoint(c->WorldPosition());
}

// A switched-off axis keeps its current value, so callers may pass a full position. An unchanged
// position is not written to the node.
void ScrollView::SetContentPosition(Vec2 p) {
    Node* c = content.get();
    Node* v = View();
    if (!c || !v) return;
    Vec2 cur = ContentPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p == cur) return;
    c->SetWorldPosition(v->TransformPoint(p));
}

// Returns the shift that would bring the content back over the view after it has moved by delta;
// zero means no gap. With the view starting at 0 and the content's left edge at 10, offset.x is
// -10. Since ContentBounds is at least view-sized, a gap can open on only one side of an axis.
Vec2 ScrollView::CalculateOffset(Vec2 delta) const {
    Vec2 offset;
    if (movementType == MovementType::Unrestricted || !content) return offset;
    Rect cb = ContentBounds(), vb = ViewBounds();
    Vec2 lo = cb.Min() + delta, hi = cb.Max() + delta;
    if (horizontal) {
        if (lo.x > vb.x)
            offset.x = vb.x - lo.x;
        else if (hi.x < vb.x + vb.w)
            offset.x = vb.x + vb.w - hi.x;
    }
    if (vertical) {
        if (hi.y < vb.y + vb.h)
            offset.y = vb.y + vb.h - hi.y;
        else if (lo.y > vb.y)
            offset.y = vb.y - lo.y;
    }
    return offset;
}

// 0 shows the left end and 1 the right. Content 300 wide starting at -50 behind a view of 100 at 0
// gives 50 / 200 = 0.25. With nothing to scroll the division is avoided and the answer is 0 or 1.
float ScrollView::HorizontalNormalizedPosition() const {
    Rect cb = ContentBounds(), vb = ViewBounds();
    if (cb.w <= vb.w || Approximately(cb.w, vb.w)) return vb.x > cb.x ? 1.f : 0.f;
    return (vb.x - cb.x) / (cb.w - vb.w);
}

// Since y grows upwards, 0 is the bottom end and 1 the top.
float ScrollView::VerticalNormalizedPosition() const {
    Rect cb = ContentBounds(), vb = ViewBounds();
    if (cb.h <= vb.h || Approximately(cb.h, vb.h)) return vb.y > cb.y ? 1.f : 0.f;
    return (vb.y - cb.y) / (cb.h - vb.h);
}

void ScrollView::SetNormalizedPosition(Vec2 p) {
    SetNormalizedAxis(0, p.x);
    SetNormalizedAxis(1, p.y);
}

void ScrollView::SetNormalizedAxis(int axis, float value) {
    Node* c = content.get();
    Node* v = View();
    if (!c || !v) return;
    Rect cb = ContentBounds(), vb = ViewBounds();
    float hidden = axis == 0 ? cb.w - vb.w : cb.h - vb.h;
    // Works out where the content's lower edge must lie, then moves the position by the
    // difference. For a view at 0, 200 hidden and value 0.25 the edge goes to -50.
    float contentMin = (axis == 0 ? vb.x : vb.y) - value * hidden;
    Vec2 pos = ContentPosition();
    float target = Axis(pos, axis) + contentMin - (axis == 0 ? cb.x : cb.y);
    if (std::fabs(Axis(pos, axis) - target) <= 0.01f) return;
    Axis(pos, axis) = target;
    // Placed directly, whatever the axis flags say (controllers switch them around).
    c->SetWorldPosition(v->TransformPoint(pos));
    Axis(velocity_, axis) = 0;
}

// Stops a glide before any drag begins, so touching moving content holds it.
void ScrollView::OnInitializePotentialDrag(PointerEventData&) { velocity_ = {}; }

void ScrollView::BeginDrag(const PointerEventData& e) {
    // The first pointer owns the drag; a second one is ignored until it ends.
    if (!IsActiveAndEnabled() || !content || dragging_) return;
    dragging_ = true;
    dragPointer_ = e.pointerId;
    // From where the finger went down, so the content stays under it (no jump by the drag threshold).
    pointerStartLocal_ = ViewLocal(e.pressPosition);
    contentStartPosition_ = ContentPosition();
}

void ScrollView::Drag(const PointerEventData& e) {
    if (!dragging_ || e.pointerId != dragPointer_ || !IsActiveAndEnabled() || !content) return;
    // Measures from the start of the drag and not from the last event, so rounding does not add up
    // and the content returns exactly when the finger does.
    Vec2 pointerDelta = ViewLocal(e.position) - pointerStartLocal_;
    Vec2 pos = contentStartPosition_ + pointerDelta;
    Vec2 offset = CalculateOffset(pos - ContentPosition());
    // Puts the content at the edge, which is the final place for a clamped view. An elastic view
    // then gives back part of the overshoot through RubberDelta. Unrestricted movement has a zero
    // offset here.
    pos += offset;
    if (movementType == MovementType::Elastic) {
        Rect vb = ViewBounds();
        if (offset.x != 0) pos.x -= RubberDelta(offset.x, vb.w);
        if (offset.y != 0) pos.y -= RubberDelta(offset.y, vb.h);
    }
    SetContentPosition(pos);
}

void ScrollView::EndDrag(const PointerEventData& e) {
    if (e.pointerId != dragPointer_) return;
    // The velocity is left alone, because Step uses it for the glide.
    dragging_ = false;
}

void ScrollView::OnDisable() {
    dragging_ = false;
    velocity_ = {};
}

void ScrollView::LateUpdate() {
    if (auto* eng = Engine::Current()) Step(float(eng->UnscaledDeltaTime()));
}

// Advances the spring or glide by dt seconds, or measures the drag speed while a finger is down.
// The order matters: move, clamp, measure, remember the position, notify.
void ScrollView::Step(float dt) {
    if (!content || dt <= 0) {
        NotifyIfMoved();
        return;
    }
    Vec2 offset = CalculateOffset({});
    Vec2 before = ContentPosition();
    if (!dragging_ && (offset != Vec2{} || velocity_ != Vec2{})) {
        Vec2 pos = before;
        for (int a = 0; a < 2; ++a) {
            bool enabled = a == 0 ? horizontal : vertical;
            float& v = Axis(velocity_, a);
            if (!enabled) {
                v = 0;
                continue;
            }
            // Past an end the spring replaces the glide. It takes the current velocity as its
            // start, so a fast glide runs a little over the edge before it returns.
            if (movementType == MovementType::Elastic && Axis(offset, a) != 0) {
                float p = Axis(pos, a);
                Axis(pos, a) = SmoothDamp(p, p + Axis(offset, a), v, elasticity, dt);
                if (std::fabs(v) < 1) v = 0;
            } else if (inertia) {
                // The power makes the slowdown independent of the frame rate: decelerationRate is
                // the share of speed left after one second. A rate of 0.25 over half a second
                // leaves half. Below one unit per second the motion ends, since the power alone
                // never reaches zero.
                v *= std::pow(std::max(decelerationRate, 0.f), dt);
                if (std::fabs(v) < 1) v = 0;
                Axis(pos, a) += v * dt;
            } else {
                v = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            // Also brings content back at once when a size change has left a gap, because a
            // nonzero offset is enough to enter this block.
            Vec2 off = CalculateOffset(pos - before);
            pos += off;
            // Stopped by the edge: nothing left to glide.
            if (off.x != 0) velocity_.x = 0;
            if (off.y != 0) velocity_.y = 0;
        }
        SetContentPosition(pos);
    }
    if (dragging_ && inertia) {
        // Follow the finger's speed, smoothed over a few frames.
        Vec2 now = ContentPosition();
        Vec2 fresh = (now - lastStepPosition_) / dt;
        // Moves part of the way to the newest speed: 20% for dt 0.02, and all of it from 0.1
        // seconds on. One uneven frame before the release therefore has less effect on the glide.
        velocity_ = Vec2::Lerp(velocity_, fresh, std::min(1.f, dt * 10));
    }
    lastStepPosition_ = ContentPosition();
    NotifyIfMoved();
}

void ScrollView::NotifyIfMoved() {
    Node* c = content.get();
    Vec2 pos = ContentPosition();
    Rect vb = ViewBounds(), cb = ContentBounds();
    // A resized view or content counts as a change too, because it alters the normalized position
    // without moving anything.
    bool changed = !havePrev_ || prevContentNode_.get() != c || pos != prevPosition_ || !SameRect(vb, prevView_) ||
                   !SameRect(cb, prevContent_);
    if (!changed) return;
    bool first = !havePrev_;
    // The new state is stored before the event is sent, so a handler that moves the content again
    // is noticed by the next check. The first call only records and sends nothing.
    havePrev_ = true;
    prevContentNode_ = c;
    prevPosition_ = pos;
    prevView_ = vb;
    prevContent_ = cb;
    if (!first && c) onValueChanged.Invoke(NormalizedPosition());
}

// ---------------------------------------------------------------- RecyclingGridList

ScrollView* RecyclingGridList::Scroll() const {
    if (ScrollView* s = scrollView.get()) return s;
    return GetComponent<ScrollView>();
}

void RecyclingGridList::InitGridView(int itemCount, int columns, Vec2 padding, Vec2 itemSize, ItemProvider provider) {
    provider_ = std::move(provider);
    itemCount_ = std::max(0, itemCount);
    // At least one column is needed, because row and column numbers are found by dividing by it.
    columns_ = std::max(1, columns);
    padding_ = padding;
    itemSize_ = itemSize;
    Layout();
    UpdateShown(true);
}

void RecyclingGridList::SetListItemCount(int count) {
    itemCount_ = std::max(0, count);
    Layout();
    UpdateShown(true);
}

void RecyclingGridList::Layout() {
    ScrollView* s = Scroll();
    Node* content = s ? s->content.get() : nullptr;
    if (!content) return;
    // Rounds up: 7 items in 3 columns give 9 / 3 = 3 rows. With itemSize_.y 50 and padding_.y 10
    // the height is 10 + 3 * 60 = 190, so there is padding above the first row and below the last.
    int rows = (itemCount_ + columns_ - 1) / columns_;
    float height = rows > 0 ? padding_.y + float(rows) * (itemSize_.y + padding_.y) : 0.f;
    content->SetSize({content->Size().x, height});
}

// Measures from the content's top left corner with y growing downwards. The columns are centred:
// three of 50 with gaps of 10 take 170, so in a content 200 wide x0 is 15. The caller must have
// checked that the scroll view and its content exist.
Vec2 RecyclingGridList::CellTopLeft(int index) const {
    Node* content = Scroll()->content.get();
    int r = index / columns_, c = index % columns_;
    float total = float(columns_) * itemSize_.x + float(columns_ - 1) * padding_.x;
    float x0 = (content->Size().x - total) * 0.5f;
    return {x0 + float(c) * (itemSize_.x + padding_.x), padding_.y + float(r) * (itemSize_.y + padding_.y)};
}

Node* RecyclingGridList::NewListItem(const std::string& templateName) {
    ScrollView* s = Scroll();
    Node* content = s ? s->content.get() : nullptr;
    if (!content) return nullptr;
    auto& idle = pool_[templateName];
    // Pooled nodes may have been destroyed since, so dead or dying ones are dropped until a usable
    // one turns up. A reused item still has its former contents, and the provider must set
    // whatever it shows.
    while (!idle.empty()) {
        Ref<Node> r = idle.back();
        idle.pop_back();
        if (Node* n = r.get(); n && !n->DestroyQueued()) {
            n->SetActive(true);
            return n;
        }
    }
    Node* n = itemFactory ? itemFactory(templateName, content) : Templates::Instantiate("Prefabs/" + templateName, content);
    if (!n) return nullptr;  // the loader has said why
    if (n->Parent() != content) n->SetParent(content);
    // Remembers which pool the item belongs to. The entry remains while the item is pooled, so it
    // can be recycled again.
    templateOf_[n] = Origin{n, templateName};
    ++created_;
    return n;
}

void RecyclingGridList::Recycle(Node* item) {
    if (!item) return;
    auto it = templateOf_.find(item);
    // The map key is a bare address, which a new node can receive after the old one is gone. The
    // stored Ref must still lead to this item, or the entry belongs to a dead node.
    if (it == templateOf_.end() || it->second.node.get() != item) {
        // Not one of ours: nothing to pool it under.
        if (it != templateOf_.end()) templateOf_.erase(it);
        Node::Destroy(item);
        return;
    }
    item->SetActive(false);
    pool_[it->second.templateName].emplace_back(item);
}

// Brings shown_ in line with the rows near the view. With refresh all items are returned first, so
// the provider fills each one again; otherwise only items entering the range are requested.
void RecyclingGridList::UpdateShown(bool refresh) {
    ScrollView* s = Scroll();
    Node* content = s ? s->content.get() : nullptr;
    // A provider may call back into the list while the loops below run. The flag makes such a
    // nested call return here before it can change shown_ under them.
    if (updating_ || !provider_ || !content) return;
    updating_ = true;
    if (refresh) {
        for (auto& [i, r] : shown_) Recycle(r.get());
        shown_.clear();
    }
    Rect vb = s->ViewBounds(), cb = s->ContentBounds();
    float scrolled = (cb.y + cb.h) - (vb.y + vb.h);  // how far the content's top is above the view's
    float step = itemSize_.y + padding_.y;
    int rows = (itemCount_ + columns_ - 1) / columns_;
    int firstRow = 0, lastRow = -1;
    if (rows > 0 && step > 0) {
        // One spare row is kept on each side. With padding 10, step 60, a view of 200 and scrolled
        // 130: floor(120 / 60) - 1 = 1 and floor(320 / 60) + 1 = 6. An empty list keeps lastRow at
        // -1, so last is -1 and everything shown is recycled.
        firstRow = std::clamp(int(std::floor((scrolled - padding_.y) / step)) - 1, 0, rows - 1);
        lastRow = std::clamp(int(std::floor((scrolled + vb.h - padding_.y) / step)) + 1, 0, rows - 1);
    }
    int first = firstRow * columns_;
    int last = std::min(itemCount_ - 1, (lastRow + 1) * columns_ - 1);
    // Recycling comes before the requests below, so the items just freed can be handed out again.
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (!it->second || it->first < first || it->first > last) {
            Recycle(it->second.get());
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i <= last && i < itemCount_; ++i) {
        if (shown_.count(i)) continue;
        Node* item = provider_(*this, i);
        if (!item) {
            // The provider has no item here: the grid ends at this slot.
            itemCount_ = i;
            Layout();
            // Items already shown at or behind the new end must go as well, since the content has
            // become shorter.
            for (auto it = shown_.lower_bound(i); it != shown_.end();) {
                Recycle(it->second.get());
                it = shown_.erase(it);
            }
            break;
        }
        if (item->Parent() != content) item->SetParent(content);
        if (!item->ActiveSelf()) item->SetActive(true);
        Vec2 tl = CellTopLeft(i);
        // The size is read before the anchors change, because it may depend on them. With both
        // anchors at the top left point, the size delta is the size itself.
        Vec2 size = item->Size(), pivot = item->Rect().pivot;
        item->SetAnchors({0, 1}, {0, 1});
        item->SetSizeDelta(size);
        // Puts the item's centre on the cell's centre whatever its pivot is; with pivot 0.5 the
        // correction is zero. The y part is negative because the cell is measured downwards and
        // the node upwards.
        item->SetAnchoredPosition({tl.x + itemSize_.x * 0.5f + (pivot.x - 0.5f) * size.x,
                                   -(tl.y + itemSize_.y * 0.5f) + (pivot.y - 0.5f) * size.y});
        shown_[i] = item;
    }
    updating_ = false;
}

void RecyclingGridList::RefreshAllShownItem() { UpdateShown(true); }

Node* RecyclingGridList::GetShownItemByItemIndex(int index) const {
    auto it = shown_.find(index);
    return it == shown_.end() ? nullptr : it->second.get();
}

std::vector<int> RecyclingGridList::ShownIndices() const {
    std::vector<int> out;
    for (auto& [i, r] : shown_)
        if (r) out.push_back(i);
    return out;
}

void RecyclingGridList::MovePanelToItemIndex(int index) {
    ScrollView* s = Scroll();
    Node* content = s ? s->content.get() : nullptr;
    if (!content || itemCount_ <= 0) return;
    index = std::clamp(index, 0, itemCount_ - 1);
    Rect vb = s->ViewBounds(), cb = s->ContentBounds();
    float scrolled = (cb.y + cb.h) - (vb.y + vb.h);
    // Index 7 in 3 columns is row 2, so with a step of 60 the target is 120, which leaves the
    // padding visible above the row. The clamp keeps the last rows from pulling the content past
    // its end.
    float target = float(index / columns_) * (itemSize_.y + padding_.y);
    target = std::clamp(target, 0.f, std::max(0.f, cb.h - vb.h));
    // Stopped first, or a running glide would carry the content away from the chosen row. The
    // content moves up by the difference, and the rows now in view are filled at once.
    s->StopMovement();
    s->SetContentPosition(s->ContentPosition() + Vec2{0, target - scrolled});
    UpdateShown(false);
}

PELLORIA_COMPONENT(ScrollView);
PELLORIA_COMPONENT(RecyclingGridList);

}  // namespace engine
