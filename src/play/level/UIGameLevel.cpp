/*
 * Runs one attempt at a level, from loading its grid to handing over to the win or continue
 * pop-up. startNewGame resets the run state, refreshes the labels and props, then gives the parsed
 * grid to the board and starts the shooter. During play, score reports arrive through UpdateState,
 * while ShowGameWin and ShowGameOver take the outcome. The level being played is read from
 * gUIControl, so its ids must be set before the screen is shown. mCurrentScore is only the number
 * on display; the board holds the real score, and results are taken from there.
 */
#include "play/level/UIGameLevel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/DataCsvReader.h"
#include "data/DataProgress.h"
#include "data/DataProps.h"
#include "data/DataStatistics.h"
#include "data/DataUser.h"
#include "data/Define.h"
#include "menus/UILevel.h"
#include "play/level/UIBoardLevel.h"
#include "play/level/UILevelWin.h"
#include "play/level/UIPropManage.h"
#include "play/level/UIShooterLevel.h"
#include "play/pieces/NewBrick.h"
#include "play/pieces/Speaker.h"
#include "services/analytics/AnalyticsManager.h"
#include "shell/UIControl.h"

using engine::Ref;

namespace {
Speaker* Sound() { return Speaker::Instance(); }
AnalyticsManager* Analytics() { return AnalyticsManager::Instance(); }
void PlayGetStar() {
    if (auto* s = Sound()) s->PlayGetStar();
}
// Level start, win and loss for the analytics clients.
enum class LevelEvent { Start, Finish, Fail };
void SendLevelProgress(LevelEvent kind, const std::string& level) {
    AnalyticsManager* a = Analytics();
    if (!a) return;
    switch (kind) {
        case LevelEvent::Start: a->StartLevel(level); break;
        case LevelEvent::Finish: a->FinishLevel(level); break;
        case LevelEvent::Fail: a->FailLevel(level); break;
    }
}
}  // namespace

// Builds the number from the pack and the zero-based index: pack 1, index 4 gives 105. Numbers
// stay unique only while a pack has at most 100 levels, since index 100 of pack 0 would equal
// index 0 of pack 1. Without gUIControl it falls back to 1.
int UIGameLevel::LevelNumber() {
    if (!gUIControl) return 1;
    return gUIControl->mGameModeId * 100 + gUIControl->mGameLevelId + 1;
}

// ---------------------------------------------------------------- dialog framework

void UIGameLevel::Awake() {
    UIGameBase::Awake();
    // Puts the banner at its first frame, where it rests until ShowStartLevelChallenge runs it.
    if (mStartLevelChallengeAnim) mStartLevelChallengeAnim->Rewind();
}

// Each showing is a fresh run. The lose dialog also calls this directly to start the next level on
// a screen that is already open.
void UIGameLevel::BeforeShow() { startNewGame(); }

// The shared base code reaches the level's own board and shooter through these two overrides, and
// either can be null. The header only forward-declares both classes, so the conversion to the base
// pointer has to stay in this file, where their definitions are included.
UIBoardBase* UIGameLevel::Board() const { return mBoard.get(); }

UIShooterBase* UIGameLevel::Shooter() const { return mShooter.get(); }

// ---------------------------------------------------------------- start of a level

