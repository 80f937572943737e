/*
 * Drives the pause pop-up: it shows the stored settings on its toggles, passes changes on, and
 * offers the ways out of the pause. Continue only closes the pop-up; Retry closes it and then
 * restarts the game, while BackHome and Quit share Leave, which jumps to another screen. All of
 * them go through mLeaving, so the first exit chosen wins.
 */
#include "play/level/UIPause.h"

#include "data/DataSetting.h"
#include "data/DataStatistics.h"
#include "menus/UIHome.h"
#include "menus/UILevel.h"
#include "play/PlayContract.h"
#include "play/pieces/Speaker.h"
#include "services/ads/AdSdk.h"
#include "shell/UIControl.h"

void UIPause::Awake() {
    UIFloatDialog::Awake();
    auto* setting = DataSetting::Instance();
    if (ToggleSound) {
        // Set without notifying, so showing the stored state doesn't count as a change made by the
        // player.
        if (setting) ToggleSound->SetIsOnWithoutNotify(setting->GetGameSound());
        engine::Ref<UIPause> self = this;
        ToggleSound->onValueChanged.AddListener([self](bool on) {
            if (self) self->ClickToggleSound(on);
        });
    }
    if (setting && ToggleMusic) ToggleMusic->SetIsOnWithoutNotify(setting->GetGameMusic());
    if (setting && ToggleDrag) ToggleDrag->SetIsOnWithoutNotify(setting->GetGameDragMode());
}

void UIPause::AfterShow() {
    if (uiGiftIcon) uiGiftIcon->ShowAdIcon();
}

void UIPause::FinishCurrentGame() {
    if (GameScreen* screen = UIControl::CurrentGameScreen()) screen->SetFinishedGame();
}

void UIPause::ShowSmartInterstitial() {
    auto* ads = AdSdk::Instance();
    auto* statistics = DataStatistics::Instance();
    if (ads) ads->ShowSmartInterstitial(statistics ? statistics->playTimes() : 0);
}

void UIPause::ContinueGame() {
    if (mLeaving) return;
    // Blocks Retry, BackHome and Quit while the pop-up closes, so a late tap can't end the game
    // being resumed.
    mLeaving = true;
    Close(true);
}

void UIPause::Retry() {
    if (mLeaving || !gUIControl) return;
    mLeaving = true;
    FinishCurrentGame();
    // Registered before Close so that the interstitial and the restart wait until the pop-up has
    // gone.
    SetAfterCloseCallback([] {
        ShowSmartInterstitial();
        if (GameScreen* screen = UIControl::CurrentGameScreen()) screen->GameRetry();
    });
    Close(true);
}

// Home keeps an endless game for later; quit drops it.
void UIPause::BackHome() { Leave(gUIControl ? gUIControl->uiHome.get() : nullptr, true); }

void UIPause::Quit() {
    GameScreen* screen = UIControl::CurrentGameScreen();
    Leave(screen ? screen->QuitView() : nullptr, false);
}

void UIPause::Leave(QZView* target, bool saveProgress) {
    // A missing target returns before mLeaving is set, so the other buttons keep working.
    if (mLeaving || !gUIControl || !target) return;
    mLeaving = true;
    FinishCurrentGame();
    SetAfterJumpToCallback([saveProgress] {
        ShowSmartInterstitial();
        if (GameScreen* screen = UIControl::CurrentGameScreen()) screen->GameBackHome(saveProgress);
    });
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
    // ShowDrag takes 0 for on and 1 for off, the reverse of the toggle's value.
    if (gUIControl) gUIControl->ShowDrag(isOn ? 0 : 1);
    if (GameScreen* screen = UIControl::CurrentGameScreen()) screen->ShowDragGuide();
}

PELLORIA_COMPONENT(UIPause);
