/*
 * Runs the dialog after a won level: it reveals stars, counts the score up, grows the pack's
 * progress bar and leads on to the next screen. BeforeShow sets the starting state, then AfterShow
 * starts timed tasks that run side by side. RecordWin stores the win and pays the block reward,
 * while the dialog displays it and pays it again after a video. Both read the pack's position
 * through PlaceAfterWin, so RecordWin has to run before the dialog is shown.
 */
#include "play/level/UILevelWin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "data/DataConfig.h"
#include "data/DataProgress.h"
#include "data/DataProps.h"
#include "data/DataStatistics.h"
#include "data/DataTheme.h"
#include "data/DataUser.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "menus/RateController.h"
#include "menus/UILevel.h"
#include "menus/UIMenu.h"
#include "play/level/UIBoardLevel.h"
#include "play/level/UIGameLevel.h"
#include "play/pieces/Speaker.h"
#include "services/ads/AdSdk.h"
#include "services/analytics/AnalyticsManager.h"
#include "shell/SaveRecords.h"
#include "shell/UIControl.h"

namespace {
UIGameLevel* PlayScreen() { return gUIControl ? gUIControl->uiGameLevel.get() : nullptr; }
UIBoardLevel* Board() {
    UIGameLevel* play = PlayScreen();
    return play ? play->mBoard.get() : nullptr;
}
int BoardScore() {
    UIBoardLevel* board = Board();
    return board ? board->GetLevelScore() : 0;
}
int BoardStars() {
    UIBoardLevel* board = Board();
    return board ? board->GetLevelStar() : 0;
}
void SetShown(const engine::Ref<engine::Node>& n, bool on) {
    if (n) n->SetActive(on);
}
void ShowIcon(const std::vector<engine::Ref<engine::Node>>& icons, int type) {
    if (type >= 0 && type < int(icons.size())) SetShown(icons[type], true);
    else engine::LogWarning("UILevelWin: no reward icon for type " + std::to_string(type));
}
void ShowSmartInterstitial() {
    auto* statistics = DataStatistics::Instance();
    if (auto* ads = AdSdk::Instance()) ads->ShowSmartInterstitial(statistics ? statistics->playTimes() : 0);
}
}  // namespace

void UILevelWin::BeforeShow() {
    if (mLevelIdText) mLevelIdText->SetText("Stage  " + std::to_string(UIGameLevel::LevelNumber()) + "  Completed");
    if (mLevelScoreText) mLevelScoreText->SetText("0");
    for (auto& a : mStarAnimations)
        if (a) a->node()->SetActive(false);
    // Added with += so callbacks already registered stay. The coin count is refreshed on closing
    // because a video may have paid coins while the dialog was open.
    afterCloseCallback += [] {
        if (UIGameLevel* play = PlayScreen()) play->UpdateCoinsNum();
    };
    ShowProcess();
}

void UILevelWin::AfterShow() {
    StartTask(ButtonsReady());
    if (mFireParticle) mFireParticle->Play();
    StartTask(StarAnimation());
    StartTask(ScoreCountUp());
    RateController::OfferAfterResult();
    if (uiGiftIcon) uiGiftIcon->ShowAdIcon();
    if (auto* a = AnalyticsManager::Instance()) {
        char key[16];
        std::snprintf(key, sizeof key, "%04d", UIGameLevel::LevelNumber());
        a->OnEvent("GameWinScore", key, std::to_string(BoardScore()));
        a->OnEvent("GameWinStar", key, std::to_string(BoardStars()));
    }
}

// Until this sets the flag, 1.5 seconds after the dialog appears, Next returns without doing
// anything.
engine::Task UILevelWin::ButtonsReady() {
    co_await engine::WaitSeconds(kReadyDelay);
    mDialogButtonClickReady = true;
}