void UIGameLevel::startNewGame() {
    if (!gUIControl) return;
    const int pack = gUIControl->mGameModeId;
    const int index = gUIControl->mGameLevelId;

    // 1. A level never completed counts as a first play.
    const DataGameLevel* stored = nullptr;
    if (auto* progress = DataProgress::Instance()) stored = progress->GetDataGameLevel(pack, index);
    // No stored record, or no progress store at all, also counts as a first play. This must be
    // settled before UpdatePropStates, which passes the flag on to the props.
    isFirstPlayThisLevel = !stored || stored->level_state < Define::isFinish;

    // 2 to 4.
    PreSetDataState();
    UpdatePropStates();
    SetToolsBarVisible(true);

    // 5. The drag hint on the first three levels of every pack.
    if (index < 3) SetShown(mDragGuide0, true);

    // 6.
    StopTask(mStarProgressCoroutine);
    // A count-up or delayed result left from the previous attempt would otherwise go on into the
    // new one and change its score or open its result dialog.
    StopTask(mResultCoroutine);
    // -1 means that no loss is pending; PropsBlocked keeps the props shut for as long as another
    // value stands here.
    gameOverFloorIndex = -1;
    mGameOver = false;
    // Reopens UpdateState, which drops every report while this flag is set. The lose dialog sets
    // it when the player leaves the failed run.
    mFinishedGame = false;
    mCurrentBallsNum = gUIControl->mGameLevelBallCount;

    // 7. A grid that does not parse is logged by the reader; the level then starts with what did.
    auto types = DataCsvReader::SplitStrAndChangeToListInt(gUIControl->mGameLevelBrickType);
    auto values = DataCsvReader::SplitStrAndChangeToListInt(gUIControl->mGameLevelBrickValue);
    auto colors = DataCsvReader::SplitStrAndChangeToListString(gUIControl->mGameLevelColorHex);
    if (mBoard)
        mBoard->StartLevelNewGame(types.value_or(DataCsvReader::Grid{}), values.value_or(DataCsvReader::Grid{}),
                                  colors);
    if (mShooter) mShooter->StartNewGame();

    // 8.
    SendLevelProgress(LevelEvent::Start, std::to_string(LevelNumber()));
    if (auto* statistics = DataStatistics::Instance()) statistics->StartBattle();
}

// Puts the labels, bar and stars into their opening state: score 0, an empty bar and only the
// first star lit. The stars have to be switched off here because SetProgressAndStars only ever
// lights them.
void UIGameLevel::PreSetDataState() {
    mCurrentScore = 0;
    if (mScore) mScore->SetText("0");
    if (mStage) mStage->SetText("Stage " + std::to_string(LevelNumber()));
    UpdateCoinsNum();
    if (mStarProgressImage) mStarProgressImage->SetSize({0, mStarProgressImage->Size().y});
    for (auto& star : mStars) SetShown(star, false);
    if (!mStars.empty()) SetShown(mStars.front(), true);
    // The background's width is the length of a full bar; SetProgressAndStars scales the filled
    // part from it.
    if (mStarProgressBar) mStarProgressBgLength = mStarProgressBar->Size().x;
}

// Tells each prop tile how many the player owns, the level at which the prop opens, the level
// being played and the furthest level reached. If either data store is absent, the tiles keep
// their present state.
void UIGameLevel::UpdatePropStates() {
    auto* progress = DataProgress::Instance();
    auto* props = DataProps::Instance();
    if (!progress || !props) return;
    const int pack = progress->GetCurrentGameModeIndex();
    // Uses the same scheme as LevelNumber so that the two can be compared: pack 2 with a progress
    // of 5 gives 206. The pack here is the progress store's current one, not the one held by
    // gUIControl.
    const int frontier = pack * 100 + progress->GetGameModeLevelCompleteProgress(pack) + 1;
    const int level = LevelNumber();
    const bool first = isFirstPlayThisLevel;
    if (mBricksCutValueProp)
        mBricksCutValueProp->UpdateState(props->GetBrickCutValue(), DataProps::cutvalueLevelOpen, level, frontier,
                                         first);
    if (mBricksCutRowProp)
        mBricksCutRowProp->UpdateState(props->GetBrickCutRow(), DataProps::cutrowLevelOpen, level, frontier, first);
    if (mBricksAddBallsProp)
        mBricksAddBallsProp->UpdateState(props->GetAddBalls(), DataProps::addballLevelOpen, level, frontier, first);
    if (mBricksDoubleLifeProp)
        mBricksDoubleLifeProp->UpdateState(props->GetDoubleLife(), DataProps::doublelifeLevelOpen, level, frontier,
                                           first);
}

void UIGameLevel::ShowStartLevelChallenge(int levelId) {
    if (mStartLevelChallengeText) mStartLevelChallengeText->SetText("Stage " + std::to_string(levelId));
    RunBanner(mBannerCoroutine, mStartLevelChallengeAnim);
}

