#include "play/level/UIPause.h"

#include "data/DataSetting.h"
#include "data/DataStatistics.h"
#include "menus/UIHome.h"
#include "menus/UILevel.h"
#include "play/endless/UIGameEndless.h"
#include "play/level/UIGameLevel.h"
#include "play/pieces/Speaker.h"
#include "services/ads/AdSdk.h"
#include "shell/UIControl.h"

void UIPause::Awake() {
    UIFloatDialog::Awake();
    auto* setting = DataSetting::Instance();
    if (ToggleSound) {
        if (setting) ToggleSound->SetIsOnWithoutNotify(setting->GetGameSound());
        engine::Ref<UIPause> self = this;
        ToggleSound->onValueChanged.AddListener([self](bool on) {
            if (self) self->ClickToggleSound(on);
        });
    }
    if (setting && ToggleMusic) ToggleMusic->SetIsOnWithoutNotify(setting->GetGameMusic());
    if (setting && ToggleDrag) ToggleDrag->SetIsOnWithoutNotify(setting->GetGameDragMode());
}

void UIPause::AfterShow() {}

bool UIPause::LevelMode() const { return !gUIControl || gUIControl->mGameMode != 0; }

void UIPause::FinishCurrentGame() {
    if (!gUIControl) return;
    if (LevelMode()) {
        if (auto* screen = gUIControl->uiGameLevel.get()) screen->mFinishedGame = true;
    }
}

void UIPause::ShowSmartInterstitial() {
    auto* ads = AdSdk::Instance();
    auto* statistics = DataStatistics::Instance();
    if (ads) ads->ShowSmartInterstitial(statistics ? statistics->playTimes() : 0);
}

void UIPause::ContinueGame() {
    if (mLeaving) return;
    mLeaving = true;
    Close(true);
}

void UIPause::Retry() {
    if (mLeaving || !gUIControl) return;
    mLeaving = true;
    FinishCurrentGame();
    const bool level = LevelMode();
    SetAfterCloseCallback([level] {
        ShowSmartInterstitial();
        if (!gUIControl) return;
        if (level) {
            if (auto* screen = gUIControl->uiGameLevel.get()) screen->GameRetry();
        }
    });
    Close(true);
}

void UIPause::BackHome() {
    if (mLeaving || !gUIControl) return;
    mLeaving = true;
    FinishCurrentGame();
    const bool level = LevelMode();
    SetAfterJumpToCallback([level] {
        ShowSmartInterstitial();
        if (!gUIControl) return;
        if (level) {
            if (auto* screen = gUIControl->uiGameLevel.get()) screen->GameBackHome();
        }
    });
    JumpTo(gUIControl->uiHome.get());
}

void UIPause::Quit() {
    if (mLeaving || !gUIControl) return;
    mLeaving = true;
    FinishCurrentGame();
    const bool level = LevelMode();
    SetAfterJumpToCallback([level] {
        ShowSmartInterstitial();
        if (!gUIControl) return;
        if (level) {
            if (auto* screen = gUIControl->uiGameLevel.get()) screen->GameBackHome();
        }
    });
    QZView* target = level ? static_cast<QZView*>(gUIControl->uiLevel.get())
                           : static_cast<QZView*>(gUIControl->uiHome.get());
    JumpTo(target);
}

void UIPause::HowToPlay() {
    if (gUIControl) gUIControl->ShowGuide();
}

void UIPause::ShowToolsGuide() {
    if (gUIControl) gUIControl->ShowPropsGuide();
}

void UIPause::ClickToggleSound(bool isOn) {
    if (auto* s = Speaker::Instance()) s->SetGameSound(isOn);
}

void UIPause::ClickToggleMusic(bool isOn) {
    if (gUIControl) gUIControl->ControlGameMusic(isOn);
}

void UIPause::ClickToggleDrag(bool isOn) {
    if (auto* setting = DataSetting::Instance()) setting->SetGameDragMode(isOn);
    if (gUIControl) gUIControl->ShowDrag(isOn ? 0 : 1);
    if (LevelMode()) {
        if (gUIControl && gUIControl->uiGameLevel) gUIControl->uiGameLevel->ShowDragGuide();
    }
}

PELLORIA_COMPONENT(UIPause);
