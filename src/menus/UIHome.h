#pragma once
// The title screen.
//
// For now it carries what start-up and the game controller use: InitWidgets (the framework's: the
// view starts hidden) and the coin balance.
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "shell/UIDialog.h"

class UIHome : public UIDialog {
public:
    // The coin balance shown on this screen.
    engine::Ref<engine::Text> mCoin;

    void UpdateCoinsNum();
    void BeforeShow() override { UpdateCoinsNum(); }
    // With no pop-up open, back asks the ad layer for its quit dialog instead of closing the title.
    void BackKey() override;

    static void Describe(engine::ComponentType<UIHome>& t) {
        UIDialog::Describe(t);
        t.Field("mCoin", &UIHome::mCoin);
    }
};
