#pragma once
// The pause pop-up of both play screens. While it is open it is registered with the play screen, so
// the balls are frozen and the board waits; every way out except Continue ends the game being played.
#include "engine/Button.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "services/selfpromo/SelfAdInterstitial.h"
#include "shell/UIFloatDialog.h"

class UIPause : public UIFloatDialog {
public:
    engine::Ref<engine::Toggle> ToggleSound;
    // Shown with the settings' state when the pop-up is created; their taps are bound in the template.
    engine::Ref<engine::Toggle> ToggleMusic, ToggleDrag;
    engine::Ref<engine::Text> mTitle;
    engine::Ref<engine::Button> mContinueBtn;
    // The cross-promotion icon, when the layout has one: shown once the pop-up has appeared.
    engine::Ref<UIGiftIcon> uiGiftIcon;

    void Awake() override;
    void AfterShow() override;

    void ContinueGame();
    void Retry();
    void BackHome();
    void Quit();
    void HowToPlay();
    void ShowToolsGuide();
    void ClickToggleSound(bool isOn);
    void ClickToggleMusic(bool isOn);
    void ClickToggleDrag(bool isOn);

    static void Describe(engine::ComponentType<UIPause>& t) {
        UIFloatDialog::Describe(t);
        t.Field("ToggleSound", &UIPause::ToggleSound);
        t.Field("ToggleMusic", &UIPause::ToggleMusic);
        t.Field("ToggleDrag", &UIPause::ToggleDrag);
        t.Field("mTitle", &UIPause::mTitle);
        t.Field("mContinueBtn", &UIPause::mContinueBtn);
        t.Field("uiGiftIcon", &UIPause::uiGiftIcon);
        t.Handler("ContinueGame", &UIPause::ContinueGame);
        t.Handler("Retry", &UIPause::Retry);
        t.Handler("BackHome", &UIPause::BackHome);
        t.Handler("Quit", &UIPause::Quit);
        t.Handler("HowToPlay", &UIPause::HowToPlay);
        t.Handler("ShowToolsGuide", &UIPause::ShowToolsGuide);
        t.Handler("ClickToggleSound", &UIPause::ClickToggleSound);
        t.Handler("ClickToggleMusic", &UIPause::ClickToggleMusic);
        t.Handler("ClickToggleDrag", &UIPause::ClickToggleDrag);
    }

private:
    // Marks the game of the current play screen as over.
    void FinishCurrentGame();
    // Ends the game and jumps to `target`; the play screen is cleared once the jump is done.
    void Leave(QZView* target, bool saveProgress);
    // The interstitial shown before a play screen is cleared.
    static void ShowSmartInterstitial();
    bool mLeaving = false;
};