// ---------------------------------------------------------------- tools bar

void UIGameLevel::SetToolsBarVisible(bool show) {
    for (auto* prop : {mBricksCutValueProp.get(), mBricksCutRowProp.get(), mBricksAddBallsProp.get(),
                       mBricksDoubleLifeProp.get()})
        if (prop) prop->SetForbidVisual(!show);
    // Both flags are cleared whichever way the bar moves, so they cover only props applied since
    // the last switch.
    isAddedBalls = false;
    isDoubleLife = false;
    if (show) {
        if (mToolBarAnimation) mToolBarAnimation->Restart();
        if (mFallDownBallsButtonAnimation) mFallDownBallsButtonAnimation->PlayBackward();
    } else {
        if (mFallDownBallsButtonAnimation) mFallDownBallsButtonAnimation->Restart();
        if (mToolBarAnimation) mToolBarAnimation->PlayBackward();
    }
}

void UIGameLevel::CloseDragGuide() {
    if (mDragGuide0 && mDragGuide0->ActiveSelf()) mDragGuide0->SetActive(false);
}

void UIGameLevel::ShowDragGuide() { SetShown(mDragGuide0, true); }

void UIGameLevel::UpdateCoinsNum() {
    if (mCoin) mCoin->SetText(std::to_string(UIControl::CoinBalance()));
}

// ---------------------------------------------------------------- score and stars

void UIGameLevel::UpdateState(int currentScore, const std::string& remainRow, bool runProgress) {
    if (mFinishedGame) return;
    if (mRemainRow) mRemainRow->SetText(remainRow);
    if (runProgress) {
        // Only one count-up may run, as each writes mCurrentScore. The new one carries on from the
        // number now shown, so an interrupted climb neither jumps nor starts over.
        StopTask(mStarProgressCoroutine);
        mStarProgressCoroutine = StartTask(RunStarProgress(currentScore));
        return;
    }
    mCurrentScore = currentScore;
    if (mScore) mScore->SetText(std::to_string(mCurrentScore));
    // A score of zero has no progress to draw; instead the first star is lit, with its sound,
    // after one second.
    if (mCurrentScore != 0) {
        SetProgressAndStars();
    } else {
        StopTask(mFirstStarCoroutine);
        mFirstStarCoroutine = StartTask(FirstStar());
    }
}

engine::Task UIGameLevel::FirstStar() {
    co_await engine::WaitSeconds(1.0);
    if (!mStars.empty()) SetShown(mStars.front(), true);
    PlayGetStar();
}

// Counts the shown score up to toScore. From 0 to 1230 the step is 1230 / 50 = 24.6, rounded up to
// 25: 49 ticks reach 1225 and the last is capped at 1230, about one second in all. A small gain
// ends sooner, 30 points taking 30 ticks of 1. A target at or below the shown score changes
// nothing.
engine::Task UIGameLevel::RunStarProgress(int toScore) {
    // The step is worked out after this wait, from the score shown at that moment.
    co_await engine::NextFrame();
    const int step = int(std::ceil(double(toScore - mCurrentScore) / kCountUpTicks));
    while (mCurrentScore < toScore) {
        mCurrentScore = std::min(mCurrentScore + std::max(step, 1), toScore);
        if (mScore) mScore->SetText(std::to_string(mCurrentScore));
        SetProgressAndStars();
        // Called on every tick; mStarSound keeps the sound from repeating while the star count
        // stays the same.
        PlayStarSoundFor(GetLevelStar());
        co_await engine::WaitSeconds(kCountUpTick);
    }
}

// Plays a sound once for each newly reached count of two or three. A jump from one star straight
// to three sounds once and stores 3, which rules out a later sound for two. The first star has its
// sound in FirstStar.
void UIGameLevel::PlayStarSoundFor(int stars) {
    if (stars == 3 && mStarSound < 3) {
        mStarSound = 3;
        PlayGetStar();
    } else if (stars == 2 && mStarSound < 2) {
        mStarSound = 2;
        PlayGetStar();
    }
}

