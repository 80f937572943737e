/*
 * Serves the grid from two copies: the catalogue in mAllLevels and the current pack's records in
 * mAllLevelsAchievement. InitLevels builds the grid once, and BeforeShow then reads the progress
 * again, refreshes the cells and scrolls to the player's position. PathOrder translates between
 * grid slots and level indexes wherever the two meet. After a first win, tipToJumpToGame carries
 * the request from the game to AfterShow, which replays the stars and opens the next preview.
 */
#include "menus/UILevel.h"

#include <algorithm>
#include <string>

#include "data/DataLevelManager.h"
#include "menus/UIHome.h"
#include "menus/UILevelItem.h"
#include "menus/UIMenu.h"
#include "menus/UISkin.h"
#include "play/level/UIGameLevel.h"
#include "services/ads/AdSdk.h"
#include "shell/UIControl.h"

using engine::Node;

// Mirrors the lower row of each ten: slots 5, 6, 7, 8, 9 hold levels 9, 8, 7, 6, 5. The middle
// slot maps to itself and so falls to the default, as the upper row does.
int UILevel::PathOrder(int index) {
    switch ((index + 1) % 10) {
        case 6: return index + 4;
        case 7: return index + 2;
        case 9: return index - 2;
        case 0: return index - 4;
        default: return index;
    }
}

int UILevel::CurrentPack() const { return gUIControl ? gUIControl->mGameModeId : 0; }

void UILevel::ReadPackProgress() {
    // Cleared first, so an early return leaves no records of another pack behind and the grid has
    // no slots to fill.
    mAllLevelsAchievement.clear();
    auto* progress = DataProgress::Instance();
    const int pack = CurrentPack();
    if (!progress || pack < 0 || pack >= int(progress->mDataGameModes.size())) return;
    const auto& levels = progress->mDataGameModes[pack].mode_levels;
    const size_t count = std::min(levels.size(), size_t(CurrentPageLevelCount));
    mAllLevelsAchievement.assign(levels.begin(), levels.begin() + count);
}

// Spreads the start-up work over several frames, giving up the frame after each step. The screen
// is active while it is built and hidden again at the end.
engine::Task UILevel::InitLevels() {
    // Step 1
    node()->SetActive(true);
    co_await engine::NextFrame();

    // Step 2
    mAllLevels.clear();
    if (auto* manager = DataLevelManager::Instance()) {
        std::vector<DataLevel> all = manager->GetAllLevelData();
        if (all.size() > size_t(AllLevelCount)) all.resize(AllLevelCount);
        mAllLevels = std::move(all);
    }
    co_await engine::NextFrame();

    // Step 3
    if (auto* progress = DataProgress::Instance(); progress && gUIControl)
        gUIControl->mGameModeId = progress->GetCurrentGameModeIndex();
    // Has to follow the assignment of mGameModeId, which CurrentPack reads.
    ReadPackProgress();
    co_await engine::NextFrame();

    // Step 4
    if (mScrollController) {
        engine::Ref<UILevel> self = this;
        mScrollController->InitGridView(AllLevelCount, GridColumns, {20, 20}, {100, 100},
                                        [self](engine::RecyclingGridList& list, int index) -> Node* {
                                            return self ? self->OnGetItemByIndex(list, index) : nullptr;
                                        });
        // The grid was created for the whole catalogue of 1000; a full pack cuts it to 100 slots.
        EndGridAtLastLevel();
    }
    co_await engine::NextFrame();

    // Step 5
    if (mScrollController) mScrollController->MovePanelToItemIndex(mCurrentLevelIndex - 5);
    node()->SetActive(false);
}

// Turns a slot into a level of the pack and then into a catalogue index. In pack 2, slot 6 holds
// level 8, so the cell shows catalogue row 208 and is named "Level209".
Node* UILevel::OnGetItemByIndex(engine::RecyclingGridList& list, int index) {
    if (index < 0 || index >= int(mAllLevels.size()) || index >= int(mAllLevelsAchievement.size())) return nullptr;
    const int level = PathOrder(index);
    const int global = level + CurrentPack() * CurrentPageLevelCount;
    // The mapped level needs a test of its own, since it can lie beyond the slot: with 7 records,
    // slot 5 passes the first test but maps to level 9.
    if (level < 0 || level >= int(mAllLevelsAchievement.size()) || global < 0 || global >= int(mAllLevels.size()))
        return nullptr;
    Node* n = list.NewListItem("UILevelItem");
    UILevelItem* item = n ? n->GetComponent<UILevelItem>() : nullptr;
    if (!item) return n;
    // Named by the level's number, so every cell has a path of its own.
    n->SetName("Level" + std::to_string(global + 1));
    item->UpdateData(mAllLevelsAchievement[level], mAllLevels[global]);
    return n;
}

