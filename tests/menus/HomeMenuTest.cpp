#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuSceneFixture.h"
#include "data/DataProgress.h"
#include "data/DataUser.h"
#include "data/Define.h"
#include "engine/Image.h"
#include "engine/Layout.h"
#include "engine/ScrollView.h"
#include "menus/UIItem.h"
#include "menus/UIMenuItem.h"
#include "menus/UIScrollRectController.h"
#include "menus/UIScrollRectVerticalController.h"
#include "menus/UITipGuide.h"
#include "play/endless/UIGameEndless.h"
#include "services/AdLogicManager.h"
#include "services/ads/AdSdk.h"
#include "shell/UIFloatDialog.h"

using engine::Node;

namespace {

// ---------------------------------------------------------------- home

TEST_F(MenuSceneTest, HomeShowsTheCoinBalanceAndBackAsksTheAdLayerToQuit) {
    StartToHome();
    UIHome* home = ctl->uiHome.get();
    EXPECT_EQ(TextOf(home->mCoin), std::to_string(DataUser::Instance()->GetUserData().coins));
    DataUser::Instance()->AddUserCoins(125);
    ctl->UpdateCoinsCount();
    EXPECT_EQ(TextOf(home->mCoin), std::to_string(DataUser::Instance()->GetUserData().coins));

    const int before = AdSdk::Instance()->quitRequests;
    eng.GetInput().InjectBackKey();
    Frames(2);
    EXPECT_EQ(AdSdk::Instance()->quitRequests, before + 1);
    EXPECT_TRUE(home->IsShow());
    // The quit pop-up is on top of home; back again closes it and home stays.
    ASSERT_NE(Top(), nullptr);
    EXPECT_EQ(Top()->ViewName(), "QZQuitWindow");
    eng.GetInput().InjectBackKey();
    Frames(2);
    EXPECT_EQ(AdSdk::Instance()->quitRequests, before + 1);
    EXPECT_EQ(Top(), home);

    // With a pop-up open, back closes the pop-up and the home screen does not ask for the quit dialog.
    Node* popupNode = ctl->canvas->CreateChild("SomePopup");
    auto* popup = popupNode->AddComponent<UIFloatDialog>();
    popup->Show(false);
    ASSERT_EQ(home->LiveFloatSonDialogs().size(), 1u);
    eng.GetInput().InjectBackKey();
    Frames(2);
    EXPECT_EQ(AdSdk::Instance()->quitRequests, before + 1);
    EXPECT_TRUE(home->LiveFloatSonDialogs().empty());
    home->BackKey();
    EXPECT_EQ(AdSdk::Instance()->quitRequests, before + 2);
    Frames(2);
    AdSdk::Instance()->ShowQuit();  // asked again while it is open, the quit pop-up closes
    Frames(2);
    EXPECT_EQ(Top(), home);
}

TEST_F(MenuSceneTest, HomeVideoButtonActsOnAndroidOnly) {
    AdLogicManager::networks = AdNetworks::None;
    StartToHome();
    engine::Platform::SetProfile(engine::PlatformProfile::Desktop);
    ctl->uiHome->WatchAds();
    Frames(2);
    EXPECT_FALSE(ctl->uiVideoUnavailable);
    EXPECT_FALSE(ctl->uiVideoOpen);
    EXPECT_TRUE(ctl->uiHome->LiveFloatSonDialogs().empty());

    // With no ad network no video is ever ready: on Android the player is told so.
    engine::Platform::SetProfile(engine::PlatformProfile::Android);
    ctl->uiHome->WatchAds();
    Frames(2);
    EXPECT_TRUE(ctl->uiVideoUnavailable);
    EXPECT_FALSE(ctl->uiVideoOpen);
}

TEST_F(MenuSceneTest, PlayOpensTheLevelListAndEndlessSwitchesTheGameMode) {
    StartToHome();
    ctl->uiHome->ShowEndless();
    Settle();
    EXPECT_EQ(ctl->mGameMode, 0);
    EXPECT_TRUE(ctl->uiGameEndless->IsShow());
    EXPECT_FALSE(ctl->uiHome->IsShow());
    // The first game of a profile opens the guide over the play screen; it goes, then the play screen
    // is left, so neither takes the back key below.
    if (ctl->uiGuide) ctl->uiGuide->Close(false);
    ctl->uiGameEndless->Close(false);
    Frames(2);

    // Back on the title, play is level mode again.
    ctl->uiHome->Show(false);
    Frames(2);
    ctl->uiHome->ShowLevel();
    Settle();
    EXPECT_EQ(ctl->mGameMode, 1);
    EXPECT_EQ(Top(), ctl->uiLevel.get());
    EXPECT_FALSE(ctl->uiHome->IsShow());
    // Back on the level list asks for the quit dialog too, and the list stays.
    const int quits = AdSdk::Instance()->quitRequests;
    eng.GetInput().InjectBackKey();
    Frames(2);
    EXPECT_EQ(AdSdk::Instance()->quitRequests, quits + 1);
    EXPECT_TRUE(ctl->uiLevel->IsShow());
    ASSERT_NE(Top(), nullptr);
    EXPECT_EQ(Top()->ViewName(), "QZQuitWindow");
    eng.GetInput().InjectBackKey();
    Frames(2);
    EXPECT_EQ(Top(), ctl->uiLevel.get());
    // The level list's home button returns.
    ctl->uiLevel->ShowHome();
    Settle();
    EXPECT_EQ(Top(), ctl->uiHome.get());
}

// ---------------------------------------------------------------- pack menu

struct PackLook {
    std::string stars;
    int state;
    float fill;
};

void ExpectPack(UIMenuItem* item, const std::string& name, const PackLook& want) {
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->mTitleText->GetText(), name);
    EXPECT_EQ(item->mStarProgressText->GetText(), want.stars) << name;
    EXPECT_NEAR(item->mUnlockProgress->FillAmount(), want.fill, 1e-4) << name;
    EXPECT_EQ(item->mLock->ActiveSelf(), want.state == Define::isLock) << name;
    EXPECT_EQ(item->mOpen->ActiveSelf(), want.state == Define::unLock) << name;
    EXPECT_EQ(item->mComplete->ActiveSelf(), want.state == Define::isFinish) << name;
}