// Draws the bar and stars for the shown score. With a target of 3000 and a bar 400 wide, a score
// of 1500 fills 200; beyond the target the bar stays full.
void UIGameLevel::SetProgressAndStars() {
    const int target = gUIControl ? gUIControl->mGameLevelTargetScore : 0;
    // A level without a target shows a full bar rather than dividing by zero.
    const float ratio = target > 0 ? std::min(float(mCurrentScore) / float(target), 1.0f) : 1.0f;
    if (mStarProgressImage) mStarProgressImage->SetSize({mStarProgressBgLength * ratio, mStarProgressImage->Size().y});
    // The layout may hold fewer star nodes than the star count, so the loop stops at the end of
    // the list.
    const int lit = std::min(GetLevelStar(), int(mStars.size()));
    for (int i = 0; i < lit; ++i) SetShown(mStars[i], true);
}

// Works with whole thirds, rounded up. A target of 1000 has a third of 334: 667 points give one
// star, 668 give two and 1002 give three. The clamp keeps one star for scores below the first
// third and three for anything higher.
int UIGameLevel::StarsFor(int score, int targetScore) {
    const int third = int(std::ceil(targetScore / 3.0));
    if (third <= 0) return 3;  // no target: every score is the full score
    const int s = score / third;
    return std::clamp(s, 1, 3);
}

// Rates the number on display, so the result can trail the board's own star count while a count-up
// is running.
int UIGameLevel::GetLevelStar() const {
    return StarsFor(mCurrentScore, gUIControl ? gUIControl->mGameLevelTargetScore : 0);
}

// ---------------------------------------------------------------- win and loss

void UIGameLevel::CheckGameWin() {
    if (mBoard && mBoard->CheckFinishGame() && mShooter) mShooter->ShowSpeedUp();
}

// Only reads the flag. Unlike CheckGameWin it does not run the test, so asking cannot change the
// board.
bool UIGameLevel::GetBoardFinishGame() const { return mBoard && mBoard->mFinishedGame; }

void UIGameLevel::ShowGameWin() {
    // Drops a result that is still waiting, so repeated calls lead to one GameWin, timed from the
    // last call.
    StopTask(mResultCoroutine);
    mResultCoroutine = StartTask(DelayedGameWin());
}

engine::Task UIGameLevel::DelayedGameWin() {
    co_await engine::WaitSeconds(kResultDelay);
    GameWin();
}

// Settles the win: works out the best score, saves it, opens the dialog and reports the event.
// Score and stars come from the board because the number on display may still be climbing.
void UIGameLevel::GameWin() {
    if (!mBoard || !gUIControl) return;
    const int pack = gUIControl->mGameModeId;
    const int index = gUIControl->mGameLevelId;
    const int score = mBoard->GetLevelScore();
    const int stars = mBoard->GetLevelStar();
    auto* progress = DataProgress::Instance();
    const DataGameLevel* stored = progress ? progress->GetDataGameLevel(pack, index) : nullptr;
    // A weaker replay cannot lower the record: 700 points against a stored 900 keep 900. With
    // nothing stored, the score just made is the best.
    mBestScore = std::max(score, stored ? stored->level_score : 0);
    // A grid being play-tested is not the catalogue level whose place it borrows. The win and the block
    // reward it reaches are saved together; the win dialog shows them.
    if (progress && !IsPlayTest())
        UILevelWin::RecordWin(pack, index, stars, mBestScore, isFirstPlayThisLevel);
    gUIControl->ShowLevelWin();
    SendLevelProgress(LevelEvent::Finish, std::to_string(LevelNumber()));
}

void UIGameLevel::ShowGameOver(int overFloorIndex) {
    // Bricks of several floors can reach the line in one move, reported in any order: one loss is
    // handled, and the continue clears from the lowest of them, so no brick stays past the line.
    if (mGameOver) {
        // Once GameOver has set the index, a late report lowers it directly. Before that the
        // report waits in mLowestOverFloor, which GameOver takes into account.
        if (gameOverFloorIndex != -1) gameOverFloorIndex = std::min(gameOverFloorIndex, overFloorIndex);
        else mLowestOverFloor = std::min(mLowestOverFloor, overFloorIndex);
        return;
    }
    // Set before the loss starts, so that GameOver finds it and later reports have a value to be
    // compared with.
    mLowestOverFloor = overFloorIndex;
    StartGameOver(overFloorIndex);
}

