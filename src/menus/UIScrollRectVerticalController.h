#pragma once
// Paged scroll list: pages side by side in a horizontal area, each a vertical list of items, over one
// scroll view. A drag that is mostly horizontal scrolls (and, when asked, snaps) between pages; a
// mostly vertical one scrolls the current page, and the items of that page learn whether they are in
// view (UIItem::UpdateState).
//
// Layout expectations: the area is anchored at the view port's top-left corner with its pivot there;
// every page is anchored at the area's top-left corner with its pivot there, so a page's local y is how
// far it is scrolled (0 = its top at the view port's top) and an item's local y is its centre measured
// down from its page's top. A layout group on the page places the items and fits the page's height.
//
// Pages, titles and toggles beyond the samples are copies made from the templates named by
// pageTemplate, titleTemplate and toggleTemplate (the samples are instances of them).
#include <string>
#include <vector>

#include "engine/EventSystem.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/ScrollView.h"
#include "engine/Task.h"

class UIScrollRectVerticalController : public engine::Component,
                                       public engine::IBeginDragHandler,
                                       public engine::IDragHandler,
                                       public engine::IEndDragHandler {
public:
    // ---- settings from the screen's layout
    engine::Ref<engine::ScrollView> mScrollRect;
    engine::Ref<engine::Node> viewPort;
    engine::Ref<engine::Node> pageSample;
    engine::Ref<engine::Node> horizontalScrollArea;
    engine::Ref<engine::Node> titleSample;
    engine::Ref<engine::Node> togglesLayout;
    engine::Ref<engine::Node> toggleSample;
    std::string pageTemplate, titleTemplate, toggleTemplate;
    // Update item visibility while scrolling.
    bool verticalScroll = true;
    // Snap to pages after a horizontal drag.
    bool horizontalScrollPage = true;
    float verticalItemHeight = 100;
    float verticalitemHeightSpacing = 20;
    float decelerationRate = 0.168f;

    // ---- measured when created
    float viewPortX = 0, viewPortY = 0;
    float pageSampleX = 0, pageSampleY = 0;

    // ---- state
    int pageNum = 1;
    int currentPageIndex = 0;
    float autoScrollTime = 0;

    void SetMaxPageNum(int num);
    void SetPageNum(int num);
    void UpdateTogglesLayout(int num);
    void UpdateTitlesAndToggles();
    void LocateTargetVerticalItem(int index, int preItemNum, bool playAnim, bool longer = false);
    void LocateTargetHorizontalItem(int index, int preItemNum, bool playAnim, bool longer = false);
    void StartAutoScroll(float time);
    void StopAutoScroll();
    void SetVerticalItemsVisible();
    void ShowVerticalItem(engine::Node* item, engine::Node* page);
    void RemovePage(engine::Node* page);
    const std::vector<engine::Ref<engine::Node>>& GetPages();

    // The current page (null before there is one).
    engine::Node* CurrentPage();
    // How far a page is scrolled down (its local y), and placing it there.
    static float PageY(const engine::Node* page);
    static void SetPageY(engine::Node* page, float y);
    // The horizontal area's x (0 shows page 0; page k at -pageSampleX * k).
    float AreaX() const;
    void SetAreaX(float x);
    bool ScrollingHorizontally() const { return mHorizontal; }
    bool MoveRunning() const { return mMoveTask.IsRunning(); }
    bool AutoScrollRunning() const { return mAutoScrollTask.IsRunning(); }

    void Awake() override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

    template <class C>
    static void Describe(engine::ComponentType<C>& t) {
        t.Field("mScrollRect", &UIScrollRectVerticalController::mScrollRect);
        t.Field("viewPort", &UIScrollRectVerticalController::viewPort);
        t.Field("pageSample", &UIScrollRectVerticalController::pageSample);
        t.Field("horizontalScrollArea", &UIScrollRectVerticalController::horizontalScrollArea);
        t.Field("titleSample", &UIScrollRectVerticalController::titleSample);
        t.Field("togglesLayout", &UIScrollRectVerticalController::togglesLayout);
        t.Field("toggleSample", &UIScrollRectVerticalController::toggleSample);
        t.Field("pageTemplate", &UIScrollRectVerticalController::pageTemplate);
        t.Field("titleTemplate", &UIScrollRectVerticalController::titleTemplate);
        t.Field("toggleTemplate", &UIScrollRectVerticalController::toggleTemplate);
        t.Field("verticalScroll", &UIScrollRectVerticalController::verticalScroll);
        t.Field("horizontalScrollPage", &UIScrollRectVerticalController::horizontalScrollPage);
        t.Field("verticalItemHeight", &UIScrollRectVerticalController::verticalItemHeight);
        t.Field("verticalitemHeightSpacing", &UIScrollRectVerticalController::verticalitemHeightSpacing);
        t.Field("decelerationRate", &UIScrollRectVerticalController::decelerationRate);
        t.Handler("StopAutoScroll", &UIScrollRectVerticalController::StopAutoScroll);
    }

protected:
    // Measures the samples and hooks the scroll view, once (the first operation may come before Awake).
    void EnsureCreated();
    // Points the scroll view at the current page (vertical) or at the area (horizontal).
    void SwitchToVertical();
    void SwitchToHorizontal();
    engine::Node* MakeCopy(const std::string& templatePath, engine::Node* sample);
    void PlacePages();
    // Lets the page's layout group place its items now, so positions and height are current.
    static void RebuildPage(engine::Node* page);

    engine::Task MoveVertical(engine::Ref<engine::Node> page, float from, float to, int steps);
    engine::Task MoveHorizontal(float from, float to, int steps);
    engine::Task AutoScroll();

    std::vector<engine::Ref<engine::Node>> mPages, mTitles, mToggles;
    bool mCreated = false;
    bool mHorizontal = false;
    int mAutoDirection = 1;
    // The drag: where it started, and whether it has been handed to the scroll view.
    bool mDragReady = false;
    bool mHaveDragStart = false;
    engine::Vec2 mDragStart;
    engine::TaskHandle mMoveTask, mAutoScrollTask;
};
