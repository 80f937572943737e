#pragma once
// The options pop-up: sound, music and drag-aiming switches, the two guides and a feedback e-mail.
#include <string>
#include <string_view>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Toggle.h"
#include "services/selfpromo/SelfAdInterstitial.h"
#include "shell/UIFloatDialog.h"

class UIOption : public UIFloatDialog {
public:
    // Each switch may be absent from the layout.
    engine::Ref<engine::Toggle> ToggleSound, ToggleMusic, ToggleDrag;
    // The privacy-consent button: always hidden.
    engine::Ref<engine::Node> mGDPRBtn;
    // The cross-promotion icon, when the layout has one.
    engine::Ref<UIGiftIcon> uiGiftIcon;

    void Awake() override;
    void AfterShow() override;

    void ClickToggleSound(bool on);
    void ClickToggleMusic(bool on);
    void ClickToggleDrag(bool on);
    void ShowGDPR();
    void Contact();
    void ShowToolsGuide();
    void HowToPlay();

    // Percent-encoding for a URL, spaces as "%20".
    static std::string MyEscapeURL(std::string_view text);
    // The feedback address handed to the URL opener.
    static std::string FeedbackAddress();

    static void Describe(engine::ComponentType<UIOption>& t) {
        UIFloatDialog::Describe(t);
        t.Field("ToggleSound", &UIOption::ToggleSound);
        t.Field("ToggleMusic", &UIOption::ToggleMusic);
        t.Field("ToggleDrag", &UIOption::ToggleDrag);
        t.Field("mGDPRBtn", &UIOption::mGDPRBtn);
        t.Field("uiGiftIcon", &UIOption::uiGiftIcon);
        t.Handler("ClickToggleSound", &UIOption::ClickToggleSound);
        t.Handler("ClickToggleMusic", &UIOption::ClickToggleMusic);
        t.Handler("ClickToggleDrag", &UIOption::ClickToggleDrag);
        t.Handler("ShowGDPR", &UIOption::ShowGDPR);
        t.Handler("Contact", &UIOption::Contact);
        t.Handler("ShowToolsGuide", &UIOption::ShowToolsGuide);
        t.Handler("HowToPlay", &UIOption::HowToPlay);
    }
};
