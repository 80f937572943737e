/*
 * Runs a paged list on a single ScrollView by swapping its content: the current page for vertical
 * movement, the area around the pages for horizontal movement. EnsureCreated binds and measures
 * everything on first use; SetMaxPageNum then copies pages, titles and toggles, and SetPageNum
 * changes how many show. The two Locate methods switch the axis and either jump or start a move,
 * sharing one task so that a new move replaces the old. Vertical movement ends in telling each
 * UIItem on the page whether it is in view. A drag picks its axis from its first movement.
 */
#include "menus/UIScrollRectVerticalController.h"

#include <algorithm>
#include <cmath>

#include "engine/Layout.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "menus/UIItem.h"

using engine::Node;
using engine::Ref;
using engine::Vec2;

namespace {
// Edges of a node's rect in its own space (pivot at the origin).
float TopOf(const Node* n) {
    // y grows upwards, so the top edge is y + h: a centred rect 100 high has y = -50 and its top
    // at 50.
    engine::Rect r = n->LocalRect();
    return r.y + r.h;
}
float LeftOf(const Node* n) { return n->LocalRect().x; }
}  // namespace

// ---------------------------------------------------------------- geometry

float UIScrollRectVerticalController::PageY(const Node* page) {
    // How far the page's top edge lies above its parent's: 0 is unscrolled, positive is scrolled
    // down the list. A centred page 1000 high in a centred parent 600 high has offset 0 at local y
    // -200, since -200 + 500 - 300 = 0.
    if (!page || !page->Parent()) return 0;
    return page->LocalPosition().y + TopOf(page) - TopOf(page->Parent());
}

// Inverse of PageY, leaving x alone; in the example there, offset 150 gives local y 150 - 500 +
// 300 = -50.
void UIScrollRectVerticalController::SetPageY(Node* page, float y) {
    if (!page || !page->Parent()) return;
    Vec2 p = page->LocalPosition();
    page->SetLocalPosition({p.x, y - TopOf(page) + TopOf(page->Parent())});
}

// Left edge of the area relative to its parent's left edge; it goes negative as later pages come
// into view.
float UIScrollRectVerticalController::AreaX() const {
    Node* area = horizontalScrollArea.get();
    if (!area || !area->Parent()) return 0;
    return area->LocalPosition().x + LeftOf(area) - LeftOf(area->Parent());
}

void UIScrollRectVerticalController::SetAreaX(float x) {
    Node* area = horizontalScrollArea.get();
    if (!area || !area->Parent()) return;
    Vec2 p = area->LocalPosition();
    area->SetLocalPosition({x - LeftOf(area) + LeftOf(area->Parent()), p.y});
}

// Null when there is no page at the current index, as with a layout that has no page sample, so
// callers must test it.
Node* UIScrollRectVerticalController::CurrentPage() {
    EnsureCreated();
    if (currentPageIndex < 0 || currentPageIndex >= int(mPages.size())) return nullptr;
    return mPages[currentPageIndex].get();
}

const std::vector<Ref<Node>>& UIScrollRectVerticalController::GetPages() {
    EnsureCreated();
    return mPages;
}

// Runs the enabled layout groups at once, because callers read item positions and the page size
// straight afterwards.
void UIScrollRectVerticalController::RebuildPage(Node* page) {
    if (!page) return;
    for (auto* group : page->GetComponents<engine::LayoutGroup>())
        if (group->Enabled()) group->Rebuild();
}

// ---------------------------------------------------------------- creation

void UIScrollRectVerticalController::Awake() { EnsureCreated(); }

