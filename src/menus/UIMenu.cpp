/*
 * Keeps one fixed set of pack items on the first scroll page and refills it from the stored
 * progress at each showing. InitWidgets builds the items once; BeforeShow then hands them modes,
 * stars and the completed-level total, and scrolls to the top last, because that scroll is what
 * makes the items redraw their state. A click stores the pack and leads to the level dialog held
 * by the global UI control.
 */
#include "menus/UIMenu.h"

#include <string>

#include "data/DataProgress.h"
#include "menus/UILevel.h"
#include "menus/UISkin.h"
#include "shell/UIControl.h"

namespace {
constexpr int kMenuItemCount = 10;
}

void UIMenu::Awake() {
    if (mScrollController) mScrollController->SetMaxPageNum(1);
}

void UIMenu::InitWidgets() {
    node()->SetActive(true);
    CreateItems();
    node()->SetActive(false);
}

void UIMenu::CreateItems() {
    if (!mScrollController) return;
    const auto& pages = mScrollController->GetPages();
    engine::Node* page = pages.empty() ? nullptr : pages[0].get();
    if (!page) return;
    engine::Ref<UIMenu> self = this;
    for (int i = 0; i < kMenuItemCount; ++i) {
        UIMenuItem* item = UIMenuItem::Create(page);
        // Stops at the first failure, so the list can hold fewer than kMenuItemCount items.
        if (!item) break;
        item->node()->SetName("Pack" + std::to_string(i));
        item->SetClickCallback([self] {
            if (self) self->MenuItemClickCallback();
        });
        mMenuItemList.emplace_back(item);
    }
}

void UIMenu::BeforeShow() {
    UpdateElementState();
    UpdateCoinsNum();
    if (mScrollController) mScrollController->SetPageNum(1);
    auto* progress = DataProgress::Instance();
    if (progress) {
        const std::vector<DataGameMode> packs = progress->GetDataGameModes();
        const std::vector<int> stars = progress->GetGameModeStarsList();
        const int finished = progress->GetAllGameLevelCompleteProgress();
        // Items and packs are paired by index up to the shorter list, and a missing star entry
        // counts as 0.
        for (size_t i = 0; i < mMenuItemList.size() && i < packs.size(); ++i)
            if (UIMenuItem* item = mMenuItemList[i].get())
                item->UpdateData(packs[i], i < stars.size() ? stars[i] : 0, finished);
    }
    // Has to follow UpdateData: the jump ends in UpdateState for the page's items, which reads the
    // mode_state stored just above.
    if (mScrollController) mScrollController->LocateTargetVerticalItem(0, 0, false);
}

void UIMenu::UpdateElementState() {
    auto* progress = DataProgress::Instance();
    if (mStar) mStar->SetText(std::to_string(progress ? progress->GetStars() : 0));
}

void UIMenu::UpdateCoinsNum() {
    if (mCoin) mCoin->SetText(std::to_string(UIControl::CoinBalance()));
}

void UIMenu::MenuItemClickCallback() {
    if (gUIControl && gUIControl->uiLevel) JumpTo(gUIControl->uiLevel.get());
}

void UIMenu::ShowOption() {
    if (gUIControl) gUIControl->ShowOption();
}

void UIMenu::ShowQuest() {
    if (gUIControl) gUIControl->ShowQuest();
}

void UIMenu::AddStars() {
    if (gUIControl) gUIControl->ShowVideoAddStars();
}

void UIMenu::ShowSkin() {
    if (!gUIControl || !gUIControl->uiSkin) return;
    SetSonDialog(gUIControl->uiSkin.get());
    Close(false);
}

void UIMenu::BackKey() {
    if (HasFloatSonDialog()) return;
    if (gUIControl && gUIControl->uiLevel) JumpTo(gUIControl->uiLevel.get());
}

PELLORIA_COMPONENT(UIMenu);
