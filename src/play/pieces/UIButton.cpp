#include "play/pieces/UIButton.h"

#include "play/pieces/AudioSourcePool.h"

void UIButton::Awake() {
    engine::Button::Awake();
    if (mAudioName.empty()) mAudioName = kDefaultSound;
}

void UIButton::Click() {
    // A button that cannot be clicked stays silent too.
    if (IsInteractable() && IsActiveAndEnabled())
        if (auto* pool = AudioSourcePool::Instance()) pool->PlaySound(mAudioName);
    engine::Button::Click();
}

PELLORIA_COMPONENT(UIButton);