void UIScrollRectVerticalController::EnsureCreated() {
    if (mCreated) return;
    // Set before the work, so a nested call returns at once. The body runs a single time, whether
    // Awake or another method comes first, and sizes measured below are not refreshed later.
    mCreated = true;
    if (!mScrollRect) mScrollRect = GetComponent<engine::ScrollView>();
    engine::ScrollView* scroll = mScrollRect.get();
    if (scroll) scroll->takesPointerDrags = false;  // the drags come through this controller
    if (!viewPort && scroll) viewPort = scroll->viewport.get() ? scroll->viewport.get() : scroll->node();
    if (Node* v = viewPort.get()) {
        viewPortX = v->Size().x;
        viewPortY = v->Size().y;
    }
    // The sample itself serves as page 0, so copies are needed only from index 1 on; titles and
    // toggles work the same way.
    if (Node* p = pageSample.get()) {
        pageSampleX = p->Size().x;
        pageSampleY = p->Size().y;
        mPages.emplace_back(p);
    }
    if (titleSample) mTitles.push_back(titleSample);
    if (toggleSample) mToggles.push_back(toggleSample);
    // Covers movement made by the scroll view itself; moves made by this class refresh the items
    // directly.
    if (verticalScroll && scroll) {
        Ref<UIScrollRectVerticalController> self = this;
        scroll->onValueChanged.AddListener([self](Vec2) {
            if (self) self->SetVerticalItemsVisible();
        });
    }
}

// The copy comes from the template path, while the sample only supplies the parent and the rect.
// Callers must leave their loops on null, since their lists would never reach the wanted length.
Node* UIScrollRectVerticalController::MakeCopy(const std::string& templatePath, Node* sample) {
    if (!sample || !sample->Parent()) return nullptr;
    if (templatePath.empty()) {
        engine::LogWarning("paged list " + node()->Path() + ": no template to copy " + sample->Name() + " from");
        return nullptr;
    }
    Node* n = engine::Instantiate(templatePath, sample->Parent());
    if (!n) return nullptr;  // the loader has said why
    n->Rect() = sample->Rect();
    return n;
}

// Lines pages up by their place in mPages and keeps each one's vertical offset. With a sample
// width of 720, page 2 gets its left edge at 1440.
void UIScrollRectVerticalController::PlacePages() {
    for (size_t k = 0; k < mPages.size(); ++k) {
        Node* page = mPages[k].get();
        if (!page) continue;
        float y = PageY(page);
        Vec2 p = page->LocalPosition();
        // x: the page's left edge at pageSampleX * k from the area's left edge.
        float x = pageSampleX * float(k) - LeftOf(page) + (page->Parent() ? LeftOf(page->Parent()) : 0.f);
        page->SetLocalPosition({x, p.y});
        SetPageY(page, y);
    }
}

// ---------------------------------------------------------------- pages, titles, toggles

void UIScrollRectVerticalController::SetMaxPageNum(int num) {
    EnsureCreated();
    // Zero or a negative count still leaves one page.
    num = std::max(1, num);
    pageNum = num;
    Node* sample = pageSample.get();
    // The list only grows; pages beyond a smaller count are hidden below and used again when the
    // count rises.
    while (sample && int(mPages.size()) < num) {
        Node* copy = MakeCopy(pageTemplate, sample);
        if (!copy) break;
        copy->SetName(sample->Name() + std::to_string(mPages.size()));
        SetPageY(copy, 0);
        mPages.emplace_back(copy);
    }
    for (size_t k = 0; k < mPages.size(); ++k)
        if (Node* page = mPages[k].get()) page->SetActive(int(k) < num);
    PlacePages();
    if (Node* area = horizontalScrollArea.get()) area->SetSize({pageSampleX * float(num), area->Size().y});
    while (titleSample && int(mTitles.size()) < num) {
        Node* copy = MakeCopy(titleTemplate, titleSample.get());
        if (!copy) break;
        copy->SetName(titleSample->Name() + std::to_string(mTitles.size()));
        mTitles.emplace_back(copy);
    }
    while (toggleSample && int(mToggles.size()) < num) {
        Node* copy = MakeCopy(toggleTemplate, toggleSample.get());
        if (!copy) break;
        copy->SetName(toggleSample->Name() + std::to_string(mToggles.size()));
        mToggles.emplace_back(copy);
    }
    UpdateTogglesLayout(num);
    UpdateTitlesAndToggles();
}

