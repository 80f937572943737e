/*
 * Fills the skin screen with one item per theme entry and tracks which one is in use. InitWidgets
 * builds the items; each BeforeShow then hands them the current theme states by index, so the list
 * order must stay the theme order. A pick on an item comes back through UpdateSelectedItem.
 */
#include "menus/UISkin.h"

#include <string>

#include "data/DataTheme.h"
#include "shell/UIControl.h"

void UISkin::Awake() {
    if (mScrollController) mScrollController->SetMaxPageNum(1);
}

void UISkin::InitWidgets() {
    node()->SetActive(true);
    CreateItems();
    node()->SetActive(false);
}

void UISkin::CreateItems() {
    // A filled list is left alone, so calling this again adds no duplicates.
    if (!mScrollController || !mSkinItemList.empty()) return;
    const auto& pages = mScrollController->GetPages();
    engine::Node* page = pages.empty() ? nullptr : pages[0].get();
    auto* themes = DataTheme::Instance();
    if (!page || !themes) return;
    const int count = int(themes->GetDataThemes().size());
    for (int i = 0; i < count; ++i) {
        UISkinItem* item = UISkinItem::Create(page);
        if (!item) break;
        item->node()->SetName("Skin" + std::to_string(i));
        item->SetData(i);
        mSkinItemList.emplace_back(item);
    }
}

void UISkin::BeforeShow() {
    UpdateCoinsNum();
    if (mScrollController) mScrollController->SetPageNum(1);
    if (auto* themes = DataTheme::Instance()) mAllThemes = themes->GetDataThemes();
    for (size_t i = 0; i < mSkinItemList.size() && i < mAllThemes.size(); ++i) {
        UISkinItem* item = mSkinItemList[i].get();
        if (!item) continue;
        item->UpdateData(mAllThemes[i]);
        if (mAllThemes[i] == DataTheme::InUse) {
            mCurrentThemeIndex = int(i);
            mSelectedItem = item;
        }
    }
    // Integer division turns a skin index into its row: skin 7 gives 7 / 3 = row 2. If no state is
    // InUse, the index from before is kept.
    if (mScrollController) mScrollController->LocateTargetVerticalItem(mCurrentThemeIndex / 3, 2, false);
}

void UISkin::UpdateCoinsNum() {
    if (mCoin) mCoin->SetText(std::to_string(UIControl::CoinBalance()));
}

void UISkin::UpdateSelectedItem(UISkinItem* item) {
    // Picking the current item again must not turn it back to owned, because Select has already
    // drawn it as in use.
    if (mSelectedItem && mSelectedItem.get() != item) mSelectedItem->Unselect();
    mSelectedItem = item;
    if (item) mCurrentThemeIndex = item->mId;
}

void UISkin::AddStars() {
    if (gUIControl) gUIControl->ShowVideoAddStars();
}

void UISkin::DoAfterClose() {
    // A son dialog takes precedence over the parent; just one of them is shown.
    if (sonDialog)
        sonDialog->Show(true);
    else if (parentDialog)
        parentDialog->Show(false);
    RunOnce(afterCloseCallback);
    AfterClose();
    node()->SetActive(false);
}

PELLORIA_COMPONENT(UISkin);
