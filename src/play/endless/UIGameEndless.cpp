#include "play/endless/UIGameEndless.h"

#include <algorithm>
#include <string>

#include "data/DataSetting.h"
#include "data/DataStatistics.h"
#include "data/DataUser.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "menus/UIHome.h"
#include "play/endless/UIBoardEndless.h"
#include "play/endless/UIShooterEndless.h"
#include "play/pieces/NewBall.h"
#include "play/pieces/Speaker.h"
#include "services/analytics/AnalyticsManager.h"
#include "shell/UIControl.h"

using engine::Ref;

namespace {
Speaker* Sound() { return Speaker::Instance(); }
void SetNodeShown(const Ref<engine::Node>& n, bool on) {
    if (n) n->SetActive(on);
}
void Restart(const Ref<engine::TweenAnimation>& anim) {
    if (anim) anim->Restart();
}
}  // namespace

// ---------------------------------------------------------------- dialog framework

void UIGameEndless::Awake() {
    // Animations that are first played backwards would otherwise jump to their end and be seen leaving.
    for (auto* anim : {mFallDownBallsButtonAnimation.get(), mCheckpointAnim.get(), mResumeChallengeAnim.get(),
                       mStartCheckpointAnim.get()})
        if (anim) anim->Rewind();
    if (mShooter && mShooter->mSpeedUp) mShooter->mSpeedUp->Rewind();
}

void UIGameEndless::BeforeShow() {
    ResetDataState();
    startNewGame();
    ShowDragGuide();
}

void UIGameEndless::AfterShow() {
    auto* statistics = DataStatistics::Instance();
    if (statistics && statistics->playTimes() == 1 && gUIControl) gUIControl->ShowGuide();
}

void UIGameEndless::SignInFloatSonDialog(QZView* floatson) {
    if (mShooter) mShooter->PauseGame();
    QZView::SignInFloatSonDialog(floatson);
}

void UIGameEndless::SignOutFloatSonDialog(QZView* floatson) {
    QZView::SignOutFloatSonDialog(floatson);
    if (!HasFloatSonDialog() && !mFinishedGame && mShooter) mShooter->ContinueGame();
}

void UIGameEndless::BackKeyCheck() {
    if (!engine::Platform::IsAndroid()) return;
    if (TakeBackKey()) PauseGame();
}

bool UIGameEndless::GetBoardMoving() const { return mBoard && mBoard->mMovingFloor; }

// ---------------------------------------------------------------- start of a game

bool UIGameEndless::SavedGameUsable(const EndlessModeData& data, std::string& why) {
    const auto& types = data.endlessModeBrickTypeList;
    const auto& values = data.endlessModeBrickValueList;
    if (types.empty()) return why = "no rows", false;
    if (values.size() != types.size())
        return why = std::to_string(types.size()) + " type rows but " + std::to_string(values.size()) + " value rows",
               false;
    for (size_t r = 0; r < types.size(); ++r) {
        if (types[r].size() != size_t(UIBoardEndless::kColumns) || values[r].size() != size_t(UIBoardEndless::kColumns))
            return why = "row " + std::to_string(r) + " is not nine cells", false;
        for (int code : types[r])
            if (!UIBoardEndless::IsKnownCode(code))
                return why = "row " + std::to_string(r) + " holds the unknown code " + std::to_string(code), false;
    }
    if (data.endlessModeBallNum < 1) return why = "a ball count of " + std::to_string(data.endlessModeBallNum), false;
    return true;
}

int UIGameEndless::UsableCheckpoint(const EndlessModeData& data) {
    // A checkpoint is a floor the player has reached, so it never lies above the best score.
    return std::clamp(data.endlessModeCheckPoint, 1, std::max(1, data.endlessModeBestScore));
}