TEST_F(MenuSceneTest, FreshMenuShowsTenPacksWithPackZeroOpen) {
    StartToHome();
    OpenLevelList();
    ctl->uiLevel->ShowMenu();
    Settle();
    UIMenu* menu = ctl->uiMenu.get();
    ASSERT_EQ(Top(), menu);
    ASSERT_EQ(menu->mMenuItemList.size(), 10u);
    EXPECT_EQ(TextOf(menu->mStar), "0");
    EXPECT_EQ(TextOf(menu->mCoin), std::to_string(DataUser::Instance()->GetUserData().coins));
    // The packs in the window now show their state; the others once they are scrolled into it.
    EXPECT_TRUE(menu->mMenuItemList[0]->mOpen->ActiveSelf());
    menu->mScrollController->LocateTargetVerticalItem(9, 0, false);
    for (int i = 0; i < 10; ++i)
        ExpectPack(menu->mMenuItemList[i].get(), ctl->mPacksName[i],
                   {"0/300", i == 0 ? Define::unLock : Define::isLock, 0.f});
    EXPECT_EQ(menu->mMenuItemList[9]->mTitleText->GetText(), "MASTER");
}

TEST_F(MenuSceneTest, MenuFollowsProgressAndItsChoiceOpensThatPack) {
    // Pack 0 done with two stars a level, half of pack 1 with one star.
    auto* progress = DataProgress::Instance();
    for (int i = 0; i < 100; ++i) progress->CompleteGameLevel(0, i, 2, 100);
    for (int i = 0; i < 50; ++i) progress->CompleteGameLevel(1, i, 1, 100);
    StartToHome();
    OpenLevelList();
    // The level list starts on the first open pack.
    EXPECT_EQ(ctl->mGameModeId, 1);
    EXPECT_EQ(TextOf(ctl->uiLevel->mAchievement), "50/100");

    ctl->uiLevel->ShowMenu();
    Settle();
    UIMenu* menu = ctl->uiMenu.get();
    ASSERT_EQ(Top(), menu);
    EXPECT_EQ(TextOf(menu->mStar), "250");
    ExpectPack(menu->mMenuItemList[0].get(), "SIMPLE", {"200/300", Define::isFinish, 1.f});
    ExpectPack(menu->mMenuItemList[1].get(), "NORMAL", {"50/300", Define::unLock, 0.75f});
    ExpectPack(menu->mMenuItemList[2].get(), "REGULAR", {"0/300", Define::isLock, 0.5f});
    menu->mScrollController->LocateTargetVerticalItem(9, 0, false);
    ExpectPack(menu->mMenuItemList[9].get(), "MASTER", {"0/300", Define::isLock, 0.15f});

    // With a pop-up open, back does nothing.
    Node* popupNode = ctl->canvas->CreateChild("SomePopup");
    popupNode->AddComponent<UIFloatDialog>()->Show(false);
    menu->BackKey();
    Settle();
    EXPECT_TRUE(menu->IsShow());
    ClosePopups(menu);

    // Choosing pack 0 (even a locked one is not refused) opens its level list.
    Click(menu->mMenuItemList[0]->node(), "");
    Settle();
    EXPECT_EQ(ctl->mGameModeId, 0);
    EXPECT_EQ(Top(), ctl->uiLevel.get());
    EXPECT_FALSE(menu->IsShow());
    EXPECT_EQ(TextOf(ctl->uiLevel->mAchievement), "100/100");
    EXPECT_EQ(TextOf(ctl->uiLevel->mPackName), "SIMPLE");

    // Back on the menu returns to the level list.
    ctl->uiLevel->ShowMenu();
    Settle();
    ASSERT_EQ(Top(), menu);
    eng.GetInput().InjectBackKey();
    Settle();
    EXPECT_EQ(Top(), ctl->uiLevel.get());
}

