/*
 * Holds the flow a play screen shares whatever its mode: it pauses and resumes the shooter around
 * pop-ups, runs banners, delays a loss before its result and clears the play. It keeps no board or
 * shooter of its own but asks Board() and Shooter() at each use, and skips the step when they
 * return null. A loss goes from StartGameOver through a delay to the mode's GameOver, then to
 * either ContinueAfterLoss or ClearPlay.
 */
#include "play/UIGameBase.h"

#include "data/DataStatistics.h"
#include "engine/Platform.h"
#include "play/UIBoardBase.h"
#include "play/UIShooterBase.h"
#include "play/pieces/Speaker.h"
#include "shell/UIControl.h"

using engine::Ref;

// ---------------------------------------------------------------- dialog framework

void UIGameBase::Awake() {
    // Animations that are first played backwards would otherwise jump to their end and be seen leaving.
    if (mFallDownBallsButtonAnimation) mFallDownBallsButtonAnimation->Rewind();
    UIShooterBase* shooter = Shooter();
    if (shooter && shooter->mSpeedUp) shooter->mSpeedUp->Rewind();
}

void UIGameBase::AfterShow() {
    // The count must be exactly 1, so a count of 0 opens no guide either.
    auto* statistics = DataStatistics::Instance();
    if (statistics && statistics->playTimes() == 1 && gUIControl) gUIControl->ShowGuide();
}

void UIGameBase::SignInFloatSonDialog(QZView* floatson) {
    if (UIShooterBase* shooter = Shooter()) shooter->PauseGame();
    QZView::SignInFloatSonDialog(floatson);
}

void UIGameBase::SignOutFloatSonDialog(QZView* floatson) {
    // The base call comes first so that HasFloatSonDialog tells what is still open. Closing one of
    // two pop-ups therefore leaves the shooter paused.
    QZView::SignOutFloatSonDialog(floatson);
    UIShooterBase* shooter = Shooter();
    if (!HasFloatSonDialog() && !mFinishedGame && shooter) shooter->ContinueGame();
}

void UIGameBase::BackKeyCheck() {
    if (!engine::Platform::IsAndroid()) return;
    if (TakeBackKey()) PauseGame();
}

bool UIGameBase::GetBoardMoving() const {
    UIBoardBase* board = Board();
    return board && board->mMovingFloor;
}

// ---------------------------------------------------------------- banners

engine::Task UIGameBase::PlayBanner(Ref<engine::TweenAnimation> anim) {
    if (!anim) co_return;
    anim->Restart();
    co_await engine::WaitSeconds(kBannerSeconds);
    // Tested again because the animation may have been destroyed during the wait.
    if (anim) anim->PlayBackward();
}

void UIGameBase::RunBanner(engine::TaskHandle& handle, const Ref<engine::TweenAnimation>& anim) {
    // Without this stop, the earlier run's pending PlayBackward would send the restarted banner
    // out too soon.
    StopTask(handle);
    handle = StartTask(PlayBanner(anim));
}

// ---------------------------------------------------------------- loss, continue and giving up

void UIGameBase::StartGameOver(int overFloorIndex) {
    // Set before the delay, so the game already counts as over while the result is still waiting.
    mGameOver = true;
    StopTask(mResultCoroutine);
    mResultCoroutine = StartTask(DelayedGameOver(overFloorIndex));
}

engine::Task UIGameBase::DelayedGameOver(int overFloorIndex) {
    co_await engine::WaitSeconds(kResultDelay);
    GameOver(overFloorIndex);
}

bool UIGameBase::ContinueAfterLoss() {
    if (auto* s = Speaker::Instance()) s->PlayCleanBrick();
    // -1 means no loss is pending. StartGameOver hands its index on to GameOver and does not store
    // it here.
    if (gameOverFloorIndex == -1) return false;
    if (UIBoardBase* board = Board()) board->ContinueGame(gameOverFloorIndex);
    mGameOver = false;
    // Reset after the board has used it, so a second call returns false and clears nothing.
    gameOverFloorIndex = -1;
    return true;
}

// Leaves mGameOver, mFinishedGame and the score as they are.
void UIGameBase::ClearPlay() {
    gameOverFloorIndex = -1;
    // A result that was about to open belongs to the game being left.
    StopTask(mResultCoroutine);
    if (UIBoardBase* board = Board()) board->DestroyAllChild();
    if (UIShooterBase* shooter = Shooter()) shooter->DestroyAllBalls();
}

// ---------------------------------------------------------------- buttons

void UIGameBase::PauseGame() {
    if (gUIControl) gUIControl->ShowPause();
}

void UIGameBase::FallDownBalls() {
    if (UIShooterBase* shooter = Shooter()) shooter->FallDown();
}

void UIGameBase::ShowToolsGuide() {
    if (gUIControl) gUIControl->ShowPropsGuide();
}

void UIGameBase::AddStars() {
    if (gUIControl) gUIControl->ShowVideoAddStars();
}

// ---------------------------------------------------------------- for the pieces and the automation

PlayBoard* UIGameBase::GetBoard() const { return Board(); }

void UIGameBase::CreateFakerBall(NewBall* ball) {
    if (UIShooterBase* shooter = Shooter()) shooter->CreateFakerBall(ball);
}

nlohmann::json UIGameBase::SharedState() const {
    UIBoardBase* board = Board();
    UIShooterBase* shooter = Shooter();
    nlohmann::json play = {{"balls", mCurrentBallsNum},
                           {"floor", board ? board->mCurrentFloorIndex : 0},
                           {"gameOver", mGameOver},
                           {"finished", mFinishedGame},
                           {"paused", GetPauseState()}};
    // The shooter's keys, like the board's grids below, are left out when there is no such object,
    // so a reader must not expect them.
    if (shooter) {
        play["flying"] = int(shooter->mShootedBalls.size());
        play["waiting"] = int(shooter->mBalls.size());
        play["canAim"] = IsShow() && !shooter->AimBlocked();
        engine::Vec2 gun = shooter->mGun ? shooter->mGun->WorldPosition() : engine::Vec2{};
        play["gun"] = {gun.x, gun.y};
    }
    if (board) {
        play["types"] = board->TypeGrid();
        play["values"] = board->ValueGrid();
    }
    return play;
}