// Fixes the floor from which a continue clears. If floor 5 was reported first and floor 3 followed
// before this call, min(5, 3) gives 3.
void UIGameLevel::GameOver(int overFloorIndex) {
    gameOverFloorIndex = std::min(overFloorIndex, mLowestOverFloor);
    // Back to the largest int, which has no effect in a minimum, so this loss cannot influence the
    // next.
    mLowestOverFloor = std::numeric_limits<int>::max();
    if (gUIControl) gUIControl->ShowContinue();
    SendLevelProgress(LevelEvent::Fail, std::to_string(LevelNumber()));
}

void UIGameLevel::GameContinue() {
    // The event is sent only when the base class reports that play really went on.
    if (ContinueAfterLoss()) SendLevelEvent("LevelModeGameContinue");
}

// ---------------------------------------------------------------- leaving and restarting

void UIGameLevel::GameGiveUp() {
    SetShown(mDragGuide0, false);
    ClearPlay();
    StopTask(mStarProgressCoroutine);
}

void UIGameLevel::GameBackHome() { GameGiveUp(); }

// ---------------------------------------------------------------- for the pieces and the pause pop-up

void UIGameLevel::BrickBroken(NewBrick& brick) {
    // The win is tested on every broken brick, so the speed-up can appear as soon as the last
    // needed one is gone.
    CheckGameWin();
    if (gUIControl && mBoard)
        gUIControl->ShowFlyText(brick.WorldPosition3(), std::to_string(mBoard->GetCurrentBreakBrickScore()));
}

QZView* UIGameLevel::QuitView() const { return gUIControl ? static_cast<QZView*>(gUIControl->uiLevel.get()) : nullptr; }

// During a play-test the requested target is replaced by the view that started it. The reference
// is cleared before the jump, so IsPlayTest turns false and the next jump goes where it is told.
void UIGameLevel::JumpTo(QZView* targetdialog) {
    if (mPlayTestReturn) {
        targetdialog = mPlayTestReturn.get();
        mPlayTestReturn = nullptr;
    }
    UIDialog::JumpTo(targetdialog);
}

// The old run must be cleared before startNewGame fills the board again; the level ids in
// gUIControl are untouched, so the same level returns.
void UIGameLevel::GameRetry() {
    GameGiveUp();
    startNewGame();
    SendLevelEvent("LevelModeGameRetry");
}

void UIGameLevel::SendLevelEvent(const std::string& name) {
    if (auto* a = Analytics()) a->OnEvent(name, std::to_string(LevelNumber()));
}

// ---------------------------------------------------------------- buttons

void UIGameLevel::HowToplay() {
    if (gUIControl) gUIControl->ShowGuide();
}

// ---------------------------------------------------------------- props

bool UIGameLevel::PropsBlocked() {
    // The win test runs first: it may itself mark the board finished.
    const bool won = mBoard && mBoard->CheckFinishGame();
    // A missing board counts as blocked. The prop buttons rely on this: past the guard, the
    // exchange methods use mBoard without testing it again.
    return won || gameOverFloorIndex != -1 || !mBoard;
}

namespace {
// Buys through the pay-confirm pop-up: `apply` runs only once the player has paid.
void OfferProp(UIGameLevel* screen, const char* desc, int price, const char* event,
               std::function<void(UIGameLevel&)> apply, Ref<UIPropManage> prop) {
    if (!gUIControl) return;
    // The payment callback runs later, when the screen may be gone, so it holds a Ref and tests it
    // before applying anything.
    Ref<UIGameLevel> self = screen;
    std::string eventName = event;
    gUIControl->ShowPayConfirm(desc, price, [self, price, eventName, apply, prop] {
        if (!self) return;
        apply(*self);
        if (prop) prop->Buy();
        // The coins go before the label is refreshed; the other way round it would still show the
        // old balance.
        if (auto* user = DataUser::Instance()) user->ReduceUserCoins(price);
        self->UpdateCoinsNum();
        if (auto* a = AnalyticsManager::Instance()) a->OnEvent(eventName, std::to_string(UIGameLevel::LevelNumber()));
    });
}
}  // namespace

