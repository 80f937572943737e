/*
 * Draws an amount before the pop-up shows, reveals it when the box opens, and pays it either when
 * the video ends or after closing. coinNum is both the number shown and the sum paid on closing,
 * while mPaid keeps the two payments from both happening. The callbacks hold a Ref to the pop-up
 * and test it before use.
 */
#include "menus/UIFreeGift.h"

#include "data/DataUser.h"
#include "data/Payments.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "menus/FreeGift.h"
#include "menus/UILevel.h"
#include "services/ads/AdSdk.h"
#include "shell/UIControl.h"

namespace {
void SetShown(const engine::Ref<engine::Node>& n, bool shown) {
    if (n) n->SetActive(shown);
}
}  // namespace

void UIFreeGift::BeforeShow() {
    SetShown(mStart, true);
    SetShown(mClose, true);
    SetShown(mWatchAds, false);
    SetShown(mLockWatchAds, false);
    SetShown(mOk, false);
    SetShown(mOpen, false);
    coinNum = kAmounts[size_t(engine::Random::Range(0, int(kAmounts.size())))];
    engine::Ref<UIFreeGift> self = this;
    afterCloseCallback += [self] {
        if (!self) return;
        // The coins and the restarted wait land in one commit; a gift doubled by video is paid already.
        if (!self->mPaid) payments::CollectFreeGift(self->coinNum);
        self->mPaid = true;
        if (!gUIControl) return;
        gUIControl->UpdateCoinsCount();
        if (gUIControl->uiLevel && gUIControl->uiLevel->mFreegift)
            gUIControl->uiLevel->mFreegift->ShowTimeAgain();
    };
    mDialogButtonClickReady = true;
}

void UIFreeGift::Open() {
    if (!mDialogButtonClickReady) return;
    // Cleared before the count starts, so a second tap during it returns at the top.
    mDialogButtonClickReady = false;
    SetShown(mOpen, true);
    SetShown(mClose, false);
    engine::Ref<UIFreeGift> self = this;
    auto opened = [self] {
        if (!self) return;
        SetShown(self->mStart, false);
        SetShown(self->mWatchAds, true);
        SetShown(self->mOk, true);
    };
    // With no score text there is no count to wait for, so the buttons appear at once.
    if (!mTextScore) {
        opened();
        return;
    }
    mTextScore->OnCompleteCallback = [self, opened] {
        if (self && self->mTextScore) self->mTextScore->OnCompleteCallback = {};
        opened();
    };
    mTextScore->Change(999, coinNum);
}

void UIFreeGift::WatchVideo() {
    if (!engine::Platform::IsAndroid() || mVideoWatched || !gUIControl) return;
    // Without a ready video only a notice is shown and no state changes, so the button can be
    // tried again.
    auto* ads = AdSdk::Instance();
    if (!ads || !ads->IsVideoReady()) {
        gUIControl->ShowVideoUnavailable();
        return;
    }
    engine::Ref<UIFreeGift> self = this;
    gUIControl->ShowVideoToPay([self] {
        if (self) self->VideoFinished();
    });
}

void UIFreeGift::VideoFinished() {
    // A repeated report of the same video must stop here, or coinNum would double again.
    if (mVideoWatched) return;
    mVideoWatched = true;
    // Three times the draw in all, paid now with the gift's wait restarted: a game stopped before the
    // pop-up closes neither keeps the gift ready nor loses the doubled part.
    if (!mPaid) payments::CollectDoubledFreeGift(coinNum);
    mPaid = true;
    if (gUIControl) gUIControl->UpdateCoinsCount();
    SetShown(mLockWatchAds, true);
    // Doubling has to follow the payment, which takes the plain draw: for a draw of 30 the payment
    // receives 30, then the text counts from 30 to 60.
    const int before = coinNum;
    coinNum *= 2;
    if (mTextScore) mTextScore->Change(before, coinNum);
}

PELLORIA_COMPONENT(UIFreeGift);