// Shows or hides existing pages and creates none, so SetMaxPageNum has to be called first with the
// largest count needed.
void UIScrollRectVerticalController::SetPageNum(int num) {
    EnsureCreated();
    pageNum = num;
    for (size_t k = 0; k < mPages.size(); ++k)
        if (Node* page = mPages[k].get()) page->SetActive(int(k) < num);
    if (Node* area = horizontalScrollArea.get()) area->SetSize({pageSampleX * float(num), area->Size().y});
    UpdateTogglesLayout(num);
    UpdateTitlesAndToggles();
}

void UIScrollRectVerticalController::UpdateTogglesLayout(int num) {
    EnsureCreated();
    Node* row = togglesLayout.get();
    Node* toggle = toggleSample.get();
    if (!row || !toggle) return;
    const float w = toggle->Size().x;
    const float width = row->Size().x;
    // Centres the row by reckoning 1.5 toggle widths per toggle and 0.2 per gap. For a row of 600
    // with three toggles 40 wide, that is 600 - (180 + 16) = 404, so 202 on each side.
    const int padding = int(width - (1.5f * w * float(num) + 0.2f * w * float(num - 1))) / 2;
    for (auto* group : row->GetComponents<engine::LayoutGroup>()) {
        group->padding.left = float(padding);
        group->padding.right = float(padding);
    }
}

void UIScrollRectVerticalController::UpdateTitlesAndToggles() {
    EnsureCreated();
    for (size_t i = 0; i < mTitles.size(); ++i)
        if (Node* title = mTitles[i].get()) title->SetActive(int(i) == currentPageIndex);
    for (size_t i = 0; i < mToggles.size(); ++i) {
        Node* toggle = mToggles[i].get();
        if (!toggle) continue;
        toggle->SetActive(int(i) < pageNum);
        // The first child marks the current page.
        if (Node* mark = toggle->Child(0)) mark->SetActive(int(i) == currentPageIndex);
    }
}

// The page is hidden and moved to the end, not destroyed. Removing A from A, B, C gives B, C, A
// with a count of 2, so A stays out of view and the others close up.
void UIScrollRectVerticalController::RemovePage(Node* page) {
    EnsureCreated();
    auto it = std::find_if(mPages.begin(), mPages.end(), [page](const Ref<Node>& r) { return r.get() == page; });
    if (!page || it == mPages.end()) return;
    page->SetActive(false);
    // Copied before the erase, which invalidates the iterator.
    Ref<Node> moved = *it;
    mPages.erase(it);
    mPages.push_back(moved);
    PlacePages();
    SetPageNum(pageNum - 1);
    UpdateTitlesAndToggles();
}

// ---------------------------------------------------------------- scrolling

void UIScrollRectVerticalController::SwitchToVertical() {
    engine::ScrollView* scroll = mScrollRect.get();
    Node* page = CurrentPage();
    if (!scroll || !page) return;
    // Already set up, so leave without stopping movement in progress. The content is compared too,
    // because the current page can change while the axis stays vertical.
    if (!mHorizontal && scroll->content.get() == page && scroll->vertical && !scroll->horizontal) return;
    scroll->StopMovement();
    scroll->content = page;
    scroll->horizontal = false;
    scroll->vertical = true;
    mHorizontal = false;
}

// Makes the whole area the content so that all pages move together; without an area the axis stays
// as it is.
void UIScrollRectVerticalController::SwitchToHorizontal() {
    engine::ScrollView* scroll = mScrollRect.get();
    Node* area = horizontalScrollArea.get();
    if (!scroll || !area) return;
    if (mHorizontal && scroll->content.get() == area && scroll->horizontal && !scroll->vertical) return;
    scroll->StopMovement();
    scroll->content = area;
    scroll->horizontal = true;
    scroll->vertical = false;
    mHorizontal = true;
}