// Shared by the bought and the exchanged prop, so both have the same effect; ApplyDoubleLife
// follows the same pattern.
void UIGameLevel::ApplyAddBalls() {
    isAddedBalls = true;
    if (mShooter) mShooter->UpdateState(kAddedBalls);
}

void UIGameLevel::ApplyDoubleLife() {
    isDoubleLife = true;
    if (mShooter && mShooter->mDoubleLife) mShooter->mDoubleLife->SetActive(true);
}

// Each prop has three buttons that share this shape. Buy applies the effect after payment,
// Exchange applies it at once and uses up an owned or free one, and ForbidOpen only shows the
// tile's tip. All three start with PropsBlocked, so none works once the board is won or a loss is
// pending.
void UIGameLevel::BricksCutValueBuy() {
    if (PropsBlocked()) return;
    OfferProp(this, "Halve Bricks Level!", kCutValuePrice, "BuyBricksCutValue",
              [](UIGameLevel& s) { s.mBoard->BricksCutValue(); }, mBricksCutValueProp);
}

void UIGameLevel::BricksCutValueExchange() {
    if (PropsBlocked()) return;
    mBoard->BricksCutValue();
    auto* props = DataProps::Instance();
    // The tile's isForFree tells the store how to book the use, and the store's answer goes back
    // to the tile. No coins are involved.
    if (mBricksCutValueProp && props)
        mBricksCutValueProp->Exchange(props->DecreaseBrickCutValue(mBricksCutValueProp->isForFree));
}

void UIGameLevel::BricksCutValueForbidOpen() {
    if (PropsBlocked()) return;
    if (mBricksCutValueProp) mBricksCutValueProp->ForbidTip();
}

void UIGameLevel::BricksCutRowBuy() {
    if (PropsBlocked()) return;
    OfferProp(this, "Break Bottom Bricks!", kCutRowPrice, "BuyBricksCutRow",
              [](UIGameLevel& s) { s.mBoard->BricksCutRow(); }, mBricksCutRowProp);
}

void UIGameLevel::BricksCutRowExchange() {
    if (PropsBlocked()) return;
    mBoard->BricksCutRow();
    auto* props = DataProps::Instance();
    if (mBricksCutRowProp && props)
        mBricksCutRowProp->Exchange(props->DecreaseBrickCutRow(mBricksCutRowProp->isForFree));
}

void UIGameLevel::BricksCutRowForbidOpen() {
    if (PropsBlocked()) return;
    if (mBricksCutRowProp) mBricksCutRowProp->ForbidTip();
}

void UIGameLevel::AddBallsBuy() {
    if (PropsBlocked()) return;
    OfferProp(this, "Extra 50 Balls!", kAddBallsPrice, "BuyExtraBalls", [](UIGameLevel& s) { s.ApplyAddBalls(); },
              mBricksAddBallsProp);
}

void UIGameLevel::AddBallsExchange() {
    if (PropsBlocked()) return;
    ApplyAddBalls();
    auto* props = DataProps::Instance();
    if (mBricksAddBallsProp && props)
        mBricksAddBallsProp->Exchange(props->DecreaseBrickAddballs(mBricksAddBallsProp->isForFree));
}

void UIGameLevel::AddballsForbidOpen() {
    if (PropsBlocked()) return;
    if (mBricksAddBallsProp) mBricksAddBallsProp->ForbidTip();
}

void UIGameLevel::DoubleLifeBuy() {
    if (PropsBlocked()) return;
    OfferProp(this, "Double Life!", kDoubleLifePrice, "BuyDoubleLifeBalls",
              [](UIGameLevel& s) { s.ApplyDoubleLife(); }, mBricksDoubleLifeProp);
}

