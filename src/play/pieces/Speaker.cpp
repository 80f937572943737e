#include "play/pieces/Speaker.h"

#include "data/DataSetting.h"

void Speaker::Awake() {
    if (auto* setting = DataSetting::Instance()) mSoundIsOn = setting->GetGameSound();
    if (mMusic) mMusic->SetEnabled(true);
}

void Speaker::Play(const engine::AudioClipPtr& clip) {
    if (!mSoundIsOn || !clip || !mMusic) return;
    mMusic->PlayOneShot(clip);
}

PELLORIA_COMPONENT(Speaker);