engine::Task UILevelWin::StarAnimation() {
    co_await engine::NextFrame();
    const int target = gUIControl ? gUIControl->mGameLevelTargetScore : 0;
    // The integer part of score / target x 3: a score below a third of the target shows no star.
    const int c = target > 0 ? int(std::min(double(BoardScore()) / double(target) * 3.0, 3.0)) : BoardStars();
    // Ten physics steps per star: a score of 700 against a target of 1000 gives 2.1, cut to 2, so
    // the loop runs 20 steps and stars start at steps 0 and 10.
    for (int i = 0; i < kStarSteps * c; ++i) {
        const int star = i / kStarSteps;
        if (i % kStarSteps == 0 && star < int(mStarAnimations.size()) && mStarAnimations[star]) {
            mStarAnimations[star]->node()->SetActive(true);
            mStarAnimations[star]->Restart();
            // The first star's clip length times the sound of every star, 0.3 seconds before the
            // end. The sound is its own task, so its wait doesn't hold back the next star.
            const float clip = mStarAnimations[0] ? mStarAnimations[0]->GetDuration() : 0.f;
            StartTask(StarSound(std::max(0.f, clip - 0.3f)));
        }
        co_await engine::NextPhysicsStep();
    }
}

engine::Task UILevelWin::StarSound(float delay) {
    co_await engine::WaitSeconds(delay);
    if (auto* s = Speaker::Instance()) s->PlayGetStar();
}

engine::Task UILevelWin::ScoreCountUp() {
    co_await engine::NextFrame();
    const int score = BoardScore();
    // Rounded up so the count ends within 50 ticks and a score under 50 still gets a step of 1; a
    // step of 0 would never finish. A score of 1230 gives steps of 25: 49 ticks reach 1225 and the
    // last is capped at 1230.
    const int step = int(std::ceil(score / double(kCountUpTicks)));
    int shown = 0;
    while (shown < score) {
        shown = std::min(shown + step, score);
        if (mLevelScoreText) mLevelScoreText->SetText(std::to_string(shown));
        co_await engine::WaitSeconds(kCountUpTick);
    }
    ShowSmartInterstitial();
    if (mBtnNextAnimation) mBtnNextAnimation->Restart();
}

void UILevelWin::Next() {
    UIGameLevel* play = PlayScreen();
    if (!mDialogButtonClickReady || !play) return;
    // Level ids start at 0, so 99 is the pack's hundredth level and leads to the menu; any other
    // id leads to uiLevel.
    QZView* target = gUIControl->mGameLevelId == 99 ? static_cast<QZView*>(gUIControl->uiMenu.get())
                                                     : static_cast<QZView*>(gUIControl->uiLevel.get());
    if (!target) {
        engine::LogWarning("UILevelWin: no screen to go on to");
        return;
    }
    // Cleared only once a target is known, so a failed try leaves the button working while a
    // second tap during the jump does nothing.
    mDialogButtonClickReady = false;
    play->mFinishedGame = true;
    engine::Ref<UIGameLevel> screen = play;
    // Set before JumpTo so that the game is given up after the jump, on the play screen captured
    // here.
    SetAfterJumpToCallback([screen] {
        if (screen) screen->GameGiveUp();
    });
    if (gUIControl->mGameLevelId != 99) gUIControl->uiLevel->SetTipToGameState();
    JumpTo(target);
}

void UILevelWin::PayReward(int type, int value, bool skins) {
    auto* props = DataProps::Instance();
    switch (type) {
        case 0:
            if (auto* user = DataUser::Instance()) user->AddUserCoins(value);
            break;
        case 1:
            if (props) props->AddBricksCutValue();
            break;
        case 2:
            if (props) props->AddBricksCutRow();
            break;
        case 3:
            if (props) props->AddBricksAddBalls();
            break;
        case 4:
            if (props) props->AddBricksDoubleLife();
            break;
        case kSkinReward:
            // A doubled reward comes with skins false, so a skin is passed over without the
            // warning for unknown types.
            if (!skins) break;
            if (auto* themes = DataTheme::Instance()) themes->UnlockLevelTheme(value);
            break;
        default:
            engine::LogWarning("UILevelWin: unknown reward type " + std::to_string(type));
    }
}