void UIGameLevel::DoubleLifeExchange() {
    if (PropsBlocked()) return;
    ApplyDoubleLife();
    auto* props = DataProps::Instance();
    if (mBricksDoubleLifeProp && props)
        mBricksDoubleLifeProp->Exchange(props->DecreaseBrickDoubleLife(mBricksDoubleLifeProp->isForFree));
}

void UIGameLevel::DoubleLifeForbidOpen() {
    if (PropsBlocked()) return;
    if (mBricksDoubleLifeProp) mBricksDoubleLifeProp->ForbidTip();
}

// ---------------------------------------------------------------- automation

nlohmann::json UIGameLevel::StateAnswer() const {
    // Starts from the base screen's answer and adds the level's own values. "score" is the board's
    // real score and "shownScore" the number on display; they differ while a count-up runs.
    nlohmann::json play = SharedState();
    play["score"] = mBoard ? mBoard->GetLevelScore() : 0;
    play["shownScore"] = mCurrentScore;
    play["addedBalls"] = isAddedBalls;
    play["doubleLife"] = isDoubleLife;
    return play;
}

// Fields and handlers are registered under plain strings, which the compiler does not compare with
// the member names, so a renamed member needs its string looked at too. The base call registers
// the inherited part; members used here but declared in the base, such as mScore and mCoin, are
// not listed below.
void UIGameLevel::Describe(engine::ComponentType<UIGameLevel>& t) {
    UIGameBase::Describe(t);
    t.Field("mStartLevelChallengeAnim", &UIGameLevel::mStartLevelChallengeAnim);
    t.Field("mStartLevelChallengeText", &UIGameLevel::mStartLevelChallengeText);
    t.Field("mRemainRow", &UIGameLevel::mRemainRow);
    t.Field("mStage", &UIGameLevel::mStage);
    t.Field("mStarProgressImage", &UIGameLevel::mStarProgressImage);
    t.Field("mStarProgressBar", &UIGameLevel::mStarProgressBar);
    t.Field("mStars", &UIGameLevel::mStars);
    t.Field("mBoard", &UIGameLevel::mBoard);
    t.Field("mShooter", &UIGameLevel::mShooter);
    t.Field("mBricksCutValueProp", &UIGameLevel::mBricksCutValueProp);
    t.Field("mBricksCutRowProp", &UIGameLevel::mBricksCutRowProp);
    t.Field("mBricksAddBallsProp", &UIGameLevel::mBricksAddBallsProp);
    t.Field("mBricksDoubleLifeProp", &UIGameLevel::mBricksDoubleLifeProp);
    t.Field("mToolBarAnimation", &UIGameLevel::mToolBarAnimation);
    t.Handler("HowToplay", &UIGameLevel::HowToplay);
    t.Handler("BricksCutValueBuy", &UIGameLevel::BricksCutValueBuy);
    t.Handler("BricksCutValueExchange", &UIGameLevel::BricksCutValueExchange);
    t.Handler("BricksCutValueForbidOpen", &UIGameLevel::BricksCutValueForbidOpen);
    t.Handler("BricksCutRowBuy", &UIGameLevel::BricksCutRowBuy);
    t.Handler("BricksCutRowExchange", &UIGameLevel::BricksCutRowExchange);
    t.Handler("BricksCutRowForbidOpen", &UIGameLevel::BricksCutRowForbidOpen);
    t.Handler("AddBallsBuy", &UIGameLevel::AddBallsBuy);
    t.Handler("AddBallsExchange", &UIGameLevel::AddBallsExchange);
    t.Handler("AddballsForbidOpen", &UIGameLevel::AddballsForbidOpen);
    t.Handler("DoubleLifeBuy", &UIGameLevel::DoubleLifeBuy);
    t.Handler("DoubleLifeExchange", &UIGameLevel::DoubleLifeExchange);
    t.Handler("DoubleLifeForbidOpen", &UIGameLevel::DoubleLifeForbidOpen);
}

PELLORIA_COMPONENT(UIGameLevel);
