/*
 * Fills the endless lose dialog and turns its buttons into ways out of a lost game. Retry and a
 * paid continue queue their work on the after-close callback, while going home uses the after-jump
 * callback, so the play screen is touched only once the dialog is being left.
 * mDialogButtonClickReady lets one exit through: AfterShow sets it, and the first exit taken
 * clears it.
 */
#include "play/endless/UIEndlessLose.h"

#include <string>

#include "data/DataStatistics.h"
#include "data/DataUser.h"
#include "data/Payments.h"
#include "menus/RateController.h"
#include "menus/UIHome.h"
#include "play/endless/UIGameEndless.h"
#include "services/ads/AdSdk.h"
#include "shell/UIControl.h"

namespace {
UIGameEndless* PlayScreen() { return gUIControl ? gUIControl->uiGameEndless.get() : nullptr; }
void ShowSmartInterstitial() {
    auto* statistics = DataStatistics::Instance();
    if (auto* ads = AdSdk::Instance()) ads->ShowSmartInterstitial(statistics ? statistics->playTimes() : 0);
}
void SetShown(const engine::Ref<engine::Node>& n, bool on) {
    if (n) n->SetActive(on);
}
}  // namespace

// Reads the present callback, appends and stores it again, because setting alone would drop
// earlier actions. The new-record coins queued by BeforeShow therefore run ahead of what a button
// adds later.
void UIEndlessLose::AddAfterClose(Callback<> action) {
    Callback<> all = GetAfterCloseCallback();
    all += action;
    SetAfterCloseCallback(all);
}

void UIEndlessLose::BeforeShow() {
    UIGameEndless* play = PlayScreen();
    const int score = play ? play->mCurrentScore : 0;
    if (mEndlessScoreText) mEndlessScoreText->SetText(std::to_string(score));
    // Better than the best before this game; equal is no record.
    mNewRecord = play && play->mLastBestScore < score;
    // The list may hold fewer than two nodes, so each index is tested before use.
    if (mNewRecordRewards.size() > 0) SetShown(mNewRecordRewards[0], mNewRecord);
    if (mNewRecordRewards.size() > 1) SetShown(mNewRecordRewards[1], !mNewRecord);
    if (mNewRecord)
        AddAfterClose([] {
            if (auto* user = DataUser::Instance()) user->AddUserCoins(kNewRecordCoins);
            if (UIGameEndless* p = PlayScreen()) p->UpdateCoinsNum();
        });
}

void UIEndlessLose::AfterShow() {
    if (mFireParticle) mFireParticle->Play();
    auto* rate = RateController::Instance();
    if (rate && rate->IsShowRate() && gUIControl) gUIControl->ShowRate();
    mDialogButtonClickReady = true;
}

void UIEndlessLose::Retry() {
    UIGameEndless* play = PlayScreen();
    if (!mDialogButtonClickReady || !play) return;
    mDialogButtonClickReady = false;
    play->mFinishedGame = true;
    // The new game starts only after the close, behind the interstitial call; the play screen is
    // looked up again then instead of being kept from the click.
    AddAfterClose([] {
        ShowSmartInterstitial();
        if (UIGameEndless* p = PlayScreen()) p->GameRetry();
    });
    Close(true);
}

void UIEndlessLose::BackHome() {
    UIGameEndless* play = PlayScreen();
    if (!mDialogButtonClickReady || !play || !gUIControl->uiHome) return;
    mDialogButtonClickReady = false;
    play->mFinishedGame = true;
    // A jump runs only the after-jump actions, so the new-record coins are paid here on this path.
    const bool record = mNewRecord;
    SetAfterJumpToCallback([record] {
        if (record)
            if (auto* user = DataUser::Instance()) user->AddUserCoins(kNewRecordCoins);
        ShowSmartInterstitial();
        if (UIGameEndless* p = PlayScreen()) p->GameBackHome(false);
        if (gUIControl) gUIControl->UpdateCoinsCount();
    });
    JumpTo(gUIControl->uiHome.get());
}

void UIEndlessLose::GameContinue() {
    if (!mDialogButtonClickReady || !gUIControl) return;
    // The payment pop-up calls back after this method has ended, so the dialog's reference is
    // tested again before use.
    engine::Ref<UIEndlessLose> self = this;
    gUIControl->ShowPayConfirm("Continue The Challenge!", kContinuePrice, [self] {
        if (self) self->ConfirmContinue();
    });
}

void UIEndlessLose::ConfirmContinue() {
    // Tested when the button was pressed; a confirmed payment after another button has acted does nothing.
    if (!mDialogButtonClickReady) return;
    mDialogButtonClickReady = false;
    AddAfterClose([] {
        // The coins and the board the continue saves land in one commit.
        payments::PayFor(kContinuePrice, [] {
            if (UIGameEndless* p = PlayScreen()) p->GameContinue();
        });
        if (UIGameEndless* p = PlayScreen()) p->UpdateCoinsNum();
    });
    Close(true);
}

void UIEndlessLose::WatchAds() {
    // Leaves mDialogButtonClickReady set, so the other buttons still work after a video offer.
    if (gUIControl) gUIControl->OfferGiftVideo();
}

void UIEndlessLose::BackKeyCheck() {
    // BackHome makes its own ready test, so a back key taken before AfterShow has run leaves
    // nothing half done.
    if (TakeBackKey()) BackHome();
}

PELLORIA_COMPONENT(UIEndlessLose);
