/*
 * Runs a button's press look and its click: pointer down tints and scales, pointer up or disabling
 * undoes that, and a pointer click invokes onClick if the button is interactable and active.
 */
#include "engine/Button.h"

namespace engine {

void Button::SetInteractable(bool on) {
    interactable = on;
    if (!on) RestorePressed();
}

void Button::Click() {
    if (!interactable || !IsActiveAndEnabled()) return;
    onClick.Invoke();
}

Graphic* Button::EffectiveTarget() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return GetComponent<Graphic>();
}

void Button::ApplyPressed() {
    if (transition == Transition::ColorTint) {
        if (Graphic* g = EffectiveTarget()) {
            tinted_ = g;
            colorBefore_ = g->color;
            colorPressed_ = g->color * pressedColor;
            g->color = colorPressed_;
        }
    }
    if (pressedScale != 1.0f && node()) {
        scaled_ = true;
        scaleBefore_ = node()->LocalScale();
        scalePressed_ = scaleBefore_ * pressedScale;
        node()->SetLocalScale(scalePressed_);
    }
}

// May run with nothing pressed, as on a plain disable: tinted_ is then empty and scaled_ false, so
// neither colour nor scale is touched.
void Button::RestorePressed() {
    pressed_ = false;
    if (Graphic* g = tinted_.get(); g && g->color == colorPressed_) g->color = colorBefore_;
    tinted_ = nullptr;
    if (scaled_ && node() && node()->LocalScale() == scalePressed_) node()->SetLocalScale(scaleBefore_);
    scaled_ = false;
}

void Button::OnPointerDown(PointerEventData&) {
    // A second pointer down must not reach ApplyPressed, or colorBefore_ would record the already
    // tinted colour.
    if (!interactable || pressed_) return;
    pressed_ = true;
    ApplyPressed();
}

void Button::OnPointerUp(PointerEventData&) { RestorePressed(); }

void Button::OnPointerClick(PointerEventData&) { Click(); }

void Button::OnDisable() { RestorePressed(); }

PELLORIA_COMPONENT(Button);

}  // namespace engine