// A slot needs both a progress record and a catalogue row, so the shortest list decides.
int UILevel::FilledSlotCount() const {
    return int(std::min({mAllLevelsAchievement.size(), mAllLevels.size(), size_t(AllLevelCount)}));
}

void UILevel::EndGridAtLastLevel() {
    // The grid would find its end only when it first asks for the slot past the last level; knowing it
    // now keeps a fling from carrying the list into empty rows before it springs back.
    if (mScrollController && mScrollController->ItemCount() > FilledSlotCount())
        mScrollController->SetListItemCount(FilledSlotCount());
}

void UILevel::BeforeShow() {
    UpdateCoinsNum();
    UpdateElementState();
    if (mFreegift) mFreegift->StartShowTime();
    if (auto* progress = DataProgress::Instance()) progress->GetDataGameModes();
    // The records are a copy, so without this read the cells and the total would still show the
    // progress from before the last game.
    ReadPackProgress();
    auto* progress = DataProgress::Instance();
    mCurrentLevelIndex = progress ? progress->GetGameModeLevelCompleteProgress(CurrentPack()) : 0;
    if (mAchievement)
        mAchievement->SetText(std::to_string(mCurrentLevelIndex) + "/" + std::to_string(mAllLevelsAchievement.size()));
    if (mPackName && gUIControl && CurrentPack() >= 0 && CurrentPack() < int(gUIControl->mPacksName.size()))
        mPackName->SetText(gUIControl->mPacksName[CurrentPack()]);
    if (mScrollController) {
        EndGridAtLastLevel();
        mScrollController->RefreshAllShownItem();
        // Five slots are one row, so the list starts a row above the player's position: progress
        // 37 scrolls to slot 32. PathOrder stays within a row, so the unmapped index is good
        // enough here.
        mScrollController->MovePanelToItemIndex(mCurrentLevelIndex - 5);
    }
}

void UILevel::AfterClose() {
    if (mFreegift) mFreegift->StopShowTime();
}

void UILevel::UpdateCoinsNum() {
    if (mCoin) mCoin->SetText(std::to_string(UIControl::CoinBalance()));
}

void UILevel::UpdateElementState() {
    auto* progress = DataProgress::Instance();
    if (mStar) mStar->SetText(std::to_string(progress ? progress->GetStars() : 0));
}

void UILevel::SetTipToGameState() {
    tipToJumpToGame = gUIControl && gUIControl->uiGameLevel && gUIControl->uiGameLevel->isFirstPlayThisLevel;
}

void UILevel::ShowTipNextLevel() {
    if (!tipToJumpToGame) return;
    // PathOrder is its own inverse, so it also turns a level into its slot: level 5 of the pack
    // sits in slot 9.
    const int slot = gUIControl ? PathOrder(gUIControl->mGameLevelId) : -1;
    Node* n = mScrollController && slot >= 0 ? mScrollController->GetShownItemByItemIndex(slot) : nullptr;
    UILevelItem* item = n ? n->GetComponent<UILevelItem>() : nullptr;
    if (!item) {
        // With no cell on show there is nothing to animate; dropping the request also lets
        // AddStars work again.
        tipToJumpToGame = false;
        return;
    }
    engine::Ref<UILevel> self = this;
    item->ShowStarsAnimation([self] {
        if (!self) return;
        if (gUIControl) gUIControl->ShowTipGameLevelAuto();
        self->tipToJumpToGame = false;
    });
}

void UILevel::ShowOption() {
    if (gUIControl) gUIControl->ShowOption();
}

void UILevel::ShowQuest() {
    if (gUIControl) gUIControl->ShowQuest();
}

void UILevel::ShowSkin() {
    if (!gUIControl || !gUIControl->uiSkin) return;
    SetSonDialog(gUIControl->uiSkin.get());
    Close(false);
}

void UILevel::ShowMenu() {
    if (!gUIControl || !gUIControl->uiMenu) return;
    // The next screen is named before Close, which hands over to it.
    SetSonDialog(gUIControl->uiMenu.get());
    Close(true);
}

void UILevel::ShowHome() {
    if (!gUIControl || !gUIControl->uiHome) return;
    SetSonDialog(gUIControl->uiHome.get());
    Close(true);
}

void UILevel::AddStars() {
    // Refused while the star replay is pending, so the video offer does not get in the way of the
    // preview about to open.
    if (!tipToJumpToGame && gUIControl) gUIControl->ShowVideoAddStars();
}

void UILevel::BackKey() {
    if (HasFloatSonDialog()) return;
    if (auto* ads = AdSdk::Instance()) ads->ShowQuit();
}

PELLORIA_COMPONENT(UILevel);