void UILevelWin::WatchVideo() {
    if (mDoubled || !engine::Platform::IsAndroid() || !gUIControl) return;
    auto* ads = AdSdk::Instance();
    if (!ads || !ads->IsVideoReady()) {
        gUIControl->ShowVideoUnavailable();
        return;
    }
    engine::Ref<UILevelWin> self = this;
    gUIControl->ShowVideoToPay([self] {
        UILevelWin* win = self.get();
        // Checked again when the callback runs, since a second video could be requested before the
        // first one pays. The flag is set ahead of the payment, so the reward is doubled once at
        // most.
        if (!win || win->mDoubled) return;
        win->mDoubled = true;
        SetShown(win->mLockWatch, true);
        if (win->relativeFinishLevel == kBlockLevels)
            PayReward(win->modeLevelRewardTypeFull, win->modeLevelRewardValueFull, false);
        else if (win->relativeFinishLevel == kHalfLevels)
            PayReward(win->modeLevelRewardTypeHalf, win->modeLevelRewardValueHalf, false);
    });
}

void UILevelWin::SetProcessWidth(float width) {
    if (!mProcess) return;
    mProcess->SetSize({std::max(0.f, width), mProcess->Size().y});
}

UILevelWin::BlockPlace UILevelWin::PlaceAfterWin(int pack, int levelIndex, bool firstWin) {
    auto* progress = DataProgress::Instance();
    const int a = progress ? progress->GetGameModeLevelCompleteProgress(pack) : 0;
    BlockPlace place;
    place.block = a / kBlockLevels;
    place.relative = a % kBlockLevels;
    // A first win pays only when it is part of the pack's leading run: a level won beyond a gap (one
    // left behind by a skip) leaves the run where it was, and its reward has been paid already.
    const bool extendsRun = firstWin && levelIndex < a;
    if (!extendsRun) {
        // A run of 100 divides to block 5, but the fifth and last block is number 4.
        if (a >= 100) place.block = 4;
    } else if (a % kBlockLevels != 0) {
        place.reached = true;
    } else {
        // A run ending on a multiple of 20 belongs to the block it has just filled: 40 divides to
        // block 2, place 0, and becomes block 1, place 20. As levelIndex is below the run length,
        // the run can't be 0 here and block stays at 0 or more.
        place.relative = kBlockLevels;
        place.block -= 1;
        place.reached = true;
    }
    return place;
}

void UILevelWin::RecordWin(int pack, int levelIndex, int stars, int score, bool firstWin) {
    auto* progress = DataProgress::Instance();
    if (!progress) return;
    // Opened before the win is written and alive until the function returns, so the win and the
    // reward below fall inside the same batch.
    RecordBatch batch;
    progress->CompleteGameLevel(pack, levelIndex, stars, score);
    // Must follow CompleteGameLevel, because the place is read from the progress that call
    // updates. A first win that brings the run to 30 gives block 1, place 10, and pays that
    // block's half reward.
    const BlockPlace place = PlaceAfterWin(pack, levelIndex, firstWin);
    if (!place.reached) return;
    auto* config = DataConfig::Instance();
    if (!config) return;
    const DataLevelGift& gift = config->GetlevelGift(pack, place.block);
    if (place.relative == kBlockLevels) PayReward(gift.mTypeFull, gift.mValueFull, true);
    if (place.relative == kHalfLevels) PayReward(gift.mTypeHalf, gift.mValueHalf, true);
}