void UIScrollRectVerticalController::LocateTargetVerticalItem(int index, int preItemNum, bool playAnim, bool longer) {
    EnsureCreated();
    SwitchToVertical();
    Node* page = CurrentPage();
    if (!page) return;
    // Needed before the clamp below, which depends on the page's height.
    RebuildPage(page);
    preItemNum = std::clamp(preItemNum, 0, std::max(index, 0));
    // preItemNum items stay visible above the target. With height 100 and spacing 10, index 5 and
    // preItemNum 2 give 110 * 3 = 330.
    float y = (verticalItemHeight + verticalitemHeightSpacing) * float(index <= 0 ? 0 : index - preItemNum);
    // Stops at the page's end: a page 600 high in a view of 400 scrolls 200 at most.
    y = std::min(y, page->Size().y - viewPortY);
    // A page shorter than the view port stays at the top rather than being pushed below it.
    y = std::max(y, 0.f);
    StopTask(mMoveTask);
    if (auto* scroll = mScrollRect.get()) scroll->StopMovement();
    if (!playAnim) {
        SetPageY(page, y);
        SetVerticalItemsVisible();
        return;
    }
    mMoveTask = StartTask(MoveVertical(page, PageY(page), y, longer ? 25 : 10));
}

void UIScrollRectVerticalController::LocateTargetHorizontalItem(int index, int preItemNum, bool playAnim,
                                                               bool longer) {
    EnsureCreated();
    SwitchToHorizontal();
    Node* area = horizontalScrollArea.get();
    if (!area) return;
    // An index past either end lands on the nearest page, which lets OnEndDrag pass its target
    // unchecked.
    const int page = std::clamp(index, 0, std::max(pageNum - 1, 0));
    preItemNum = std::clamp(preItemNum, 0, page);
    const int shown = preItemNum && page > 0 ? page - preItemNum : page;
    // Moving to later pages shifts the area left, hence the minus. Page 2 of three, with pages and
    // view 720 wide, gives -min(1440, 2160 - 720) = -1440.
    const float x = -std::min(pageSampleX * float(shown), area->Size().x - viewPortX);
    StopTask(mMoveTask);
    if (auto* scroll = mScrollRect.get()) scroll->StopMovement();
    // Changed before the move starts, so a drag or auto-scroll step arriving midway counts from
    // the target page.
    currentPageIndex = page;
    if (!playAnim) {
        SetAreaX(x);
        UpdateTitlesAndToggles();
        return;
    }
    mMoveTask = StartTask(MoveHorizontal(AreaX(), x, longer ? 25 : 10));
}

// The page is taken by value because the coroutine outlives the call, and it is tested at each
// step in case the node goes away while waiting.
engine::Task UIScrollRectVerticalController::MoveVertical(Ref<Node> page, float from, float to, int steps) {
    co_await engine::NextFrame();
    for (int i = 1; i <= steps; ++i) {
        if (!page) co_return;
        SetPageY(page.get(), from + (to - from) / float(steps) * float(i));
        SetVerticalItemsVisible();
        // Two steps per frame: 10 steps move the page over 5 frames, 25 over 13.
        if (i % 2 == 0) co_await engine::NextFrame();
    }
}

engine::Task UIScrollRectVerticalController::MoveHorizontal(float from, float to, int steps) {
    co_await engine::NextFrame();
    for (int i = 1; i <= steps; ++i) {
        SetAreaX(from + (to - from) / float(steps) * float(i));
        if (i % 2 == 0) co_await engine::NextFrame();
    }
    // Titles and marks change only once the area has arrived.
    UpdateTitlesAndToggles();
}

void UIScrollRectVerticalController::StartAutoScroll(float time) {
    EnsureCreated();
    autoScrollTime = time;
    mAutoDirection = 1;
    StopTask(mAutoScrollTask);
    mAutoScrollTask = StartTask(AutoScroll());
}

// autoScrollTime is kept, which is how OnEndDrag knows to resume after a drag.
void UIScrollRectVerticalController::StopAutoScroll() { StopTask(mAutoScrollTask); }

engine::Task UIScrollRectVerticalController::AutoScroll() {
    while (true) {
        co_await engine::WaitSeconds(autoScrollTime);
        if (pageNum <= 1) continue;
        int next = currentPageIndex + mAutoDirection;
        // Turns round at either end: with three pages, going forward from index 2 gives 3, so the
        // direction flips and the next page is 1.
        if (next >= pageNum || next < 0) {
            mAutoDirection = -mAutoDirection;
            next = currentPageIndex + mAutoDirection;
        }
        // Stays 0 until OnDrag restores the configured rate for the next drag.
        if (auto* scroll = mScrollRect.get()) scroll->decelerationRate = 0;
        LocateTargetHorizontalItem(next, 0, true, true);
    }
}

