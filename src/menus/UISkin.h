#pragma once
// The ball-skin screen.
//
// For now it carries what start-up and the game controller use: InitWidgets (the framework's: the
// view starts hidden) and the coin balance.
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "shell/UIDialog.h"

class UISkin : public UIDialog {
public:
    // The coin balance shown on this screen.
    engine::Ref<engine::Text> mCoin;

    void UpdateCoinsNum();

    static void Describe(engine::ComponentType<UISkin>& t) {
        UIDialog::Describe(t);
        t.Field("mCoin", &UISkin::mCoin);
    }
};
