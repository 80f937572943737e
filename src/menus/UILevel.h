#pragma once
// The level list of the current pack.
//
// For now it carries what start-up and the game controller use: InitWidgets (the framework's: the
// view starts hidden) and the coin balance.
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "shell/UIDialog.h"

class UILevel : public UIDialog {
public:
    // The coin balance shown on this screen.
    engine::Ref<engine::Text> mCoin;

    void UpdateCoinsNum();
    // True when the screen should open the next level's preview on its next show.
    bool tipToJumpToGame = false;
    // Called by the win dialog before it returns here: a level won for the first time leads on to the
    // next one's preview.
    void SetTipToGameState();
    // Builds the screen once during start-up (a frame task the controller waits for).
    engine::Task InitLevels();

    static void Describe(engine::ComponentType<UILevel>& t) {
        UIDialog::Describe(t);
        t.Field("mCoin", &UILevel::mCoin);
    }
};
