/*
 * Runs an endless game from the opening of its screen to the retry or the way home. startNewGame
 * chooses between the saved game and a new one from the checkpoint, then hands over to the board
 * and after it the shooter. The user's endless record carries the game between sessions: a loss
 * clears it at once, while leaving with progress saves the board into it. gameOverFloorIndex is -1
 * while no loss is pending, and that value also gates the sale of props.
 */
#include "play/endless/UIGameEndless.h"

#include <algorithm>
#include <string>

#include "data/DataSetting.h"
#include "data/DataStatistics.h"
#include "data/DataUser.h"
#include "data/Payments.h"
#include "engine/Log.h"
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
void Restart(const Ref<engine::TweenAnimation>& anim) {
    if (anim) anim->Restart();
}
}  // namespace

// ---------------------------------------------------------------- dialog framework

void UIGameEndless::Awake() {
    UIGameBase::Awake();
    // Puts the banners back to the start of their animations before the screen is first used.
    for (auto* anim : {mCheckpointAnim.get(), mResumeChallengeAnim.get(), mStartCheckpointAnim.get()})
        if (anim) anim->Rewind();
}

void UIGameEndless::BeforeShow() {
    // Blanks the texts before startNewGame fills them; the other way round the new score would be
    // wiped.
    ResetDataState();
    startNewGame();
    ShowDragGuide();
}

UIBoardBase* UIGameEndless::Board() const { return mBoard.get(); }

UIShooterBase* UIGameEndless::Shooter() const { return mShooter.get(); }

// ---------------------------------------------------------------- start of a game