void UIGameEndless::startNewGame() {
    auto* user = DataUser::Instance();
    StopTask(mGameOverCoroutine);
    // 1 and 2.
    mCurrentScore = 0;
    mLastBestScore = user ? user->GetEndlessModeData().endlessModeBestScore : 0;
    mAddedBalls = false;
    mFinishedGame = false;
    SetAddBallsBarVisible(true);
    UpdateState(0);
    UpdateCoinsNum();
    mGameOver = false;
    gameOverFloorIndex = -1;
    if (!user || !mBoard) return;

    // 3 and 4: a saved game resumes; a damaged one gives way to a new game from the checkpoint.
    const EndlessModeData& data = user->GetEndlessModeData();
    std::string why;
    bool resume = !data.endlessModePlayIsEmpty;
    if (resume && !SavedGameUsable(data, why)) {
        engine::LogWarning("UIGameEndless: the saved endless game cannot be rebuilt (" + why +
                           "); a new game starts from checkpoint " + std::to_string(UsableCheckpoint(data)));
        user->ClearEndlessModeData();
        resume = false;
    }
    if (resume) {
        mCurrentBallsNum = data.endlessModeBallNum;
        mBoard->StartNewGame(data.endlessModeBrickTypeList, data.endlessModeBrickValueList);
    } else {
        const int checkpoint = UsableCheckpoint(data);
        if (checkpoint != data.endlessModeCheckPoint)
            engine::LogWarning("UIGameEndless: saved checkpoint " + std::to_string(data.endlessModeCheckPoint) +
                               " is out of range; the game starts from floor " + std::to_string(checkpoint));
        user->SetEndlessModeBallNum(checkpoint);
        // A game started at checkpoint c gets c balls.
        mCurrentBallsNum = checkpoint;
        mBoard->StartCheckPointNewGame(checkpoint);
    }
    if (mShooter) mShooter->StartNewGame();
    // The checkpoint is used once: losing without clearing the board again starts from floor 1.
    if (!resume) user->SetEndlessModeCheckPoint(1);

    // 5.
    if (auto* statistics = DataStatistics::Instance()) statistics->StartBattle();
}

// ---------------------------------------------------------------- score, coins and hints

void UIGameEndless::ResetDataState() {
    if (mScore) mScore->SetText("");
    if (mBestScore) mBestScore->SetText("Best Score\n<size=30></size>");
}

void UIGameEndless::UpdateState(int currentFloor) {
    mCurrentScore = currentFloor + 1;
    auto* user = DataUser::Instance();
    if (user) user->SetEndlessModeBestScore(mCurrentScore);
    if (mScore) mScore->SetText(std::to_string(mCurrentScore));
    const int best = user ? user->GetEndlessModeData().endlessModeBestScore : mCurrentScore;
    if (mBestScore) mBestScore->SetText("Best Score\n<size=30>" + std::to_string(best) + "</size>");
    UpdateCoinsNum();
}

void UIGameEndless::UpdateCoinsNum() {
    if (mCoin) mCoin->SetText("<color=#38FF7BFF>+</color> " + std::to_string(UIControl::CoinBalance()));
}

void UIGameEndless::ShowDragGuide() {
    auto* setting = DataSetting::Instance();
    const bool drag = !setting || setting->GetGameDragMode();
    SetNodeShown(mDragGuide0, drag);
    SetNodeShown(mDragGuide1, !drag);
}

void UIGameEndless::CloseDragGuide() {
    SetNodeShown(mDragGuide0, false);
    SetNodeShown(mDragGuide1, false);
}

// ---------------------------------------------------------------- banners

engine::Task UIGameEndless::PlayBanner(Ref<engine::TweenAnimation> anim) {
    if (!anim) co_return;
    anim->Restart();
    co_await engine::WaitSeconds(kBannerSeconds);
    if (anim) anim->PlayBackward();
}

void UIGameEndless::RunBanner(engine::TaskHandle& handle, const Ref<engine::TweenAnimation>& anim) {
    StopTask(handle);
    handle = StartTask(PlayBanner(anim));
}

void UIGameEndless::ShowCheckpoint(bool speedUp) {
    if (!mBoard || !mBoard->ShowCheckpoint()) return;
    if (auto* s = Sound()) s->PlayNewCheckpoint();
    RunBanner(mCheckpointCoroutine, mCheckpointAnim);
    if (speedUp && mShooter) mShooter->ShowSpeedUp();
}

void UIGameEndless::ShowResumeChallenge() { RunBanner(mResumeCoroutine, mResumeChallengeAnim); }

void UIGameEndless::ShowStartCheckpoint(int checkpoint) {
    if (mStartCheckpointText)
        mStartCheckpointText->SetText(checkpoint == 1 ? std::string()
                                                      : "Level " + std::to_string(checkpoint) + " Checkpoint");
    RunBanner(mStartCheckpointCoroutine, mStartCheckpointAnim);
}

// ---------------------------------------------------------------- prop bar and props

void UIGameEndless::SetAddBallsBarVisible(bool show) {
    SetNodeShown(mForbidBricksCutValue, !show);
    SetNodeShown(mForbidBricksCutRow, !show);
    // The extra balls can be bought once per game.
    SetNodeShown(mForbidAddBalls, !show || mAddedBalls);
    if (!mFallDownBallsButtonAnimation) return;
    if (show)
        mFallDownBallsButtonAnimation->PlayBackward();
    else
        mFallDownBallsButtonAnimation->Restart();
}