// ---------------------------------------------------------------- paged scroll list

// Remembers what the list last told it.
class RecordingItem : public UIItem {
public:
    int calls = 0;
    bool shown = false;
    void UpdateState(bool show) override {
        ++calls;
        shown = show;
    }
};

const char* kPagedList = R"({
  "name": "Paged", "rect": { "anchor": "stretch" },
  "children": [
    { "name": "List", "rect": { "size": [600, 500] },
      "components": [
        { "type": "Image", "color": "#00000000", "raycastTarget": true }, { "type": "RectMask" },
        { "type": "ScrollView", "content": "Area", "horizontal": false, "vertical": true,
          "movementType": "clamped", "inertia": false },
        { "type": "UIScrollRectVerticalController", "mScrollRect": ".", "viewPort": ".",
          "pageSample": "Area/Page", "horizontalScrollArea": "Area", "titleSample": "/Title",
          "togglesLayout": "/Toggles", "toggleSample": "/Toggles/Toggle",
          "pageTemplate": "Prefabs/UIMenuPage", "titleTemplate": "Prefabs/UIMenuTitle",
          "toggleTemplate": "Prefabs/UIMenuToggle",
          "verticalItemHeight": 100, "verticalitemHeightSpacing": 20 } ],
      "children": [
        { "name": "Area", "rect": { "anchor": "topLeft", "pivot": [0, 1], "size": [600, 500] },
          "children": [
            { "name": "Page", "rect": { "anchor": "topLeft", "pivot": [0, 1], "size": [600, 500] },
              "components": [ { "type": "VerticalLayoutGroup", "spacing": 20, "childAlignment": "UpperCenter",
                                "fitHeight": true } ] } ] } ] },
    { "name": "Title", "rect": { "anchor": "top", "size": [300, 60] } },
    { "name": "Toggles", "rect": { "anchor": "bottom", "size": [400, 40] },
      "components": [ { "type": "HorizontalLayoutGroup" } ],
      "children": [ { "name": "Toggle", "rect": { "size": [40, 40] },
                      "children": [ { "name": "Mark", "rect": { "anchor": "stretch" } } ] } ] } ]
})";

class PagedListTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine::Res().SetRoot(PELLORIA_SOURCE_RESOURCES)); }

    // The list with `items` items of 100 on its first page.
    void Build(int items, const std::string& type = "UIScrollRectVerticalController") {
        std::string text = kPagedList;
        const std::string base = "UIScrollRectVerticalController";
        text.replace(text.find(base), base.size(), type);
        std::string error;
        root = engine::InstantiateJson(engine::Json::parse(text), eng.SceneRoot(), "paged list", &error);
        ASSERT_NE(root, nullptr) << error;
        list = root->Find("List")->GetComponent<UIScrollRectVerticalController>();
        ASSERT_NE(list, nullptr);
        list->SetMaxPageNum(1);
        Node* page = list->GetPages()[0].get();
        for (int i = 0; i < items; ++i) {
            Node* n = page->CreateChild("Item" + std::to_string(i));
            n->SetSize({500, 100});
            recorders.push_back(n->AddComponent<RecordingItem>());
        }
    }
    Node* Page(int k) { return list->GetPages()[k].get(); }
    std::vector<int> Shown() const {
        std::vector<int> out;
        for (size_t i = 0; i < recorders.size(); ++i)
            if (recorders[i]->shown) out.push_back(int(i));
        return out;
    }
    // A pointer event of a drag that began at the origin.
    engine::PointerEventData* Event(engine::Vec2 at) {
        event = {};
        event.pointerId = -1;
        event.position = at;
        return &event;
    }
    void Drag(engine::Vec2 begin, engine::Vec2 move, engine::Vec2 end) {
        list->OnBeginDrag(*Event(begin));
        list->OnDrag(*Event(move));
        EXPECT_TRUE(list->ScrollingHorizontally());
        list->OnEndDrag(*Event(end));
    }

    engine::Engine eng;
    engine::PointerEventData event;
    Node* root = nullptr;
    UIScrollRectVerticalController* list = nullptr;
    std::vector<RecordingItem*> recorders;
};

