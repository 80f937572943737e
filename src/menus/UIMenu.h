#pragma once
// The pack list: one item per pack with its name, stars, unlock progress and state; choosing a pack
// opens its level list.
#include <vector>

#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "menus/UIMenuItem.h"
#include "menus/UIScrollRectVerticalController.h"
#include "shell/UIDialog.h"

class UIMenu : public UIDialog {
public:
    // Total stars and the coin balance.
    engine::Ref<engine::Text> mStar;
    engine::Ref<engine::Text> mCoin;
    engine::Ref<UIScrollRectVerticalController> mScrollController;
    std::vector<engine::Ref<UIMenuItem>> mMenuItemList;

    void Awake() override;
    // Builds the items once at start-up; the menu stays hidden.
    void InitWidgets() override;
    void CreateItems();
    void BeforeShow() override;
    void UpdateElementState();
    void UpdateCoinsNum();
    void MenuItemClickCallback();
    void ShowOption();
    void ShowQuest();
    void AddStars();
    void ShowSkin();
    // With no pop-up open, back returns to the level list.
    void BackKey() override;

    static void Describe(engine::ComponentType<UIMenu>& t) {
        UIDialog::Describe(t);
        t.Field("mStar", &UIMenu::mStar);
        t.Field("mCoin", &UIMenu::mCoin);
        t.Field("mScrollController", &UIMenu::mScrollController);
        t.Handler("ShowOption", &UIMenu::ShowOption);
        t.Handler("ShowQuest", &UIMenu::ShowQuest);
        t.Handler("AddStars", &UIMenu::AddStars);
        t.Handler("ShowSkin", &UIMenu::ShowSkin);
        t.Handler("BackKey", &UIMenu::BackKey);
    }
};
