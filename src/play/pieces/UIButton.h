#pragma once
// A button with a click sound: the sound starts first, then the click's listeners run.
#include <string>

#include "engine/Button.h"
#include "engine/Registry.h"

class UIButton : public engine::Button {
public:
    static constexpr const char* kDefaultSound = "btn_click.mp3";
    // Sound file under the sound folder; empty at creation means the standard click.
    std::string mAudioName;

    void Awake() override;
    void Click() override;

    static void Describe(engine::ComponentType<UIButton>& t) {
        engine::Button::Describe(t);
        t.Field("mAudioName", &UIButton::mAudioName);
    }
};