void UIGameEndless::OfferProp(const char* desc, int price, void (UIGameEndless::*purchase)()) {
    if (gameOverFloorIndex != -1 || !gUIControl || !mBoard) return;
    Ref<UIGameEndless> self = this;
    gUIControl->ShowPayConfirm(desc, price, [self, purchase] {
        if (self) (self.get()->*purchase)();
    });
}

void UIGameEndless::BricksCutValue() { OfferProp("Halve Bricks Level!", kCutValuePrice, &UIGameEndless::BuyBricksCutValue); }
void UIGameEndless::BricksCutRow() { OfferProp("Break Bottom Bricks!", kCutRowPrice, &UIGameEndless::BuyBricksCutRow); }
void UIGameEndless::AddBalls() { OfferProp("Extra 50 Balls!", kAddBallsPrice, &UIGameEndless::BuyAddBalls); }

void UIGameEndless::BuyBricksCutValue() {
    if (mBoard) mBoard->BricksCutValue();
    Restart(mBricksCutValueTipAnimation);
    if (auto* user = DataUser::Instance()) user->ReduceUserCoins(kCutValuePrice);
    UpdateCoinsNum();
    SendEvent("EndlessGameBricksCutValue", "True");
}

void UIGameEndless::BuyBricksCutRow() {
    if (mBoard) mBoard->BricksCutRow();
    Restart(mBricksCutRowTipAnimation);
    if (auto* user = DataUser::Instance()) user->ReduceUserCoins(kCutRowPrice);
    UpdateCoinsNum();
    SendEvent("EndlessGameBricksCutRow", "True");
}

void UIGameEndless::BuyAddBalls() {
    mAddedBalls = true;
    SetNodeShown(mForbidAddBalls, true);
    // For the rest of the game, and saved with the board.
    mCurrentBallsNum += kAddedBalls;
    Restart(mAddBallsTipAnimation);
    if (mShooter) mShooter->UpdateState();
    if (mBoard) mBoard->UpdateSituation();
    if (auto* user = DataUser::Instance()) user->ReduceUserCoins(kAddBallsPrice);
    UpdateCoinsNum();
    SendEvent("EndlessGameBuyExtraBalls", "True");
}

// ---------------------------------------------------------------- loss, continue, retry, leaving

void UIGameEndless::ShowGameOver(int overFloorIndex) {
    mGameOver = true;
    // Several bricks of one move: the last one reported is the floor the continue clears from.
    StopTask(mGameOverCoroutine);
    mGameOverCoroutine = StartTask(DelayedGameOver(overFloorIndex));
}

engine::Task UIGameEndless::DelayedGameOver(int overFloorIndex) {
    co_await engine::WaitSeconds(kGameOverDelay);
    GameOver(overFloorIndex);
}

void UIGameEndless::GameOver(int overFloorIndex) {
    gameOverFloorIndex = overFloorIndex;
    if (gUIControl) gUIControl->ShowContinue();
    // The game is gone from now on: leaving the app here starts a new game from the checkpoint.
    if (auto* user = DataUser::Instance()) user->ClearEndlessModeData();
    SendEvent("EndlessModeGameOver", std::to_string(gameOverFloorIndex + 1));
}

void UIGameEndless::GameContinue() {
    if (auto* s = Sound()) s->PlayCleanBrick();
    const int f = gameOverFloorIndex;
    if (f != -1) {
        if (mBoard) mBoard->ContinueGame(f);
        mGameOver = false;
        gameOverFloorIndex = -1;
    }
    SendEvent("EndlessModeGameContinue", std::to_string(f + 1));
}

void UIGameEndless::GameRetry() {
    const int f = gameOverFloorIndex;
    if (auto* user = DataUser::Instance()) user->ClearEndlessModeData();
    GameGiveUp();
    startNewGame();
    SendEvent("EndlessModeGameRetry", std::to_string(f + 1));
}

void UIGameEndless::GameBackHome(bool saveProgress) {
    if (saveProgress) {
        if (mBoard) mBoard->SaveProgress();
    } else if (auto* user = DataUser::Instance()) {
        user->ClearEndlessModeData();
    }
    GameGiveUp();
    // Everything after the home screen plays levels until endless is chosen again.
    if (gUIControl) gUIControl->mGameMode = 1;
}

void UIGameEndless::GameGiveUp() {
    CloseDragGuide();
    gameOverFloorIndex = -1;
    // A continue offer about to open belongs to the game being left.
    StopTask(mGameOverCoroutine);
    if (mBoard) mBoard->DestroyAllChild();
    if (mShooter) mShooter->DestroyAllBalls();
    ResetDataState();
}

// ---------------------------------------------------------------- buttons

void UIGameEndless::PauseGame() {
    if (gUIControl) gUIControl->ShowPause();
}

void UIGameEndless::FallDownBalls() {
    if (mShooter) mShooter->FallDown();
}

