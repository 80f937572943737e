#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MenuSceneFixture.h"
#include "data/DataLevelManager.h"
#include "data/DataProgress.h"
#include "data/DataUser.h"
#include "data/Define.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/ScrollView.h"
#include "engine/WallClock.h"
#include "menus/FreeGift.h"
#include "menus/UILevelItem.h"
#include "play/level/UIGameLevel.h"
#include "play/level/UITipGameLevel.h"

using engine::Node;

namespace {

TEST(LevelPath, SlotsWindDownInRowsOfFive) {
    // Slot -> level index within the pack for the first two pairs of rows.
    const std::vector<int> first20 = {0, 1, 2, 3, 4, 9, 8, 7, 6, 5, 10, 11, 12, 13, 14, 19, 18, 17, 16, 15};
    for (int slot = 0; slot < 20; ++slot) EXPECT_EQ(UILevel::PathOrder(slot), first20[slot]) << slot;
    // The same mapping turns a level back into its slot.
    std::set<int> levels;
    for (int slot = 0; slot < 100; ++slot) {
        EXPECT_EQ(UILevel::PathOrder(UILevel::PathOrder(slot)), slot);
        levels.insert(UILevel::PathOrder(slot));
    }
    EXPECT_EQ(levels.size(), 100u);
    EXPECT_EQ(*levels.rbegin(), 99);
}

class LevelListTest : public MenuSceneTest {
protected:
    engine::RecyclingGridList* Grid() { return ctl->uiLevel->mScrollController.get(); }
    // The shown cells by level number.
    std::map<int, UILevelItem*> ShownItems() {
        std::map<int, UILevelItem*> out;
        for (int slot : Grid()->ShownIndices())
            if (auto* item = Grid()->GetShownItemByItemIndex(slot)->GetComponent<UILevelItem>())
                out[item->mId + 1] = item;
        return out;
    }
    static int StarsShown(UILevelItem* item) {
        int n = 0;
        for (auto& s : item->mStars) n += s && s->ActiveSelf();
        return n;
    }
    // Which one of the six state looks is shown ("" when none or several are).
    static std::string Look(UILevelItem* item) {
        std::vector<std::pair<const char*, engine::Ref<Node>>> looks = {
            {"lock", item->mLock},          {"open", item->mOpen},           {"complete", item->mComplete},
            {"lock_color", item->mLock_Color}, {"open_color", item->mOpen_Color}, {"complete_color", item->mComplete_Color}};
        std::string shown;
        int count = 0;
        for (auto& [name, n] : looks)
            if (n && n->ActiveSelf()) shown = name, ++count;
        return count == 1 ? shown : "";
    }
    static std::string Arrows(UILevelItem* item) {
        std::string s;
        if (item->mRightArrow->ActiveSelf()) s += "R";
        if (item->mLeftArrow->ActiveSelf()) s += "L";
        if (item->mDownArrow->ActiveSelf()) s += "D";
        return s;
    }
    // Scrolls the grid to its end by small steps, calling `each` after every frame.
    template <class F>
    void ScrollToEnd(F each) {
        auto* scroll = Grid()->scrollView.get();
        for (int i = 0; i < 400; ++i) {
            scroll->SetContentPosition(scroll->ContentPosition() + engine::Vec2{0, 35});
            Frames(1);
            each();
            if (ShownItems().count(100) && scroll->VerticalNormalizedPosition() <= 0.001f) break;
        }
    }
};

TEST_F(LevelListTest, FreshPackZeroHasLevelOneOpenAndTheRestLockedOnAWindingPath) {
    StartToHome();
    OpenLevelList();
    UILevel* list = ctl->uiLevel.get();
    EXPECT_EQ(TextOf(list->mAchievement), "0/100");
    EXPECT_EQ(TextOf(list->mStar), "0");
    EXPECT_EQ(TextOf(list->mPackName), "SIMPLE");
    EXPECT_EQ(list->mAllLevels.size(), 1000u);
    ASSERT_EQ(list->mAllLevelsAchievement.size(), 100u);

    auto items = ShownItems();
    ASSERT_TRUE(items.count(1) && items.count(10) && items.count(11));
    // Rows of five: 1..5 left to right, 6..10 right to left under them, 11..15 left to right again.
    auto x = [&](int level) { return items[level]->node()->WorldPosition().x; };
    auto y = [&](int level) { return items[level]->node()->WorldPosition().y; };
    for (int level = 1; level < 5; ++level) {
        EXPECT_LT(x(level), x(level + 1)) << level;
        EXPECT_FLOAT_EQ(y(level), y(level + 1)) << level;
    }
    for (int level = 6; level < 10; ++level) EXPECT_GT(x(level), x(level + 1)) << level;
    EXPECT_FLOAT_EQ(x(5), x(6));
    EXPECT_LT(y(6), y(5));
    EXPECT_FLOAT_EQ(x(10), x(11));
    EXPECT_LT(x(11), x(12));

    // Every level of the pack, scrolled through once: states, numbers and arrows.
    std::map<int, std::pair<std::string, std::string>> seen;  // level -> (look, arrows)
    auto record = [&] {
        for (auto& [level, item] : ShownItems()) {
            EXPECT_EQ(item->mIdText->GetText(), std::to_string(level));
            seen[level] = {Look(item), Arrows(item)};
        }
    };
    record();
    ScrollToEnd(record);
    ASSERT_EQ(seen.size(), 100u);
    EXPECT_EQ(seen.rbegin()->first, 100);
    EXPECT_EQ(Grid()->ItemCount(), 100);
    const auto& levels = ctl->uiLevel->mAllLevels;
    for (auto& [level, look] : seen) {
        const std::string suffix = levels[level - 1].level_colorful == 1 ? "_color" : "";
        EXPECT_EQ(look.first, (level == 1 ? "open" : "lock") + suffix) << level;
        const int n = level % 10;
        const std::string arrows = n >= 1 && n <= 4 ? "R" : n == 5 ? "D" : n >= 6 ? "L" : level == 100 ? "" : "D";
        EXPECT_EQ(look.second, arrows) << level;
    }
    EXPECT_EQ(seen[5].second, "D");
    EXPECT_EQ(seen[10].second, "D");
    EXPECT_EQ(seen[100].second, "");
}

TEST_F(LevelListTest, ScrollingTheWholePackKeepsTheCellsFew) {
    StartToHome();
    OpenLevelList();
    // Rows that can be partly in view at once.
    const int viewRows = int(Grid()->scrollView->ViewBounds().h / 120) + 2;
    size_t mostShown = 0;
    std::set<int> levels;
    ScrollToEnd([&] {
        mostShown = std::max(mostShown, Grid()->ShownIndices().size());
        for (auto& [level, item] : ShownItems()) levels.insert(level);
    });
    EXPECT_EQ(levels.size(), 100u);
    // A window of rows plus one row either side, and nothing made beyond what that needs.
    EXPECT_LE(mostShown, size_t((viewRows + 2) * 5));
    EXPECT_LE(Grid()->CreatedItemCount(), (viewRows + 3) * 5);
    EXPECT_GE(Grid()->CreatedItemCount(), viewRows * 5 - 5);
    const int created = Grid()->CreatedItemCount();
    // And back to the top again reuses them.
    auto* scroll = Grid()->scrollView.get();
    scroll->SetVerticalNormalizedPosition(1);
    Frames(2);
    EXPECT_TRUE(ShownItems().count(1));
    EXPECT_EQ(Grid()->CreatedItemCount(), created);

    // Past the pack's hundred levels (and before the first) the list has nothing.
    for (int slot : {100, 101, 999, -1}) EXPECT_EQ(ctl->uiLevel->OnGetItemByIndex(*Grid(), slot), nullptr) << slot;
    EXPECT_EQ(Grid()->CreatedItemCount(), created);
}

TEST_F(LevelListTest, CellLooksFollowStateColourAndStars) {
    StartToHome();
    struct Case {
        int colorful, state, stars;
        std::string look;
        int starsShown;
    };
    Node* holder = ctl->canvas->CreateChild("Cells");
    UILevelItem* item = UILevelItem::Create(holder);
    ASSERT_NE(item, nullptr);
    for (const Case& c : {Case{0, Define::isLock, 0, "lock", 0}, Case{0, Define::unLock, 0, "open", 0},
                          Case{0, Define::isFinish, 2, "complete", 2}, Case{0, Define::isFinish, 5, "complete", 3},
                          Case{0, Define::unLock, 3, "open", 0}, Case{1, Define::isLock, 0, "lock_color", 0},
                          Case{1, Define::unLock, 0, "open_color", 0}, Case{1, Define::isFinish, 1, "complete_color", 1}}) {
        DataLevel level(44, c.colorful, 9, 10, 500, "t", "v", "c");
        item->UpdateData(DataGameLevel(0, 44, c.state, c.stars, 100), level);
        EXPECT_EQ(Look(item), c.look) << c.colorful << " " << c.state;
        EXPECT_EQ(StarsShown(item), c.starsShown) << c.colorful << " " << c.state << " " << c.stars;
        EXPECT_EQ(item->mIdText->GetText(), "45");
        EXPECT_EQ(Arrows(item), "D");
    }
    // Stars earned in order: the first ones are the lit ones.
    item->UpdateData(DataGameLevel(0, 41, Define::isFinish, 2, 100), DataLevel(41, 0, 9, 10, 500, "t", "v", "c"));
    EXPECT_TRUE(item->mStars[0]->ActiveSelf());
    EXPECT_TRUE(item->mStars[1]->ActiveSelf());
    EXPECT_FALSE(item->mStars[2]->ActiveSelf());
}

TEST_F(LevelListTest, ALockedCellTakesNoTapAndAnOpenOneOpensItsPreview) {
    StartToHome();
    OpenLevelList();
    auto items = ShownItems();
    ASSERT_TRUE(items.count(1) && items.count(2) && items.count(7));
    auto* events = engine::EventSystem::Current();
    ASSERT_NE(events, nullptr);
    // The lock look lies over the cell's button.
    Node* hit2 = events->Raycast(items[2]->node()->WorldPosition())->node();
    EXPECT_EQ(engine::EventSystem::FindHandlerNode<engine::IPointerClickHandler>(hit2), nullptr);
    Node* hit1 = events->Raycast(items[1]->node()->WorldPosition())->node();
    EXPECT_EQ(engine::EventSystem::FindHandlerNode<engine::IPointerClickHandler>(hit1), items[1]->node()->Find("Button"));

    // The click makes the level current and asks for its preview.
    const DataLevel& level7 = ctl->uiLevel->mAllLevels[6];
    items[7]->OnClick();
    EXPECT_EQ(ctl->mGameModeId, 0);
    EXPECT_EQ(ctl->mGameLevelId, 6);
    EXPECT_EQ(ctl->mGameLevelBrickType, level7.brick_type);
    EXPECT_EQ(ctl->mGameLevelTargetScore, level7.target_score);
    ASSERT_TRUE(ctl->uiTipGameLevel);
    EXPECT_EQ(TextOf(ctl->uiTipGameLevel->mlevelId), "Stage  7");
}

// The win dialog's part of the path: the win is recorded, the list is told whether it was the first one,
// and it is shown again.
class NextLevelTipTest : public LevelListTest {
protected:
    void WinAndReturn(int index, bool firstWin) {
        ctl->SetCurrentGameLevel(ctl->uiLevel->mAllLevels[index]);
        ctl->uiGameLevel->isFirstPlayThisLevel = firstWin;
        DataProgress::Instance()->CompleteGameLevel(0, index, 3, 900);
        ctl->uiLevel->SetTipToGameState();
        EXPECT_EQ(ctl->uiLevel->tipToJumpToGame, firstWin);
        ctl->uiLevel->Show(true);
    }
};

TEST_F(NextLevelTipTest, AFirstWinPlaysTheStarsThenOpensTheNextPreview) {
    for (int i = 0; i < 11; ++i) DataProgress::Instance()->CompleteGameLevel(0, i, 2, 500);
    StartToHome();
    OpenLevelList();
    ctl->uiLevel->Close(false);
    Frames(2);

    WinAndReturn(11, true);
    // The stars of level 12 come on one at a time.
    std::vector<int> counts;
    for (int i = 0; i < 240 && !ctl->uiTipGameLevel; ++i) {
        Frames(1);
        if (auto items = ShownItems(); items.count(12)) {
            int n = StarsShown(items[12]);
            if (counts.empty() || counts.back() != n) counts.push_back(n);
        }
    }
    // (The cell may first show its state from before the refresh.)
    ASSERT_GE(counts.size(), 4u);
    EXPECT_EQ(std::vector<int>(counts.end() - 5, counts.end()), (std::vector<int>{3, 0, 1, 2, 3}));
    ASSERT_TRUE(ctl->uiTipGameLevel);
    EXPECT_EQ(ctl->mGameLevelId, 12);
    EXPECT_EQ(TextOf(ctl->uiTipGameLevel->mlevelId), "Stage  13");
    EXPECT_FALSE(ctl->uiLevel->tipToJumpToGame);
    EXPECT_EQ(TextOf(ctl->uiLevel->mAchievement), "12/100");
    // While the tip was pending, the add-stars button stayed quiet; now it works again.
    ctl->uiTipGameLevel->Close(false);
    Frames(2);
}

TEST_F(NextLevelTipTest, ARepeatedWinOpensNothing) {
    for (int i = 0; i < 12; ++i) DataProgress::Instance()->CompleteGameLevel(0, i, 2, 500);
    StartToHome();
    OpenLevelList();
    ctl->uiLevel->Close(false);
    Frames(2);

    WinAndReturn(11, false);
    Frames(180);
    EXPECT_FALSE(ctl->uiTipGameLevel);
    EXPECT_EQ(ctl->mGameLevelId, 11);
    auto items = ShownItems();
    ASSERT_TRUE(items.count(12));
    EXPECT_EQ(StarsShown(items[12]), 3);
}

// ---------------------------------------------------------------- free gift

TEST(FreeGiftTime, HoursMinutesSeconds) {
    struct Case {
        int seconds;
        const char* text;
    };
    for (Case c : {Case{14400, "04:00:00"}, Case{14399, "03:59:59"}, Case{3661, "01:01:01"}, Case{59, "00:00:59"},
                   Case{0, "00:00:00"}})
        EXPECT_EQ(FreeGift::FormatTime(c.seconds), c.text) << c.seconds;
}

class FreeGiftTest : public LevelListTest {
protected:
    void SetUp() override {
        LevelListTest::SetUp();
        // The gift clock follows the game's own seconds.
        engine::WallClock::SetTickSource([this] { return eng.Time(); });
        engine::WallClock::Set(engine::WallClock::LocalMoment(2018, 10, 25) + 1000);
    }
    void TearDown() override {
        engine::WallClock::Reset();
        LevelListTest::TearDown();
    }
    FreeGift* Gift() { return ctl->uiLevel->mFreegift.get(); }
    Node* HitOverGift() {
        Node* button = Gift()->node()->Find("Button");
        return engine::EventSystem::Current()->Raycast(button->WorldPosition())->node();
    }
};

TEST_F(FreeGiftTest, CountsDownWhileShownWithTheLockOverTheButton) {
    StartToHome();
    OpenLevelList();
    FreeGift* gift = Gift();
    ASSERT_NE(gift, nullptr);
    EXPECT_TRUE(gift->mTimeCoroutine.IsRunning());
    EXPECT_EQ(TextOf(gift->mTimeText).substr(0, 5), "03:59");
    EXPECT_TRUE(gift->mLock->ActiveSelf());
    EXPECT_FALSE(gift->mUnlockAnim->node()->ActiveSelf());
    EXPECT_EQ(HitOverGift(), gift->mLock.get());
    const std::string shown = TextOf(gift->mTimeText);
    Frames(600);
    EXPECT_NE(TextOf(gift->mTimeText), shown);
    // The count shown runs a second ahead of the stored wait, which alone counts time.
    const int stored = DataUser::Instance()->GetUserData().timeToGetFreeGift;
    EXPECT_EQ(FreeGift::FormatTime(stored - 1), TextOf(gift->mTimeText));

    // Closing stops the count-down; the time spent away is taken off once on return, not twice.
    ctl->uiLevel->ShowMenu();
    Settle();
    EXPECT_FALSE(gift->mTimeCoroutine.IsRunning());
    const int left = DataUser::Instance()->GetUserData().timeToGetFreeGift;
    const double away = eng.Time();
    Frames(600);
    const int awaySeconds = int(eng.Time()) - int(away);
    ctl->uiMenu->BackKey();
    for (int i = 0; i < 60 && !ctl->uiLevel->IsShow(); ++i) Frames(1);
    Frames(3);
    const int now = DataUser::Instance()->GetUserData().timeToGetFreeGift;
    EXPECT_NEAR(now, left - awaySeconds - 1, 2);
}

class FreeGiftReadyTest : public FreeGiftTest, public ::testing::WithParamInterface<int> {};

TEST_P(FreeGiftReadyTest, ShowsGetWhenReadyAndAtOnceFromTheLastSecond) {
    DataUser::Instance()->SetTimeGetGift(GetParam());
    StartToHome();
    OpenLevelList();
    FreeGift* gift = Gift();
    EXPECT_EQ(TextOf(gift->mTimeText), "GET");
    EXPECT_FALSE(gift->mLock->ActiveSelf());
    EXPECT_TRUE(gift->mUnlockAnim->node()->ActiveSelf());
    EXPECT_TRUE(gift->mUnlockAnim->IsPlaying());
    Frames(2);
    EXPECT_FALSE(gift->mTimeCoroutine.IsRunning());
    // Nothing covers the button now, and it asks the controller for the gift pop-up.
    Node* hit = HitOverGift();
    EXPECT_EQ(engine::EventSystem::FindHandlerNode<engine::IPointerClickHandler>(hit), gift->node()->Find("Button"));
    {
        CapturedLog log(engine::LogLevel::Error);
        Click(gift->node(), "Button");
        EXPECT_TRUE(ctl->uiFreeGift || log.Contains("UIFreeGift"));
    }
    if (ctl->uiFreeGift) ctl->uiFreeGift->Close(false);

    // After a collection the timer starts again from four hours.
    gift->RestartShowTime();
    EXPECT_EQ(TextOf(gift->mTimeText), "03:59:59");
    EXPECT_TRUE(gift->mLock->ActiveSelf());
    EXPECT_FALSE(gift->mUnlockAnim->node()->ActiveSelf());
}
INSTANTIATE_TEST_SUITE_P(Remaining, FreeGiftReadyTest, ::testing::Values(0, 1));

}  // namespace
