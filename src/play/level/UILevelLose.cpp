/*
 * Shows the result of a lost level and carries out the player's choice. mDialogButtonClickReady
 * lets a single choice through, and the choice then closes the dialog or jumps away. Changes to
 * the play screen wait in callbacks set before the close or jump, so they run once the dialog is
 * done. The two paid choices first open the pay-confirm pop-up and do their work in
 * ConfirmContinue and ConfirmSkip.
 */
#include "play/level/UILevelLose.h"

#include <algorithm>
#include <string>

#include "data/DataLevelManager.h"
#include "data/DataProgress.h"
#include "data/DataStatistics.h"
#include "data/DataUser.h"
#include "engine/Log.h"
#include "menus/UIHome.h"
#include "menus/UILevel.h"
#include "play/level/UIBoardLevel.h"
#include "play/level/UIGameLevel.h"
#include "services/ads/AdSdk.h"
#include "services/analytics/AnalyticsManager.h"
#include "shell/UIControl.h"

namespace {
// Looked up afresh on each call and null without gUIControl, so a non-null result also proves that
// gUIControl is set.
UIGameLevel* PlayScreen() { return gUIControl ? gUIControl->uiGameLevel.get() : nullptr; }
UIBoardLevel* Board() {
    UIGameLevel* play = PlayScreen();
    return play ? play->mBoard.get() : nullptr;
}
void ShowSmartInterstitial() {
    auto* statistics = DataStatistics::Instance();
    if (auto* ads = AdSdk::Instance()) ads->ShowSmartInterstitial(statistics ? statistics->playTimes() : 0);
}
// Deducts first, then refreshes the coin label on the play screen behind the dialog. It does not
// check the balance itself.
void PayCoins(int price) {
    if (auto* user = DataUser::Instance()) user->ReduceUserCoins(price);
    if (UIGameLevel* play = PlayScreen()) play->UpdateCoinsNum();
}
}  // namespace

void UILevelLose::BeforeShow() {
    if (mLevelIdText) mLevelIdText->SetText("Stage  " + std::to_string(UIGameLevel::LevelNumber()) + "  Failed");
    UIBoardLevel* board = Board();
    if (mCurrentScore) mCurrentScore->SetText(std::to_string(board ? board->GetLevelScore() : 0));
    // The stars are cleared first, as they may still be lit from an earlier showing.
    for (auto& s : stars)
        if (s) s->SetActive(false);
    const int lit = std::clamp(board ? board->GetLevelStar() : 1, 1, int(stars.size()));
    for (int i = 0; i < lit && i < int(stars.size()); ++i)
        if (stars[i]) stars[i]->SetActive(true);
}

void UILevelLose::AfterShow() {
    mDialogButtonClickReady = true;
    if (uiGiftIcon) uiGiftIcon->ShowAdIcon();
}

void UILevelLose::Retry() {
    UIGameLevel* play = PlayScreen();
    if (!mDialogButtonClickReady || !play) return;
    mDialogButtonClickReady = false;
    // Makes the play screen ignore late score reports from the lost run; startNewGame clears the
    // flag again.
    play->mFinishedGame = true;
    engine::Ref<UIGameLevel> screen = play;
    SetAfterCloseCallback([screen] {
        if (screen) screen->GameRetry();
    });
    Close(true);
}

void UILevelLose::BackHome() {
    UIGameLevel* play = PlayScreen();
    // The test of play has to come before gUIControl->uiLevel, because it is what guards that
    // access.
    if (!mDialogButtonClickReady || !play || !gUIControl->uiLevel) return;
    mDialogButtonClickReady = false;
    play->mFinishedGame = true;
    engine::Ref<UIGameLevel> screen = play;
    SetAfterJumpToCallback([screen] {
        ShowSmartInterstitial();
        if (screen) screen->GameGiveUp();
    });
    JumpTo(gUIControl->uiLevel.get());
}

void UILevelLose::GameContinue() {
    // The flag is tested but left set: ConfirmContinue tests it again, and a player who does not
    // pay can still use the other buttons.
    if (!mDialogButtonClickReady || !gUIControl) return;
    engine::Ref<UILevelLose> self = this;
    gUIControl->ShowPayConfirm("Continue The Challenge!", kContinuePrice, [self] {
        if (self) self->ConfirmContinue();
    });
}

void UILevelLose::ConfirmContinue() {
    if (!mDialogButtonClickReady) return;
    mDialogButtonClickReady = false;
    SetAfterCloseCallback([] {
        // Coins are taken only after the dialog has closed, directly before play goes on.
        PayCoins(kContinuePrice);
        if (UIGameLevel* play = PlayScreen()) play->GameContinue();
    });
    Close(true);
}

void UILevelLose::SkipLevel() {
    if (!mDialogButtonClickReady || !gUIControl) return;
    // A play-tested grid has no next level: skipping it goes back to the editor, free of charge.
    if (UIGameLevel* play = PlayScreen(); play && play->IsPlayTest()) return BackHome();
    engine::Ref<UILevelLose> self = this;
    gUIControl->ShowPayConfirm("Skip This Level!", kSkipPrice, [self] {
        if (self) self->ConfirmSkip();
    });
}

void UILevelLose::ConfirmSkip() {
    UIGameLevel* play = PlayScreen();
    if (!mDialogButtonClickReady || !play) return;
    mDialogButtonClickReady = false;
    play->mFinishedGame = true;
    UIBoardLevel* board = Board();
    // Must run before SetNextGameLevel, because mGameLevelId has to name the level just lost here.
    // After that call it names the next one.
    if (auto* levels = DataLevelManager::Instance())
        levels->UpdateLevelAchievementData(gUIControl->mGameLevelId, board ? board->GetLevelScore() : 0,
                                           board ? board->GetLevelStar() : 0);
    engine::Ref<UIGameLevel> screen = play;
    if (gUIControl->SetNextGameLevel()) {
        if (auto* a = AnalyticsManager::Instance())
            a->OnEvent("LevelModeGameSkipLevel", std::to_string(gUIControl->mGameLevelId + 1));
        PayCoins(kSkipPrice);
        // What was paid for stays: the level skipped to is open even if the player leaves it.
        if (auto* progress = DataProgress::Instance())
            progress->OpenGameLevel(gUIControl->mGameModeId, gUIControl->mGameLevelId);
        // The next level starts at once on the same screen.
        SetAfterCloseCallback([screen] {
            if (!screen) return;
            // The ids already point to the next level, so clearing the old run and calling
            // BeforeShow loads that level without reopening the screen.
            screen->GameGiveUp();
            screen->BeforeShow();
        });
        Close(true);
    } else {
        // No level after this one: home, and nothing is charged.
        SetAfterJumpToCallback([screen] {
            if (screen) screen->GameGiveUp();
        });
        if (gUIControl->uiHome) JumpTo(gUIControl->uiHome.get());
        else engine::LogWarning("UILevelLose: no home screen to go to");
    }
}

PELLORIA_COMPONENT(UILevelLose);