// ---------------------------------------------------------------- item visibility

void UIScrollRectVerticalController::SetVerticalItemsVisible() {
    Node* page = CurrentPage();
    if (!page) return;
    RebuildPage(page);
    // Copied first: an item may change the page's children while it updates.
    std::vector<Ref<Node>> items;
    for (auto& child : page->Children()) items.emplace_back(child.get());
    for (auto& item : items)
        if (item) ShowVerticalItem(item.get(), page);
}

void UIScrollRectVerticalController::ShowVerticalItem(Node* item, Node* page) {
    if (!item || !page) return;
    engine::Rect r = item->LocalRect();
    const float itemY = item->LocalPosition().y + r.y + r.h * 0.5f - TopOf(page);
    // Centre of the item relative to the top of the page's parent, taken as the top of the view;
    // negative is below it. With height 100, spacing 10 and a view of 400, the item counts as
    // visible between 50 and -460, so an item at -250 on a page scrolled by 200 is at -50 and
    // shows.
    const float y = itemY + PageY(page);
    const bool visible =
        y < verticalItemHeight / 2 && y > -(verticalitemHeightSpacing + viewPortY + verticalItemHeight / 2);
    if (auto* ui = item->GetComponent<UIItem>()) ui->UpdateState(visible);
}

// ---------------------------------------------------------------- drags

void UIScrollRectVerticalController::OnBeginDrag(engine::PointerEventData& e) {
    EnsureCreated();
    // Only records the start; the axis cannot be chosen until OnDrag sees movement.
    mDragStart = e.position;
    mHaveDragStart = true;
    mDragReady = false;
    StopAutoScroll();
}

void UIScrollRectVerticalController::OnDrag(engine::PointerEventData& e) {
    engine::ScrollView* scroll = mScrollRect.get();
    if (!mHaveDragStart || !scroll) return;
    if (!mDragReady) {
        Vec2 moved = e.position - mDragStart;
        if (moved == Vec2{}) return;
        // The larger component wins and a tie goes to vertical: (8, -3) turns pages, (5, 5)
        // scrolls the list. The choice holds until the drag ends.
        if (std::fabs(moved.x) > std::fabs(moved.y))
            SwitchToHorizontal();
        else
            SwitchToVertical();
        scroll->decelerationRate = decelerationRate;
        // Comes after the switch, so the view begins the drag with the right content and axis.
        scroll->BeginDrag(e);
        mDragReady = true;
    }
    scroll->Drag(e);
}

void UIScrollRectVerticalController::OnEndDrag(engine::PointerEventData& e) {
    engine::ScrollView* scroll = mScrollRect.get();
    // The view gets an end only if it was given a begin; a press without movement skips all this.
    if (mDragReady && scroll) {
        scroll->EndDrag(e);
        if (mHorizontal && horizontalScrollPage) {
            scroll->decelerationRate = 0;
            // Direction alone decides, however short the drag: ending left of the start goes one
            // page on, right of it one page back, and level with it returns to the current page.
            int target = currentPageIndex;
            if (e.position.x < mDragStart.x)
                ++target;
            else if (e.position.x > mDragStart.x)
                --target;
            LocateTargetHorizontalItem(target, 0, true);
            if (autoScrollTime > 0) {
                StopTask(mAutoScrollTask);
                // Starts the task directly, not through StartAutoScroll, so the travel direction
                // is kept.
                mAutoScrollTask = StartTask(AutoScroll());
            }
        }
    }
    // Cleared so that an OnDrag without a new OnBeginDrag is ignored.
    mHaveDragStart = false;
    mDragReady = false;
    mDragStart = {};
}

PELLORIA_COMPONENT(UIScrollRectVerticalController);
