#pragma once
// The win dialog: the stars the score earned, the score counting up, the pack's progress bar with the
// rewards of every ten and twenty levels, a video to double a reward just reached, and Next.
#include <vector>

#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/ParticleBurst.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "engine/TweenAnimation.h"
#include "services/selfpromo/SelfAdInterstitial.h"
#include "shell/UIFloatDialog.h"

class UILevelWin : public UIFloatDialog {
public:
    // The progress bar's width for a whole block of levels.
    static constexpr float kProcessWidth = 450.0f;
    static constexpr int kBlockLevels = 20;
    static constexpr int kHalfLevels = 10;
    static constexpr float kReadyDelay = 1.5f;
    static constexpr float kBarDelay = 0.4f;
    static constexpr float kBarStep = 0.5f;  // width added per physics step
    static constexpr int kStarSteps = 10;    // physics steps between two stars
    static constexpr int kCountUpTicks = 50;
    static constexpr float kCountUpTick = 0.02f;
    static constexpr int kSkinReward = 5;

    engine::Ref<engine::Text> mLevelIdText, mLevelScoreText;
    std::vector<engine::Ref<engine::TweenAnimation>> mStarAnimations;
    engine::Ref<engine::ParticleBurst> mFireParticle;
    engine::Ref<engine::Node> mProcess;
    engine::Ref<engine::Node> mHalfReward, mFullReward;
    engine::Ref<engine::Text> mHalfRewardText, mFullRewardText;
    engine::Ref<engine::ParticleBurst> mHalfRewardParticle, mFullRewardParticle;
    // Reward icons by reward type: coins, the four props, a skin.
    std::vector<engine::Ref<engine::Node>> mHalfRewardGameObject, mFullRewardGameObject;
    engine::Ref<engine::Image> mOpenSkinImgs;
    engine::Ref<engine::TweenAnimation> mWatchAd;
    engine::Ref<engine::Node> mLockWatch;
    engine::Ref<engine::TweenAnimation> mBtnNextAnimation;
    // The cross-promotion icon, when the layout has one: shown once the dialog has appeared.
    engine::Ref<UIGiftIcon> uiGiftIcon;

    int modeLevelRewardTypeHalf = 0, modeLevelRewardValueHalf = 0;
    int modeLevelRewardTypeFull = 0, modeLevelRewardValueFull = 0;
    // Position in the current block of 20 levels, 0 to 20.
    int relativeFinishLevel = 0;
    bool mDialogButtonClickReady = false;

    void BeforeShow() override;
    void AfterShow() override;
    void Next();
    // Phone only: a watched video pays the reward just reached once more (not a skin).
    void WatchVideo();
    // The pack's progress bar and the block rewards (a reward this win reached was paid with the win).
    void ShowProcess();
    void BackKeyCheck() override {}

    // The bar width for a place in the block.
    static float ProcessWidth(float relative) { return relative / kBlockLevels * kProcessWidth; }

    // Where the pack's leading run stands in its block of 20 levels, read after a win.
    struct BlockPlace {
        int relative = 0;      // 0 to 20
        int block = 0;         // the block whose rewards apply
        bool reached = false;  // this win lengthened the run
    };
    static BlockPlace PlaceAfterWin(int pack, int levelIndex, bool firstWin);
    // Records a won level and pays the block reward it reaches (the 10th or 20th level of a block) in one
    // commit: the win and its reward are on disk together or not at all.
    static void RecordWin(int pack, int levelIndex, int stars, int score, bool firstWin);

    static void Describe(engine::ComponentType<UILevelWin>& t) {
        UIFloatDialog::Describe(t);
        t.Field("mLevelIdText", &UILevelWin::mLevelIdText);
        t.Field("mLevelScoreText", &UILevelWin::mLevelScoreText);
        t.Field("mStarAnimations", &UILevelWin::mStarAnimations);
        t.Field("mFireParticle", &UILevelWin::mFireParticle);
        t.Field("mProcess", &UILevelWin::mProcess);
        t.Field("mHalfReward", &UILevelWin::mHalfReward);
        t.Field("mFullReward", &UILevelWin::mFullReward);
        t.Field("mHalfRewardText", &UILevelWin::mHalfRewardText);
        t.Field("mFullRewardText", &UILevelWin::mFullRewardText);
        t.Field("mHalfRewardParticle", &UILevelWin::mHalfRewardParticle);
        t.Field("mFullRewardParticle", &UILevelWin::mFullRewardParticle);
        t.Field("mHalfRewardGameObject", &UILevelWin::mHalfRewardGameObject);
        t.Field("mFullRewardGameObject", &UILevelWin::mFullRewardGameObject);
        t.Field("mOpenSkinImgs", &UILevelWin::mOpenSkinImgs);
        t.Field("mWatchAd", &UILevelWin::mWatchAd);
        t.Field("mLockWatch", &UILevelWin::mLockWatch);
        t.Field("mBtnNextAnimation", &UILevelWin::mBtnNextAnimation);
        t.Field("uiGiftIcon", &UILevelWin::uiGiftIcon);
        t.Handler("Next", &UILevelWin::Next);
        t.Handler("WatchVideo", &UILevelWin::WatchVideo);
    }

private:
    engine::Task ButtonsReady();
    engine::Task StarAnimation();
    engine::Task StarSound(float delay);
    engine::Task ScoreCountUp();
    engine::Task GrowProcess();
    void SetProcessWidth(float width);
    // Pays one reward of the table: coins, one prop, or (skins only when allowed) a skin.
    static void PayReward(int type, int value, bool skins);
    bool mDoubled = false;
};
