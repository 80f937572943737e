#pragma once
// The endless lose dialog after the continue offer has run out: the score, a new-record badge with 5
// coins when the best score was beaten, retry, home, a continue for coins and a video gift. The back
// key goes home, as the home button does.
#include <vector>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/ParticleBurst.h"
#include "engine/Registry.h"
#include "engine/Text.h"
#include "shell/UIFloatDialog.h"

class UIEndlessLose : public UIFloatDialog {
public:
    static constexpr int kNewRecordCoins = 5;
    static constexpr int kContinuePrice = 30;

    engine::Ref<engine::Text> mEndlessScoreText;
    // 0: the new-record badge, 1: shown otherwise.
    std::vector<engine::Ref<engine::Node>> mNewRecordRewards;
    engine::Ref<engine::ParticleBurst> mFireParticle;
    // False until the dialog has appeared, and again once a button has left it.
    bool mDialogButtonClickReady = false;
    bool mNewRecord = false;

    void BeforeShow() override;
    void AfterShow() override;
    void Retry();
    void BackHome();
    // Continues for coins (three floors cleared, play goes on).
    void GameContinue();
    // Phone only: the special video gift, or the no-video tip.
    void WatchAds();
    void BackKeyCheck() override;

    static void Describe(engine::ComponentType<UIEndlessLose>& t) {
        UIFloatDialog::Describe(t);
        t.Field("mEndlessScoreText", &UIEndlessLose::mEndlessScoreText);
        t.Field("mNewRecordRewards", &UIEndlessLose::mNewRecordRewards);
        t.Field("mFireParticle", &UIEndlessLose::mFireParticle);
        t.Handler("Retry", &UIEndlessLose::Retry);
        t.Handler("BackHome", &UIEndlessLose::BackHome);
        t.Handler("GameContinue", &UIEndlessLose::GameContinue);
        t.Handler("WatchAds", &UIEndlessLose::WatchAds);
    }

private:
    void ConfirmContinue();
    // Adds an action to the after-close callback, after those already there.
    void AddAfterClose(Callback<> action);
};
