#pragma once
// The gift pop-up of the rewarded-video and download rewards: shows the amount; the caller pays it.
#include <string>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Text.h"
#include "shell/Callback.h"
#include "shell/UIFloatDialog.h"

class UITipGetGift : public UIFloatDialog {
public:
    engine::Ref<engine::Node> mGiftBulb;
    engine::Ref<engine::Text> mTipsNum, mTipsDesc;
    int tipsNum = 0;
    Callback<> onClickCallback;

    // A non-zero amount shows the gift, "+amount" and the congratulation; 0 the come-back message.
    // Either way the coin counters refresh when the pop-up has closed.
    void SetGiftText(int amount);
    // Kept for a caller that wants to know; nothing calls it back.
    void SetClickCallback(Callback<> callback) { onClickCallback = std::move(callback); }
    void OKBtn() { Close(true); }
    // Stays open on the back key: it is dismissed with its button.
    void BackKeyCheck() override {}

    static void Describe(engine::ComponentType<UITipGetGift>& t) {
        UIFloatDialog::Describe(t);
        t.Field("mGiftBulb", &UITipGetGift::mGiftBulb);
        t.Field("mTipsNum", &UITipGetGift::mTipsNum);
        t.Field("mTipsDesc", &UITipGetGift::mTipsDesc);
        t.Handler("OKBtn", &UITipGetGift::OKBtn);
    }
};
