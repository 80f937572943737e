#pragma once
// Confirms unlocking a ball skin (coins, a video or a level count).
//
// For now it keeps what the game controller hands it before showing; its own layout and buttons
// come with its screen.
#include "engine/Registry.h"
#include "shell/Callback.h"
#include "shell/UIFloatDialog.h"
#include <string>

class UITipSkinPayConfirm : public UIFloatDialog {
public:
    int mId = 0;
    std::string mName;
    int mPrice = 0;
    // 0 watch a video, 1 pay coins, 2 solve levels.
    int mUnlockKind = 0;
    Callback<> mConfirmCallback;

    void SetData(int id, const std::string& name, int price, int unlockKind, Callback<> confirmCallback);

    static void Describe(engine::ComponentType<UITipSkinPayConfirm>& t) {
        UIFloatDialog::Describe(t);
    }
};
