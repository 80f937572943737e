#pragma once
// The ball-skin screen: the 39 skins three to a row, scrolled at once to the row of the skin in use.
#include <vector>

#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Text.h"
#include "menus/UIScrollRectVerticalController.h"
#include "menus/UISkinItem.h"
#include "shell/UIDialog.h"

class UISkin : public UIDialog {
public:
    engine::Ref<engine::Text> mCoin;
    engine::Ref<UIScrollRectVerticalController> mScrollController;
    std::vector<int> mAllThemes;
    // The items in skin order.
    std::vector<engine::Ref<UISkinItem>> mSkinItemList;
    int mCurrentThemeIndex = 0;
    engine::Ref<UISkinItem> mSelectedItem;

    void Awake() override;
    // Called once at start-up: builds the items while the screen is briefly active.
    void InitWidgets() override;
    void CreateItems();
    void BeforeShow() override;
    void UpdateCoinsNum();
    // The item put in use; the one in use before becomes owned.
    void UpdateSelectedItem(UISkinItem* item);
    void AddStars();
    // The screen it came from shows again without its animation; a son shows with its animation.
    void DoAfterClose() override;

    static void Describe(engine::ComponentType<UISkin>& t) {
        UIDialog::Describe(t);
        t.Field("mCoin", &UISkin::mCoin);
        t.Field("mScrollController", &UISkin::mScrollController);
        t.Handler("AddStars", &UISkin::AddStars);
    }
};
