#pragma once
// One pack of the pack menu: its name, star progress, unlock progress and state.
#include "data/DataProgress.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Text.h"
#include "menus/UIItem.h"
#include "shell/Callback.h"

class UIMenuItem : public UIItem {
public:
    // State decorations: open, completed, locked.
    engine::Ref<engine::Node> mOpen, mComplete, mLock;
    engine::Ref<engine::Text> mTitleText, mStarProgressText;
    // Fills as the total of completed levels approaches the end of this pack.
    engine::Ref<engine::Image> mUnlockProgress;
    DataGameMode mDataGameMode;
    Callback<> mOnClickCallback;
    int mFinishLevel = 0;

    // Instantiates "Prefabs/UIMenuItem" under parent; null when the template cannot be made.
    static UIMenuItem* Create(engine::Node* parent);

    void UpdateData(const DataGameMode& dataGameMode, int star, int finishLevel);
    void UpdateState(bool show) override;
    // Makes this pack current and runs the click callback. A locked pack is not refused here.
    void OnClick();
    void SetClickCallback(Callback<> callback) { mOnClickCallback = std::move(callback); }
    void UnlockGameMode() {}

    static void Describe(engine::ComponentType<UIMenuItem>& t) {
        UIItem::Describe(t);
        t.Field("mOpen", &UIMenuItem::mOpen);
        t.Field("mComplete", &UIMenuItem::mComplete);
        t.Field("mLock", &UIMenuItem::mLock);
        t.Field("mTitleText", &UIMenuItem::mTitleText);
        t.Field("mStarProgressText", &UIMenuItem::mStarProgressText);
        t.Field("mUnlockProgress", &UIMenuItem::mUnlockProgress);
        t.Handler("OnClick", &UIMenuItem::OnClick);
    }
};