TEST_F(PagedListTest, TogglePaddingsCentreTheToggles) {
    Build(0);
    auto* row = root->Find("Toggles")->GetComponent<engine::LayoutGroup>();
    // SetMaxPageNum(1) already laid the row out for one page.
    EXPECT_EQ(row->padding.left, 170);
    EXPECT_EQ(row->padding.right, 170);
    struct Case {
        int pages;
        float padding;
    };
    for (Case c : {Case{2, 136}, Case{3, 102}, Case{1, 170}}) {
        list->UpdateTogglesLayout(c.pages);
        EXPECT_EQ(row->padding.left, c.padding) << c.pages;
        EXPECT_EQ(row->padding.right, c.padding) << c.pages;
    }
}

TEST_F(PagedListTest, VerticalLocationKeepsItemsAboveAndStopsAtThePageEnd) {
    struct Case {
        int items, index, pre;
        float y;
        const char* type;
    };
    // Twelve items make a page of 1420 (room for 920 of scrolling); six make 700 (room for 200).
    const char* twin = "UIScrollRectController";
    for (Case c : {Case{12, 5, 2, 360, ""}, Case{12, 0, 3, 0, ""}, Case{12, 5, 9, 0, ""}, Case{12, -2, 0, 0, ""},
                   Case{12, 11, 0, 920, ""}, Case{6, 5, 2, 200, ""}, Case{12, 5, 2, 360, twin},
                   Case{6, 5, 2, 200, twin}}) {
        Build(c.items, *c.type ? c.type : "UIScrollRectVerticalController");
        if (*c.type) EXPECT_NE(dynamic_cast<UIScrollRectController*>(list), nullptr);
        list->LocateTargetVerticalItem(c.index, c.pre, false);
        EXPECT_FLOAT_EQ(UIScrollRectVerticalController::PageY(Page(0)), c.y)
            << c.items << " items, index " << c.index << ", pre " << c.pre << " " << c.type;
        Node::Destroy(root);
        recorders.clear();
        eng.RunFrames(1);
    }
}

