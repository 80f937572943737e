/*
 * Fills the gift pop-up with either the amount or the come-back message.
 */
#include "menus/UITipGetGift.h"

#include "shell/UIControl.h"

void UITipGetGift::SetGiftText(int amount) {
    if (amount != 0) {
        if (mGiftBulb) mGiftBulb->SetActive(true);
        tipsNum = amount;
        if (mTipsNum) mTipsNum->SetText("+" + std::to_string(amount));
        if (mTipsDesc) mTipsDesc->SetText("Congratulations!\nGet Gift!");
    } else {
        if (mGiftBulb) mGiftBulb->SetActive(false);
        if (mTipsDesc) mTipsDesc->SetText("You have already solved it.\nCome back tomorrow!");
    }
    // Added to the callbacks rather than replacing them; each call of SetGiftText adds another
    // refresh.
    afterCloseCallback += [] {
        if (gUIControl) gUIControl->UpdateCoinsCount();
    };
}

PELLORIA_COMPONENT(UITipGetGift);
