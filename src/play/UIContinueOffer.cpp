/*
 * Runs a countdown that ends in one of two exits: the lose dialog when time is up, or continued
 * play after a watched video. BeforeShow resets the display and AfterShow starts the task. Both
 * exits share mLeaving, so the first one wins, and child pop-ups hold the countdown through
 * mPauseCountDownTime.
 */
#include "play/UIContinueOffer.h"

#include "engine/Platform.h"
#include "services/ads/AdSdk.h"
#include "services/analytics/AnalyticsManager.h"
#include "shell/UIControl.h"

void UIContinueOffer::ShowSeconds() {
    if (mCountDownTime) mCountDownTime->SetText(std::to_string(mSeconds));
}

void UIContinueOffer::BeforeShow() {
    mSeconds = kSeconds;
    ShowSeconds();
    if (mRingImage) mRingImage->SetFillAmount(1);
}

void UIContinueOffer::AfterShow() {
    StopTask(mCountDownTimeCoroutine);
    mCountDownTimeCoroutine = StartTask(CountDownTime());
}

engine::Task UIContinueOffer::CountDownTime() {
    co_await engine::WaitSeconds(kStartDelay);
    for (int i = 0; i < kSteps; ++i) {
        // Falls from 249/250 on the first step to 0 on the last.
        if (mRingImage) mRingImage->SetFillAmount(float(kSteps - 1 - i) / float(kSteps));
        // Steps 50, 100, 150, 200 and 250 each take a second off, so 5 ends at 0.
        if ((i + 1) % 50 == 0) {
            --mSeconds;
            ShowSeconds();
        }
        co_await engine::NextPhysicsStep();
        while (mPauseCountDownTime) co_await engine::NextFrame();
    }
    if (mLeaving) co_return;
    // Set before closing, so a video that ends during the close no longer continues play.
    mLeaving = true;
    SetAfterCloseCallback(LoseOpener());
    Close(true);
}

void UIContinueOffer::WatchVideo() {
    if (mLeaving || !engine::Platform::IsAndroid() || !gUIControl) return;
    auto* ads = AdSdk::Instance();
    const std::string event = WatchVideoEvent();
    if (!ads || !ads->IsVideoReady()) {
        if (auto* a = AnalyticsManager::Instance()) a->OnEvent(event, "false");
        gUIControl->ShowVideoUnavailable();
        return;
    }
    engine::Ref<UIContinueOffer> self = this;
    gUIControl->ShowVideoToPay([self, event] {
        UIContinueOffer* offer = self.get();
        // A video that ends after the offer has gone no longer continues anything.
        if (!offer || offer->mLeaving) return;
        if (auto* a = AnalyticsManager::Instance()) a->OnEvent(event, "true");
        offer->ContinuePlay();
        offer->StopTask(offer->mCountDownTimeCoroutine);
        offer->mLeaving = true;
        offer->Close(true);
    });
}

void UIContinueOffer::SignInFloatSonDialog(QZView* floatson) {
    mPauseCountDownTime = true;
    QZView::SignInFloatSonDialog(floatson);
}

void UIContinueOffer::SignOutFloatSonDialog(QZView* floatson) {
    QZView::SignOutFloatSonDialog(floatson);
    // Asked after the base call, so another pop-up still open keeps the hold.
    mPauseCountDownTime = HasFloatSonDialog();
}
