/*
 * Fills a skin offer and gates its purchase. SetData stores the price and callback that PayConfirm
 * later uses, so it has to run first.
 */
#include "menus/UITipSkinPayConfirm.h"

#include <cstdlib>

#include "shell/UIControl.h"

void UITipSkinPayConfirm::SetData(int id, const std::string& name, int price, int unlockKind,
                                  Callback<> confirmCallback) {
    mId = id;
    mName = name;
    mPrice = price;
    mUnlockKind = unlockKind;
    mConfirmCallback = std::move(confirmCallback);
    if (mBallImage && gUIControl && id >= 0 && id < int(gUIControl->mSkins.size())) {
        mBallImage->sprite = gUIControl->mSkins[size_t(id)];
        mBallImage->SetNativeSize();
        mBallImage->node()->SetLocalScale(0.8f);
    }
    if (Title) Title->SetText(name);
    // At most one button shows: kind 1 leaves only mBuyBtn, and a value outside 0 to 2 hides all
    // three.
    if (mLevelBtn) mLevelBtn->SetActive(unlockKind == 2);
    if (mBuyBtn) mBuyBtn->SetActive(unlockKind == 1);
    if (mWatchVideoBtn) mWatchVideoBtn->SetActive(unlockKind == 0);
    if (mPriceText) mPriceText->SetText(std::to_string(price));
    // The sign is dropped here: -20 reads as 20.
    if (mLevelText) mLevelText->SetText("Solve  " + std::to_string(std::abs(price)) + "  Stage");
}

void UITipSkinPayConfirm::PayConfirm() {
    if (mConfirmed) return;
    if (UIControl::CoinBalance() < mPrice) {
        if (gUIControl) gUIControl->ShowNoStars();
        return;
    }
    // Set only past the balance check, so a player short of coins can press again.
    mConfirmed = true;
    afterCloseCallback += mConfirmCallback;
    Close(true);
}

PELLORIA_COMPONENT(UITipSkinPayConfirm);
