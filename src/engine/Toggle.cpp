/*
 * Keeps a switch's state, its graphic and its group in step. Clicks and SetIsOn go through Set,
 * which lets the group's rule hold the last toggle on, stores the new state, has the group turn
 * the others off and then raises onValueChanged. A toggle is listed in its group while it is
 * enabled: OnEnable registers it, OnDisable and OnDestroy take it out. The press tint is separate
 * and touches only the target graphic's colour.
 */
#include "engine/Toggle.h"

#include <algorithm>

namespace engine {

// ---------------------------------------------------------------- Toggle

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
    ToggleGroup* g = group_.get();
    // The group's rule holds only while both the group and this toggle are active and enabled;
    // otherwise the state can be set freely.
    bool grouped = g && g->IsActiveAndEnabled() && IsActiveAndEnabled();
    // A group without switch-off keeps its last toggle on.
    if (grouped && !on && isOn_ && !g->allowSwitchOff) {
        bool othersOn = false;
        for (Toggle* t : g->ActiveToggles())
            if (t != this) othersOn = true;
        if (!othersOn) on = true;
    }
    if (on == isOn_) {
        // The graphic may have been switched from outside, so it is brought back in line even when
        // the state stays.
        UpdateGraphic();
        return;
    }
    isOn_ = on;
    UpdateGraphic();
    // Handlers run by the group may destroy this toggle, so the handle is tested before
    // onValueChanged is touched.
    Ref<Toggle> self = this;
    if (grouped && on) g->NotifyToggleOn(this, notify);
    if (notify && self) onValueChanged.Invoke(isOn_);
}

void Toggle::UpdateGraphic() {
    if (Node* n = graphic.get(); n && n->ActiveSelf() != isOn_) n->SetActive(isOn_);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (group_.get() == group) return;
    if (ToggleGroup* old = group_.get()) old->UnregisterToggle(this);
    group_ = group;
    if (group && IsActiveAndEnabled()) {
        group->RegisterToggle(this);
        if (isOn_) group->NotifyToggleOn(this);
    }
}

void Toggle::OnEnable() {
    if (ToggleGroup* g = group_.get()) {
        g->RegisterToggle(this);
        if (isOn_ && g->IsActiveAndEnabled()) g->NotifyToggleOn(this);
    }
    UpdateGraphic();
}

void Toggle::OnDisable() {
    RestoreTint();
    if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
}

void Toggle::OnPointerDown(PointerEventData&) {
    if (!interactable) return;
    Graphic* g = targetGraphic.get() ? targetGraphic.get() : GetComponent<Graphic>();
    // A second press while tinted is ignored; otherwise the pressed colour would be saved as the
    // one to go back to.
    if (!g || tinted_) return;
    tinted_ = g;
    colorBefore_ = g->color;
    colorPressed_ = g->color * pressedColor;
    g->color = colorPressed_;
}

void Toggle::OnPointerUp(PointerEventData&) { RestoreTint(); }

void Toggle::RestoreTint() {
    // If something else recoloured the graphic during the press, that newer colour stays.
    if (Graphic* g = tinted_.get(); g && g->color == colorPressed_) g->color = colorBefore_;
    tinted_ = nullptr;
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!interactable || !IsActiveAndEnabled()) return;
    SetIsOn(!isOn_);
}

// ---------------------------------------------------------------- ToggleGroup

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    if (!toggle) return;
    for (auto& t : toggles_)
        if (t.get() == toggle) return;
    toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    std::erase_if(toggles_, [&](const Ref<Toggle>& t) { return !t || t.get() == toggle; });
}

bool ToggleGroup::AnyTogglesOn() const {
    for (auto& t : toggles_)
        if (t && t->IsOn()) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& t : toggles_)
        if (t && t->IsOn()) out.push_back(t.get());
    return out;
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
    // Handlers may register or unregister toggles, so a copy is walked.
    auto copy = toggles_;
    for (auto& r : copy) {
        Toggle* t = r.get();
        if (!t || t == toggle || !t->IsOn()) continue;
        // Switched off directly: the group rule must not keep it on.
        t->isOn_ = false;
        t->UpdateGraphic();
        if (notify) t->onValueChanged.Invoke(false);
    }
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    bool old = allowSwitchOff;
    // Lifts the rule in Set that would keep the last toggle on.
    allowSwitchOff = true;
    auto copy = toggles_;
    for (auto& r : copy)
        if (Toggle* t = r.get()) t->Set(false, notify);
    allowSwitchOff = old;
}

void ToggleGroup::EnsureValidState() {
    std::erase_if(toggles_, [](const Ref<Toggle>& t) { return !t; });
    if (allowSwitchOff || AnyTogglesOn() || toggles_.empty()) {
        // More than one on (e.g. from a template): keep the first.
        auto on = ActiveToggles();
        if (on.size() > 1) NotifyToggleOn(on.front(), true);
        return;
    }
    toggles_.front()->SetIsOn(true);
}

PELLORIA_COMPONENT(Toggle);
PELLORIA_COMPONENT(ToggleGroup);

}  // namespace engine
