/*
 * Fills in the shared shooter's hooks with the level's own state, read from the level screen on
 * each call. A shot hides the tools bar and the end of the turn moves the board on and shows it
 * again. Without a screen the ball counts are 0 and aiming is blocked.
 */
#include "play/level/UIShooterLevel.h"

#include "play/level/UIBoardLevel.h"
#include "play/level/UIGameLevel.h"
#include "play/pieces/NewBall.h"
#include "shell/UIControl.h"

PELLORIA_COMPONENT(UIShooterLevel);

void UIShooterLevel::Awake() {
    UIShooterBase::Awake();
    if (mDoubleLife) mDoubleLife->SetActive(false);
}

UIGameLevel* UIShooterLevel::Screen() const { return gUIControl ? gUIControl->uiGameLevel.get() : nullptr; }

void UIShooterLevel::UpdateState(int addball) { SetCountText("x" + std::to_string(ShownBallCount() + addball)); }

int UIShooterLevel::ShownBallCount() const {
    UIGameLevel* screen = Screen();
    return screen ? screen->mCurrentBallsNum : 0;
}

// The bonus counts here but not in ShownBallCount: with 30 balls and the prop active, 80 are shot
// while the base count stays 30.
int UIShooterLevel::ShotBallCount() const {
    UIGameLevel* screen = Screen();
    if (!screen) return 0;
    return screen->mCurrentBallsNum + (screen->isAddedBalls ? kAddedBalls : 0);
}

bool UIShooterLevel::ScreenBlocksAim() const {
    UIGameLevel* screen = Screen();
    if (!screen) return true;
    return screen->GetPauseState() || screen->GetBoardMoving() || screen->GetBoardFinishGame() ||
           screen->mGameOver;
}

void UIShooterLevel::PrepareBall(NewBall& ball) {
    UIGameLevel* screen = Screen();
    if (screen && screen->isDoubleLife) ball.DoubleLife();
}

void UIShooterLevel::OnShot() {
    if (mDoubleLife && mDoubleLife->ActiveSelf()) mDoubleLife->SetActive(false);
    if (UIGameLevel* screen = Screen()) {
        screen->CloseDragGuide();
        screen->SetToolsBarVisible(false);
    }
}

void UIShooterLevel::OnTurnOver() {
    UIGameLevel* screen = Screen();
    if (screen && screen->mBoard) screen->mBoard->NextFloor();
    if (screen) screen->SetToolsBarVisible(true);
}

// The ball total is fixed at the start. After one initial step each ball waits three more, so the
// first leaves on step 4 and the tenth on step 31. A pause ends this task rather than suspending
// it.
engine::Task UIShooterLevel::DoShootBalls() {
    co_await engine::NextPhysicsStep();
    const size_t k = mBalls.size();
    for (size_t launched = 0; launched < k; ++launched) {
        for (int s = 0; s < kLaunchSteps; ++s) co_await engine::NextPhysicsStep();
        if (mPause) co_return;
        if (!LaunchNextBall()) co_return;
    }
}
