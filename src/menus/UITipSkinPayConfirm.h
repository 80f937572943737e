#pragma once
// Confirms getting a ball skin: the skin, its name, and one button: pay its coins, watch a video, or
// (for a level skin) the level that grants it. The confirm action runs once the pop-up has closed.
#include <string>

#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Text.h"
#include "shell/Callback.h"
#include "shell/UIFloatDialog.h"

class UITipSkinPayConfirm : public UIFloatDialog {
public:
    engine::Ref<engine::Image> mBallImage;
    engine::Ref<engine::Text> Title;
    engine::Ref<engine::Node> mBuyBtn, mWatchVideoBtn, mLevelBtn;
    engine::Ref<engine::Text> mPriceText, mLevelText;
    int mId = 0;
    std::string mName;
    int mPrice = 0;
    // 0 watch a video, 1 pay coins, 2 solve levels.
    int mUnlockKind = 0;
    Callback<> mConfirmCallback;

    void SetData(int id, const std::string& name, int price, int unlockKind, Callback<> confirmCallback);
    // Short of coins: the not-enough tip opens over this one, which stays. Otherwise closes and confirms.
    void PayConfirm();

    static void Describe(engine::ComponentType<UITipSkinPayConfirm>& t) {
        UIFloatDialog::Describe(t);
        t.Field("mBallImage", &UITipSkinPayConfirm::mBallImage);
        t.Field("Title", &UITipSkinPayConfirm::Title);
        t.Field("mBuyBtn", &UITipSkinPayConfirm::mBuyBtn);
        t.Field("mWatchVideoBtn", &UITipSkinPayConfirm::mWatchVideoBtn);
        t.Field("mLevelBtn", &UITipSkinPayConfirm::mLevelBtn);
        t.Field("mPriceText", &UITipSkinPayConfirm::mPriceText);
        t.Field("mLevelText", &UITipSkinPayConfirm::mLevelText);
        t.Handler("PayConfirm", &UITipSkinPayConfirm::PayConfirm);
    }

private:
    bool mConfirmed = false;
};