bool UIGameEndless::SavedGameUsable(const EndlessModeData& data, std::string& why) {
    const auto& types = data.endlessModeBrickTypeList;
    const auto& values = data.endlessModeBrickValueList;
    // Each failing test uses the comma operator to set `why` and then return false. The first
    // fault found is the one reported, and `why` stays untouched when the game is usable.
    if (types.empty()) return why = "no rows", false;
    // Must come before the loop, which indexes the value rows with the type rows' index.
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

// Clamps to the range from 1 to the best score: a saved 40 with a best score of 25 gives 25, and a
// saved 0 gives 1. The inner max keeps the upper bound at 1 for a player whose best score is 0,
// since std::clamp needs its bounds in order.
int UIGameEndless::UsableCheckpoint(const EndlessModeData& data) {
    // A checkpoint is a floor the player has reached, so it never lies above the best score.
    return std::clamp(data.endlessModeCheckPoint, 1, std::max(1, data.endlessModeBestScore));
}

void UIGameEndless::startNewGame() {
    auto* user = DataUser::Instance();
    // Stops a result task left from the previous game before its state is reset below.
    StopTask(mResultCoroutine);
    // 1 and 2.
    mCurrentScore = 0;
    // Taken before UpdateState, which hands the running score to the stored best. The lose dialog
    // compares against this copy; the stored best would already include the game just played.
    mLastBestScore = user ? user->GetEndlessModeData().endlessModeBestScore : 0;
    // Reset before SetAddBallsBarVisible, which reads it to decide whether the extra-balls button
    // stays blocked.
    mAddedBalls = false;
    mFinishedGame = false;
    SetAddBallsBarVisible(true);
    // Floor index 0 shows a score of 1 until a later update gives the real floor.
    UpdateState(0);
    UpdateCoinsNum();
    mGameOver = false;
    gameOverFloorIndex = -1;
    // Without user data or a board the screen keeps its reset texts, and no battle is started in
    // the statistics.
    if (!user || !mBoard) return;

    // 3 and 4: a saved game resumes; a damaged one gives way to a new game from the checkpoint.
    const EndlessModeData& data = user->GetEndlessModeData();
    std::string why;
    bool resume = !data.endlessModePlayIsEmpty;
    if (resume && !SavedGameUsable(data, why)) {
        engine::LogWarning("UIGameEndless: the saved endless game cannot be rebuilt (" + why +
                           "); a new game starts from checkpoint " + std::to_string(UsableCheckpoint(data)));
        // Drops the damaged game and falls through to the new-game branch below, so the player
        // still gets a board.
        user->ClearEndlessModeData();
        resume = false;
    }
    if (resume) {
        // Set before the board and the shooter start, so both begin with this game's ball count.
        mCurrentBallsNum = data.endlessModeBallNum;
        mBoard->StartNewGame(data.endlessModeBrickTypeList, data.endlessModeBrickValueList);
    } else {
        // Read before the saved checkpoint is set back to 1 further down. For example, a usable
        // checkpoint of 12 starts at floor 12 with 12 balls, and the record then holds 1.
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
    // Takes a floor index and keeps the floor number the player sees: index 14 becomes score 15.
    mCurrentScore = currentFloor + 1;
    auto* user = DataUser::Instance();
    // Stored first and read back below, so the best score on screen takes the new score into
    // account. Without user data the current score stands in as the best.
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
    // Drag mode is assumed when there are no settings. Exactly one of the two guides is shown: 0
    // for drag mode, 1 for the other.
    const bool drag = !setting || setting->GetGameDragMode();
    SetShown(mDragGuide0, drag);
    SetShown(mDragGuide1, !drag);
}

void UIGameEndless::CloseDragGuide() {
    SetShown(mDragGuide0, false);
    SetShown(mDragGuide1, false);
}

// ---------------------------------------------------------------- banners

void UIGameEndless::ShowCheckpoint(bool speedUp) {
    // The board's test also saves the checkpoint when it succeeds. BrickBroken leads here for
    // every broken brick, so with bricks still standing the method ends at this line.
    if (!mBoard || !mBoard->ShowCheckpoint()) return;
    if (auto* s = Sound()) s->PlayNewCheckpoint();
    RunBanner(mCheckpointCoroutine, mCheckpointAnim);
    // Speeding up suits a shot still in flight; callers that clear the board in another way pass
    // false.
    if (speedUp && mShooter) mShooter->ShowSpeedUp();
}

void UIGameEndless::ShowResumeChallenge() { RunBanner(mResumeCoroutine, mResumeChallengeAnim); }

// At checkpoint 1 the text is emptied but the banner still plays, so a label from an earlier game
// cannot reappear.
void UIGameEndless::ShowStartCheckpoint(int checkpoint) {
    if (mStartCheckpointText)
        mStartCheckpointText->SetText(checkpoint == 1 ? std::string()
                                                      : "Level " + std::to_string(checkpoint) + " Checkpoint");
    RunBanner(mStartCheckpointCoroutine, mStartCheckpointAnim);
}

// ---------------------------------------------------------------- prop bar and props

void UIGameEndless::SetAddBallsBarVisible(bool show) {
    // The mForbid nodes are covers over the buttons, so they are shown when the bar is not.
    SetShown(mForbidBricksCutValue, !show);
    SetShown(mForbidBricksCutRow, !show);
    // The extra balls can be bought once per game.
    SetShown(mForbidAddBalls, !show || mAddedBalls);
    if (!mFallDownBallsButtonAnimation) return;
    // The animation runs towards the hidden bar, so showing the bar plays it backward and hiding
    // it plays it from the start.
    if (show)
        mFallDownBallsButtonAnimation->PlayBackward();
    else
        mFallDownBallsButtonAnimation->Restart();
}

// One path for all three props: the purchase is passed as a member pointer and runs only from the
// pop-up's confirmation. Without a board there is nothing to sell for, so no offer is made.
void UIGameEndless::OfferProp(const char* desc, int price, void (UIGameEndless::*purchase)()) {
    if (gameOverFloorIndex != -1 || !gUIControl || !mBoard) return;
    Ref<UIGameEndless> self = this;
    // The confirmation comes after this method has returned, so it holds a reference and tests it
    // before calling the purchase.
    gUIControl->ShowPayConfirm(desc, price, [self, purchase] {
        if (self) (self.get()->*purchase)();
    });
}

void UIGameEndless::BricksCutValue() { OfferProp("Halve Bricks Level!", kCutValuePrice, &UIGameEndless::BuyBricksCutValue); }
void UIGameEndless::BricksCutRow() { OfferProp("Break Bottom Bricks!", kCutRowPrice, &UIGameEndless::BuyBricksCutRow); }
void UIGameEndless::AddBalls() { OfferProp("Extra 50 Balls!", kAddBallsPrice, &UIGameEndless::BuyAddBalls); }

// Each purchase takes its coins in the commit that saves the board it changed.
void UIGameEndless::BuyBricksCutValue() {
    payments::PayFor(kCutValuePrice, [this] {
        if (mBoard) mBoard->BricksCutValue();
    });
    Restart(mBricksCutValueTipAnimation);
    // Comes after the payment, because the text is built from the current coin balance.
    UpdateCoinsNum();
    SendEvent("EndlessGameBricksCutValue", "True");
}

void UIGameEndless::BuyBricksCutRow() {
    payments::PayFor(kCutRowPrice, [this] {
        if (mBoard) mBoard->BricksCutRow();
    });
    Restart(mBricksCutRowTipAnimation);
    UpdateCoinsNum();
    SendEvent("EndlessGameBricksCutRow", "True");
}

void UIGameEndless::BuyAddBalls() {
    // Set along with the cover, so a later SetAddBallsBarVisible(true) keeps the button blocked
    // until startNewGame resets the flag.
    mAddedBalls = true;
    SetShown(mForbidAddBalls, true);
    // For the rest of the game, and saved with the board.
    mCurrentBallsNum += kAddedBalls;
    Restart(mAddBallsTipAnimation);
    // Refreshes the shooter's shown count, for example from 12 to 62.
    if (mShooter) mShooter->UpdateState();
    // The count was raised above, before the payment, because UpdateSituation saves the board and
    // the new count must already be in place. No bricks change here; the call is made for its
    // save.
    payments::PayFor(kAddBallsPrice, [this] {
        if (mBoard) mBoard->UpdateSituation();
    });
    UpdateCoinsNum();
    SendEvent("EndlessGameBuyExtraBalls", "True");
}

// ---------------------------------------------------------------- loss, continue, retry, leaving

void UIGameEndless::ShowGameOver(int overFloorIndex) {
    // Several bricks of one move: the last one reported is the floor the continue clears from.
    StartGameOver(overFloorIndex);
}

void UIGameEndless::GameOver(int overFloorIndex) {
    // Set first: from here OfferProp refuses sales, and the retry and continue events take their
    // floor from it.
    gameOverFloorIndex = overFloorIndex;
    if (gUIControl) gUIControl->ShowContinue();
    // The game is gone from now on: leaving the app here starts a new game from the checkpoint.
    if (auto* user = DataUser::Instance()) user->ClearEndlessModeData();
    SendEvent("EndlessModeGameOver", std::to_string(gameOverFloorIndex + 1));
}

void UIGameEndless::GameContinue() {
    // Copied before the continue changes the loss state, so the event still names the floor of the
    // loss.
    const int f = gameOverFloorIndex;
    ContinueAfterLoss();
    SendEvent("EndlessModeGameContinue", std::to_string(f + 1));
}

void UIGameEndless::GameRetry() {
    // startNewGame puts the index back to -1, so it is copied first: a loss at index 14 is sent as
    // 15. With no loss pending, -1 is sent as 0.
    const int f = gameOverFloorIndex;
    // Must come before startNewGame, which would otherwise resume a game still in the record.
    if (auto* user = DataUser::Instance()) user->ClearEndlessModeData();
    GameGiveUp();
    startNewGame();
    SendEvent("EndlessModeGameRetry", std::to_string(f + 1));
}

void UIGameEndless::GameBackHome(bool saveProgress) {
    if (saveProgress) {
        // Saved before GameGiveUp clears the play, while the board still holds its bricks.
        if (mBoard) mBoard->SaveProgress();
    } else if (auto* user = DataUser::Instance()) {
        // Leaving without saving drops the record, so the next game starts from the checkpoint
        // instead of resuming.
        user->ClearEndlessModeData();
    }
    GameGiveUp();
    // Everything after the home screen plays levels until endless is chosen again.
    if (gUIControl) gUIControl->mGameMode = 1;
}

void UIGameEndless::GameGiveUp() {
    // Shared by retry and leaving: it clears the screen only, and the saved record is the caller's
    // business, to be settled first.
    CloseDragGuide();
    ClearPlay();
    ResetDataState();
}

void UIGameEndless::SendEvent(const std::string& name, const std::string& value) {
    if (auto* a = AnalyticsManager::Instance()) a->OnEvent(name, value);
}

// ---------------------------------------------------------------- for the pieces and the pause pop-up

QZView* UIGameEndless::QuitView() const { return gUIControl ? static_cast<QZView*>(gUIControl->uiHome.get()) : nullptr; }

// ---------------------------------------------------------------- automation

nlohmann::json UIGameEndless::StateAnswer() const {
    auto* user = DataUser::Instance();
    // Starts from the answer shared by the play screens and adds the endless values; gameOverFloor
    // is an index and reads -1 while no loss is pending.
    nlohmann::json play = SharedState();
    play["mode"] = "endless";
    play["score"] = mCurrentScore;
    play["bestScore"] = user ? user->GetEndlessModeData().endlessModeBestScore : 0;
    play["lastBestScore"] = mLastBestScore;
    play["gameOverFloor"] = gameOverFloorIndex;
    play["moving"] = GetBoardMoving();
    play["addedBalls"] = mAddedBalls;
    // The key is left out when any link down to the sprite is missing, so a reader must not rely
    // on it.
    if (mShooter && mShooter->mBallFace && mShooter->mBallFace->sprite)
        play["ballSprite"] = mShooter->mBallFace->sprite->path;
    return play;
}

void UIGameEndless::Describe(engine::ComponentType<UIGameEndless>& t) {
    // The shared screen registers its own members first. References used here but not declared in
    // this class, such as mDragGuide0 and mScore, are inherited and so do not appear in the list
    // below.
    UIGameBase::Describe(t);
    t.Field("mDragGuide1", &UIGameEndless::mDragGuide1);
    t.Field("mCheckpointAnim", &UIGameEndless::mCheckpointAnim);
    t.Field("mResumeChallengeAnim", &UIGameEndless::mResumeChallengeAnim);
    t.Field("mStartCheckpointAnim", &UIGameEndless::mStartCheckpointAnim);
    t.Field("mStartCheckpointText", &UIGameEndless::mStartCheckpointText);
    t.Field("mBestScore", &UIGameEndless::mBestScore);
    t.Field("mBoard", &UIGameEndless::mBoard);
    t.Field("mShooter", &UIGameEndless::mShooter);
    t.Field("mForbidBricksCutValue", &UIGameEndless::mForbidBricksCutValue);
    t.Field("mForbidBricksCutRow", &UIGameEndless::mForbidBricksCutRow);
    t.Field("mForbidAddBalls", &UIGameEndless::mForbidAddBalls);
    t.Field("mBricksCutValueTipAnimation", &UIGameEndless::mBricksCutValueTipAnimation);
    t.Field("mBricksCutRowTipAnimation", &UIGameEndless::mBricksCutRowTipAnimation);
    t.Field("mAddBallsTipAnimation", &UIGameEndless::mAddBallsTipAnimation);
    // The buttons are bound to the offering methods, not to the Buy ones, so a press always goes
    // through the payment pop-up first.
    t.Handler("BricksCutValue", &UIGameEndless::BricksCutValue);
    t.Handler("BricksCutRow", &UIGameEndless::BricksCutRow);
    t.Handler("AddBalls", &UIGameEndless::AddBalls);
}

PELLORIA_COMPONENT(UIGameEndless);
