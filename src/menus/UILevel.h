#pragma once
// The level list of the current pack: a hundred cells on a winding path in a recycling grid, the pack's
// progress, coins and total stars, and the free-gift widget. After the first win of a level it plays
// that level's stars and opens the next level's preview by itself.
#include <vector>

#include "data/DataLevel.h"
#include "data/DataProgress.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/ScrollView.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "menus/FreeGift.h"
#include "shell/UIDialog.h"

class UILevel : public UIDialog {
public:
    static constexpr int AllLevelCount = 1000;
    static constexpr int CurrentPageLevelCount = 100;
    static constexpr int GridColumns = 5;

    // Pack progress ("37/100"), coins, total stars.
    engine::Ref<engine::Text> mAchievement, mCoin, mStar;
    // The current pack's name (optional).
    engine::Ref<engine::Text> mPackName;
    engine::Ref<engine::RecyclingGridList> mScrollController;
    engine::Ref<FreeGift> mFreegift;
    std::vector<DataLevel> mAllLevels;
    std::vector<DataGameLevel> mAllLevelsAchievement;
    // Leading progress of the current pack.
    int mCurrentLevelIndex = 0;
    // Set by the win dialog after a first win: animate that level, then offer the next one.
    bool tipToJumpToGame = false;

    // Slot of the grid <-> level index within the pack (the mapping is its own inverse): each pair of
    // rows holds ten levels, the upper row left to right, the lower one right to left.
    static int PathOrder(int index);

    // Builds the screen once during start-up (a frame task the controller waits for).
    engine::Task InitLevels();
    void BeforeShow() override;
    void AfterShow() override { ShowTipNextLevel(); }
    void AfterClose() override;
    void UpdateCoinsNum();
    void UpdateElementState();
    // Item provider of the grid: the cell for a slot, or null past the pack's last level.
    engine::Node* OnGetItemByIndex(engine::RecyclingGridList& list, int index);
    void SetTipToGameState();
    void ShowTipNextLevel();
    bool GetTipToJumpToGame() const { return tipToJumpToGame; }
    void SetTipToJumpToGame(bool on) { tipToJumpToGame = on; }

    void ShowOption();
    void ShowQuest();
    void ShowSkin();
    void ShowMenu();
    // Back to the title screen.
    void ShowHome();
    void AddStars();
    // With no pop-up open, back asks the ad layer for its quit dialog.
    void BackKey() override;

    static void Describe(engine::ComponentType<UILevel>& t) {
        UIDialog::Describe(t);
        t.Field("mAchievement", &UILevel::mAchievement);
        t.Field("mCoin", &UILevel::mCoin);
        t.Field("mStar", &UILevel::mStar);
        t.Field("mPackName", &UILevel::mPackName);
        t.Field("mScrollController", &UILevel::mScrollController);
        t.Field("mFreegift", &UILevel::mFreegift);
        t.Handler("ShowOption", &UILevel::ShowOption);
        t.Handler("ShowQuest", &UILevel::ShowQuest);
        t.Handler("ShowSkin", &UILevel::ShowSkin);
        t.Handler("ShowMenu", &UILevel::ShowMenu);
        t.Handler("ShowHome", &UILevel::ShowHome);
        t.Handler("AddStars", &UILevel::AddStars);
        t.Handler("BackKey", &UILevel::BackKey);
    }

private:
    // Copies the first hundred level records of the controller's current pack.
    void ReadPackProgress();
    int CurrentPack() const;
    // Slots the item provider fills: the pack's levels.
    int FilledSlotCount() const;
    void EndGridAtLastLevel();
};