void UILevelWin::ShowProcess() {
    SetShown(mHalfReward, false);
    SetShown(mFullReward, false);
    SetShown(mLockWatch, false);
    for (auto& n : mHalfRewardGameObject) SetShown(n, false);
    for (auto& n : mFullRewardGameObject) SetShown(n, false);

    const int pack = gUIControl ? gUIControl->mGameModeId : 0;
    const int levelIndex = gUIControl ? gUIControl->mGameLevelId : 0;
    UIGameLevel* play = PlayScreen();
    const BlockPlace place = PlaceAfterWin(pack, levelIndex, play && play->isFirstPlayThisLevel);
    relativeFinishLevel = place.relative;
    const int r = place.block;
    const bool newly = place.reached;

    static const DataLevelGift kNoGift;
    auto* config = DataConfig::Instance();
    const DataLevelGift& gift = config ? config->GetlevelGift(pack, r) : kNoGift;
    modeLevelRewardTypeHalf = gift.mTypeHalf;
    modeLevelRewardValueHalf = gift.mValueHalf;
    modeLevelRewardTypeFull = gift.mTypeFull;
    modeLevelRewardValueFull = gift.mValueFull;
    if (mHalfRewardText) mHalfRewardText->SetText("X" + std::to_string(modeLevelRewardValueHalf));
    if (mFullRewardText) mFullRewardText->SetText("X" + std::to_string(modeLevelRewardValueFull));
    ShowIcon(mHalfRewardGameObject, modeLevelRewardTypeHalf);
    ShowIcon(mFullRewardGameObject, modeLevelRewardTypeFull);
    // For a skin the value is an index into mSkins, not an amount, so the text written above is
    // replaced with X1.
    if (modeLevelRewardTypeHalf == kSkinReward) {
        const int skin = modeLevelRewardValueHalf;
        if (mOpenSkinImgs && gUIControl && skin >= 0 && skin < int(gUIControl->mSkins.size()))
            mOpenSkinImgs->sprite = gUIControl->mSkins[skin];
        if (mHalfRewardText) mHalfRewardText->SetText("X1");
    }

    if (!newly) {
        if (relativeFinishLevel >= kHalfLevels && relativeFinishLevel < kBlockLevels) SetShown(mHalfReward, true);
        SetProcessWidth(ProcessWidth(float(relativeFinishLevel)));
        return;
    }
    // The bar starts one level short so GrowProcess can show the gain: at place 10 it begins at
    // 202.5 and grows to 225. The half reward is shown now only past 10, since at 10 GrowProcess
    // reveals it on arrival.
    if (relativeFinishLevel > kHalfLevels) SetShown(mHalfReward, true);
    SetProcessWidth(ProcessWidth(float(relativeFinishLevel - 1)));
    StartTask(GrowProcess());
}

engine::Task UILevelWin::GrowProcess() {
    co_await engine::WaitSeconds(kBarDelay);
    const float target = ProcessWidth(float(relativeFinishLevel));
    // Without a bar node the width counts as reached, so the loop is skipped and the reward still
    // appears. Otherwise one level is 22.5 units, or 45 steps.
    float width = mProcess ? mProcess->Size().x : target;
    while (width < target) {
        width = std::min(width + kBarStep, target);
        SetProcessWidth(width);
        co_await engine::NextPhysicsStep();
    }
    int type = -1, value = 0;
    if (relativeFinishLevel == kBlockLevels) {
        SetShown(mFullReward, true);
        if (mFullRewardParticle) mFullRewardParticle->Play();
        type = modeLevelRewardTypeFull;
        value = modeLevelRewardValueFull;
    } else if (relativeFinishLevel == kHalfLevels) {
        SetShown(mHalfReward, true);
        if (mHalfRewardParticle) mHalfRewardParticle->Play();
        type = modeLevelRewardTypeHalf;
        value = modeLevelRewardValueHalf;
    }
    // A skin gets the tip instead of the mWatchAd animation, since a video doesn't pay a skin
    // again. Type -1 means this win reached neither reward.
    if (type == kSkinReward) {
        if (gUIControl) gUIControl->ShowTipNewSkin(value);
    } else if (type >= 0 && mWatchAd) {
        mWatchAd->Restart();
    }
}

PELLORIA_COMPONENT(UILevelWin);