TEST_F(PagedListTest, ItemsLearnWhetherTheyAreInTheWindow) {
    Build(12);
    list->LocateTargetVerticalItem(0, 0, false);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4}));
    list->LocateTargetVerticalItem(5, 2, false);
    EXPECT_EQ(Shown(), (std::vector<int>{3, 4, 5, 6, 7}));
    EXPECT_GT(recorders[0]->calls, 0);
    EXPECT_FALSE(recorders[0]->shown);

    // The animated move: a frame's wait, then two of its ten steps per frame, the items following.
    list->LocateTargetVerticalItem(10, 0, true);
    EXPECT_FLOAT_EQ(UIScrollRectVerticalController::PageY(Page(0)), 360);
    eng.RunFrames(1);
    EXPECT_FLOAT_EQ(UIScrollRectVerticalController::PageY(Page(0)), 360 + (920 - 360) * 0.2f);
    eng.RunFrames(1);
    EXPECT_FLOAT_EQ(UIScrollRectVerticalController::PageY(Page(0)), 360 + (920 - 360) * 0.4f);
    eng.RunFrames(4);
    EXPECT_FALSE(list->MoveRunning());
    EXPECT_FLOAT_EQ(UIScrollRectVerticalController::PageY(Page(0)), 920);
    EXPECT_EQ(Shown(), (std::vector<int>{7, 8, 9, 10, 11}));

    // Scrolling by hand updates them as well.
    auto* scroll = list->mScrollRect.get();
    scroll->SetContentPosition(scroll->ContentPosition() - engine::Vec2{0, 920});
    eng.RunFrames(1);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(PagedListTest, PagesTitlesTogglesAndHorizontalMoves) {
    Build(3);
    list->SetMaxPageNum(3);
    ASSERT_EQ(list->GetPages().size(), 3u);
    Node* area = list->horizontalScrollArea.get();
    EXPECT_FLOAT_EQ(area->Size().x, 1800);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(Page(k)->WorldRect().x - area->WorldRect().x, 600.f * k);
    Node* titles = root->Find("Title")->Parent();
    auto titleShown = [&](int k) {
        Node* t = titles->Find(k == 0 ? "Title" : "Title" + std::to_string(k));
        return t && t->ActiveSelf();
    };
    auto markShown = [&](int k) {
        Node* t = root->Find(k == 0 ? "Toggles/Toggle" : "Toggles/Toggle" + std::to_string(k));
        return t && t->ActiveSelf() && t->Child(0)->ActiveSelf();
    };
    EXPECT_TRUE(titleShown(0));
    EXPECT_FALSE(titleShown(1));
    EXPECT_TRUE(markShown(0));
    EXPECT_FALSE(markShown(2));

    list->LocateTargetHorizontalItem(2, 0, false);
    EXPECT_EQ(list->currentPageIndex, 2);
    EXPECT_FLOAT_EQ(list->AreaX(), -1200);
    EXPECT_TRUE(titleShown(2));
    EXPECT_FALSE(titleShown(0));
    EXPECT_TRUE(markShown(2));
    EXPECT_FALSE(markShown(0));
    // Page 2 keeping one page before it in view; an index past the end is the last page.
    list->LocateTargetHorizontalItem(2, 1, false);
    EXPECT_FLOAT_EQ(list->AreaX(), -600);
    list->LocateTargetHorizontalItem(7, 0, false);
    EXPECT_EQ(list->currentPageIndex, 2);
    EXPECT_FLOAT_EQ(list->AreaX(), -1200);

    // A drag mostly to the left turns to the next page; there is none after 2, so it stays.
    Drag({-5, 1}, {-40, 2}, {-80, 2});
    eng.RunFrames(8);
    EXPECT_EQ(list->currentPageIndex, 2);
    EXPECT_FLOAT_EQ(list->AreaX(), -1200);
    // One to the right snaps back a page, animated.
    Drag({5, 0}, {60, 3}, {90, 3});
    EXPECT_EQ(list->currentPageIndex, 1);
    EXPECT_TRUE(list->MoveRunning());
    eng.RunFrames(8);
    EXPECT_FALSE(list->MoveRunning());
    EXPECT_FLOAT_EQ(list->AreaX(), -600);
    EXPECT_TRUE(titleShown(1));
    EXPECT_TRUE(markShown(1));
    // A mostly vertical drag scrolls the current page instead, and does not change pages.
    list->OnBeginDrag(*Event({1, 5}));
    list->OnDrag(*Event({2, 40}));
    EXPECT_FALSE(list->ScrollingHorizontally());
    EXPECT_EQ(list->mScrollRect->content.get(), Page(1));
    list->OnEndDrag(*Event({2, 40}));
    EXPECT_EQ(list->currentPageIndex, 1);

    // Removing page 0 moves it to the end, hidden, and the others close up.
    Node* first = Page(0);
    list->RemovePage(first);
    EXPECT_EQ(list->pageNum, 2);
    EXPECT_EQ(Page(2), first);
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_FLOAT_EQ(area->Size().x, 1200);
    EXPECT_FLOAT_EQ(Page(0)->WorldRect().x - area->WorldRect().x, 0);
    EXPECT_FLOAT_EQ(Page(1)->WorldRect().x - area->WorldRect().x, 600);
    EXPECT_FALSE(markShown(2));
}

TEST_F(PagedListTest, AutoScrollWalksThePagesBackAndForth) {
    Build(1);
    list->SetMaxPageNum(3);
    list->StartAutoScroll(1.0f);
    std::vector<int> visited;
    for (int i = 0; i < 60 * 5 + 30; ++i) {
        eng.RunFrames(1);
        if (visited.empty() || visited.back() != list->currentPageIndex) visited.push_back(list->currentPageIndex);
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 1, 0, 1}));
    list->StopAutoScroll();
    EXPECT_FALSE(list->AutoScrollRunning());
}

}  // namespace
