#include "play/level/UILevelContinue.h"

#include <string>

#include "engine/Platform.h"
#include "play/level/UIGameLevel.h"
#include "services/ads/AdSdk.h"
#include "services/analytics/AnalyticsManager.h"
#include "shell/UIControl.h"

namespace {
void SendWatchVideo(bool watched) {
    if (auto* a = AnalyticsManager::Instance()) a->OnEvent("LevelModeGameWatchVideo", watched ? "true" : "false");
}
}  // namespace

void UILevelContinue::ShowSeconds() {
    if (mCountDownTime) mCountDownTime->SetText(std::to_string(mSeconds));
}

void UILevelContinue::BeforeShow() {
    mSeconds = kSeconds;
    ShowSeconds();
    if (mRingImage) mRingImage->SetFillAmount(1);
}

void UILevelContinue::AfterShow() {
    StopTask(mCountDownTimeCoroutine);
    mCountDownTimeCoroutine = StartTask(CountDownTime());
}

engine::Task UILevelContinue::CountDownTime() {
    co_await engine::WaitSeconds(kStartDelay);
    for (int i = 0; i < kSteps; ++i) {
        if (mRingImage) mRingImage->SetFillAmount(float(kSteps - 1 - i) / float(kSteps));
        if ((i + 1) % 50 == 0) {
            --mSeconds;
            ShowSeconds();
        }
        co_await engine::NextPhysicsStep();
        while (mPauseCountDownTime) co_await engine::NextFrame();
    }
    if (mLeaving) co_return;
    mLeaving = true;
    SetAfterCloseCallback([] {
        if (gUIControl) gUIControl->ShowLevelLose();
    });
    Close(true);
}

void UILevelContinue::WatchVideo() {
    if (mLeaving || !engine::Platform::IsAndroid() || !gUIControl) return;
    auto* ads = AdSdk::Instance();
    if (!ads || !ads->IsVideoReady()) {
        SendWatchVideo(false);
        gUIControl->ShowVideoUnavailable();
        return;
    }
    engine::Ref<UILevelContinue> self = this;
    gUIControl->ShowVideoToPay([self] {
        UILevelContinue* offer = self.get();
        // A video that ends after the offer has gone no longer continues anything.
        if (!offer || offer->mLeaving) return;
        SendWatchVideo(true);
        if (gUIControl && gUIControl->uiGameLevel) gUIControl->uiGameLevel->GameContinue();
        offer->StopTask(offer->mCountDownTimeCoroutine);
        offer->mLeaving = true;
        offer->Close(true);
    });
}

void UILevelContinue::SignInFloatSonDialog(QZView* floatson) {
    mPauseCountDownTime = true;
    QZView::SignInFloatSonDialog(floatson);
}

void UILevelContinue::SignOutFloatSonDialog(QZView* floatson) {
    QZView::SignOutFloatSonDialog(floatson);
    mPauseCountDownTime = HasFloatSonDialog();
}

PELLORIA_COMPONENT(UILevelContinue);
