#pragma once
// The lose dialog after the continue offer has run out: retry, back to the level list, skip the level
// or continue, the last two for coins.
#include <vector>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Text.h"
#include "services/selfpromo/SelfAdInterstitial.h"
#include "shell/UIFloatDialog.h"

class UILevelLose : public UIFloatDialog {
public:
    static constexpr int kContinuePrice = 100;
    static constexpr int kSkipPrice = 100;

    engine::Ref<engine::Text> mLevelIdText, mCurrentScore;
    std::vector<engine::Ref<engine::Node>> stars;
    // The cross-promotion icon, when the layout has one: shown once the dialog has appeared.
    engine::Ref<UIGiftIcon> uiGiftIcon;
    // False until the dialog has appeared, and again once a button has left it.
    bool mDialogButtonClickReady = false;

    void BeforeShow() override;
    void AfterShow() override;
    void Retry();
    void BackHome();
    // Skips to the next level for coins, or goes home without charging after the last level.
    void SkipLevel();
    // Continues the level for coins.
    void GameContinue();
    void BackKeyCheck() override {}

    static void Describe(engine::ComponentType<UILevelLose>& t) {
        UIFloatDialog::Describe(t);
        t.Field("mLevelIdText", &UILevelLose::mLevelIdText);
        t.Field("mCurrentScore", &UILevelLose::mCurrentScore);
        t.Field("stars", &UILevelLose::stars);
        t.Field("uiGiftIcon", &UILevelLose::uiGiftIcon);
        t.Handler("Retry", &UILevelLose::Retry);
        t.Handler("BackHome", &UILevelLose::BackHome);
        t.Handler("SkipLevel", &UILevelLose::SkipLevel);
        t.Handler("GameContinue", &UILevelLose::GameContinue);
    }

private:
    void ConfirmSkip();
    void ConfirmContinue();
};
