/*
 * Checks the coin balance against a stored price and passes the payment on to a callback that runs
 * after closing; SetData must run before PayConfirm, which reads both.
 */
#include "menus/UITipPayConfirm.h"

#include "engine/Log.h"
#include "shell/UIControl.h"

void UITipPayConfirm::SetData(const std::string& desc, int price, Callback<> confirmCallback) {
    if (mGoodsDesc) mGoodsDesc->SetText(desc);
    if (mPriceText) mPriceText->SetText(std::to_string(price));
    mPrice = price;
    mConfirmCallback = std::move(confirmCallback);
}

void UITipPayConfirm::PayConfirm() {
    // A second tap while the pop-up animates out must not pay twice.
    if (mPaying) return;
    if (UIControl::CoinBalance() < mPrice) {
        if (gUIControl) gUIControl->ShowNoStars();
        else engine::LogWarning("UITipPayConfirm: no game controller for the no-coins tip");
        return;
    }
    // Set only past the balance check, so a player short of coins can tap again.
    mPaying = true;
    afterCloseCallback += mConfirmCallback;
    Close(true);
}

PELLORIA_COMPONENT(UITipPayConfirm);