void UIGameEndless::ShowToolsGuide() {
    if (gUIControl) gUIControl->ShowPropsGuide();
}

void UIGameEndless::AddStars() {
    if (gUIControl) gUIControl->ShowVideoAddStars();
}

void UIGameEndless::SendEvent(const std::string& name, const std::string& value) {
    if (auto* a = AnalyticsManager::Instance()) a->OnEvent(name, value);
}

// ---------------------------------------------------------------- for the pieces and the pause pop-up

PlayBoard* UIGameEndless::GetBoard() const { return mBoard.get(); }

void UIGameEndless::CreateFakerBall(NewBall* ball) {
    if (mShooter) mShooter->CreateFakerBall(ball);
}

QZView* UIGameEndless::QuitView() const { return gUIControl ? static_cast<QZView*>(gUIControl->uiHome.get()) : nullptr; }

// ---------------------------------------------------------------- automation

nlohmann::json UIGameEndless::StateAnswer() const {
    auto* user = DataUser::Instance();
    nlohmann::json play = {{"mode", "endless"},
                           {"score", mCurrentScore},
                           {"bestScore", user ? user->GetEndlessModeData().endlessModeBestScore : 0},
                           {"lastBestScore", mLastBestScore},
                           {"balls", mCurrentBallsNum},
                           {"floor", mBoard ? mBoard->mCurrentFloorIndex : 0},
                           {"gameOver", mGameOver},
                           {"gameOverFloor", gameOverFloorIndex},
                           {"finished", mFinishedGame},
                           {"paused", GetPauseState()},
                           {"moving", GetBoardMoving()},
                           {"addedBalls", mAddedBalls}};
    if (mShooter) {
        play["flying"] = int(mShooter->mShootedBalls.size());
        play["waiting"] = int(mShooter->mBalls.size());
        play["canAim"] = IsShow() && !mShooter->AimBlocked();
        engine::Vec2 gun = mShooter->mGun ? mShooter->mGun->WorldPosition() : engine::Vec2{};
        play["gun"] = {gun.x, gun.y};
        if (mShooter->mBallFace && mShooter->mBallFace->sprite) play["ballSprite"] = mShooter->mBallFace->sprite->path;
    }
    if (mBoard) {
        play["types"] = mBoard->TypeGrid();
        play["values"] = mBoard->ValueGrid();
    }
    return play;
}

void UIGameEndless::Describe(engine::ComponentType<UIGameEndless>& t) {
    UIDialog::Describe(t);
    t.Field("mDragGuide0", &UIGameEndless::mDragGuide0);
    t.Field("mDragGuide1", &UIGameEndless::mDragGuide1);
    t.Field("mCheckpointAnim", &UIGameEndless::mCheckpointAnim);
    t.Field("mResumeChallengeAnim", &UIGameEndless::mResumeChallengeAnim);
    t.Field("mStartCheckpointAnim", &UIGameEndless::mStartCheckpointAnim);
    t.Field("mStartCheckpointText", &UIGameEndless::mStartCheckpointText);
    t.Field("mScore", &UIGameEndless::mScore);
    t.Field("mBestScore", &UIGameEndless::mBestScore);
    t.Field("mCoin", &UIGameEndless::mCoin);
    t.Field("mBoard", &UIGameEndless::mBoard);
    t.Field("mShooter", &UIGameEndless::mShooter);
    t.Field("mForbidBricksCutValue", &UIGameEndless::mForbidBricksCutValue);
    t.Field("mForbidBricksCutRow", &UIGameEndless::mForbidBricksCutRow);
    t.Field("mForbidAddBalls", &UIGameEndless::mForbidAddBalls);
    t.Field("mBricksCutValueTipAnimation", &UIGameEndless::mBricksCutValueTipAnimation);
    t.Field("mBricksCutRowTipAnimation", &UIGameEndless::mBricksCutRowTipAnimation);
    t.Field("mAddBallsTipAnimation", &UIGameEndless::mAddBallsTipAnimation);
    t.Field("mFallDownBallsButtonAnimation", &UIGameEndless::mFallDownBallsButtonAnimation);
    t.Handler("PauseGame", &UIGameEndless::PauseGame);
    t.Handler("FallDownBalls", &UIGameEndless::FallDownBalls);
    t.Handler("ShowToolsGuide", &UIGameEndless::ShowToolsGuide);
    t.Handler("AddStars", &UIGameEndless::AddStars);
    t.Handler("BricksCutValue", &UIGameEndless::BricksCutValue);
    t.Handler("BricksCutRow", &UIGameEndless::BricksCutRow);
    t.Handler("AddBalls", &UIGameEndless::AddBalls);
}

PELLORIA_COMPONENT(UIGameEndless);
