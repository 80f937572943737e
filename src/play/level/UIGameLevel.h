#pragma once
// The level play screen.
//
// For now it carries what start-up and the game controller use: InitWidgets (the framework's: the
// view starts hidden) and the coin balance.
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "shell/UIDialog.h"

class UIGameLevel : public UIDialog {
public:
    // The coin balance shown on this screen.
    engine::Ref<engine::Text> mCoin;

    void UpdateCoinsNum();
    // The play screen answers the back key itself (the pause pop-up), not by closing.
    void BackKeyCheck() override {}

    static void Describe(engine::ComponentType<UIGameLevel>& t) {
        UIDialog::Describe(t);
        t.Field("mCoin", &UIGameLevel::mCoin);
    }
};
