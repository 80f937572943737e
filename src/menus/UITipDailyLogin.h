#pragma once
// The seven-day login pop-up.
//
// For now it keeps what the game controller hands it before showing; its own layout and buttons
// come with its screen.
#include "engine/Registry.h"
#include "shell/UIFloatDialog.h"
#include <vector>

class UITipDailyLogin : public UIFloatDialog {
public:
    // One per day, day 1 first: 2 collected earlier in the run, 1 today, 0 still to come.
    std::vector<int> mStates;

    void SetStates(const std::vector<int>& states) { mStates = states; }
    // Stays open on the back key: the reward is collected with its button.
    void BackKeyCheck() override {}

    static void Describe(engine::ComponentType<UITipDailyLogin>& t) {
        UIFloatDialog::Describe(t);
    }
};
