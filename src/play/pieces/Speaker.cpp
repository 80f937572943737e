/*
 * Loads the sound switch from the settings on Awake and saves later changes. Play drops the
 * request when the switch is off or the clip or source is missing.
 */
#include "play/pieces/Speaker.h"

#include "data/DataSetting.h"

void Speaker::Awake() {
    if (auto* setting = DataSetting::Instance()) mSoundIsOn = setting->GetGameSound();
    if (mMusic) mMusic->SetEnabled(true);
    if (mSound) mSound->SetEnabled(true);
}

void Speaker::SetGameSound(bool isOn) {
    mSoundIsOn = isOn;
    if (auto* setting = DataSetting::Instance()) setting->SetGameSound(isOn);
}

void Speaker::Play(const engine::AudioClipPtr& clip, const engine::Ref<engine::AudioSource>& source) {
    if (!mSoundIsOn || !clip || !source) return;
    source->PlayOneShot(clip);
}

PELLORIA_COMPONENT(Speaker);
