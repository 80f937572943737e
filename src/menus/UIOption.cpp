/*
 * Fills the option switches from the stored settings and passes their changes on: sound to the
 * Speaker, music and drag to the controller, with drag also stored here. The remaining buttons
 * open other dialogs or a feedback mail whose address is built by FeedbackAddress.
 */
#include "menus/UIOption.h"

#include <cstdio>

#include "data/DataSetting.h"
#include "engine/Platform.h"
#include "play/pieces/Speaker.h"
#include "services/ads/AdSdk.h"
#include "shell/UIControl.h"

#ifndef PELLORIA_SUPPORT_EMAIL
#define PELLORIA_SUPPORT_EMAIL "support@pelloria.game"
#endif

void UIOption::Awake() {
    UIFloatDialog::Awake();
    // Hidden on waking, whatever state the layout gave it.
    if (mGDPRBtn) mGDPRBtn->SetActive(false);
    auto* setting = DataSetting::Instance();
    // The switches show the stored settings; setting them raises no handler.
    if (ToggleSound) {
        if (setting) ToggleSound->SetIsOnWithoutNotify(setting->GetGameSound());
        // The listener can outlive this dialog, so it holds a Ref and tests it before each call.
        engine::Ref<UIOption> self = this;
        ToggleSound->onValueChanged.AddListener([self](bool on) {
            if (self) self->ClickToggleSound(on);
        });
    }
    if (setting && ToggleMusic) ToggleMusic->SetIsOnWithoutNotify(setting->GetGameMusic());
    if (setting && ToggleDrag) ToggleDrag->SetIsOnWithoutNotify(setting->GetGameDragMode());
}

void UIOption::AfterShow() {
    if (uiGiftIcon) uiGiftIcon->ShowAdIcon();
}

void UIOption::ClickToggleSound(bool on) {
    if (auto* s = Speaker::Instance()) s->SetGameSound(on);
    // Muted here when switched off; switching back on leaves the ad layer as it is.
    if (!on)
        if (auto* ads = AdSdk::Instance()) ads->SetMute();
}

void UIOption::ClickToggleMusic(bool on) {
    if (gUIControl) gUIControl->ControlGameMusic(on);
    if (!on)
        if (auto* ads = AdSdk::Instance()) ads->SetMute();
}

void UIOption::ClickToggleDrag(bool on) {
    if (auto* setting = DataSetting::Instance()) setting->SetGameDragMode(on);
    // The argument runs opposite to the switch: on passes 0, off passes 1.
    if (gUIControl) gUIControl->ShowDrag(on ? 0 : 1);
}

void UIOption::ShowGDPR() {
    if (gUIControl) gUIControl->ShowGDPRDialog();
}

// Percent-encodes byte by byte, leaving only letters, digits and - _ . ~ as they are. A character
// of several UTF-8 bytes becomes several groups: bytes C3 A9 give %C3%A9.
std::string UIOption::MyEscapeURL(std::string_view text) {
    std::string out;
    // Unsigned matters: a negative char would be widened to more than two hex digits and cut off
    // by the buffer.
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~';
        if (plain) {
            out.push_back(char(c));
        } else if (c == ' ') {
            out += "%20";
        } else {
            // Room for the percent sign, two hex digits and the closing zero.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string UIOption::FeedbackAddress() {
    std::string subject = "Pelloria";
    // The spaces are escaped below, giving Pelloria%20For%20Android; off the phones the bare name
    // stays.
    if (engine::Platform::IsAndroid()) subject = "Pelloria For Android";
    else if (engine::Platform::IsIos()) subject = "Pelloria For iOS";
    return std::string("mailto:") + PELLORIA_SUPPORT_EMAIL + "?subject=" + MyEscapeURL(subject) +
           "&body=" + MyEscapeURL("");
}

void UIOption::Contact() { engine::Platform::OpenURL(FeedbackAddress()); }

void UIOption::ShowToolsGuide() {
    if (gUIControl) gUIControl->ShowPropsGuide();
}

void UIOption::HowToPlay() {
    if (gUIControl) gUIControl->ShowGuide();
}

PELLORIA_COMPONENT(UIOption);
