#pragma once
// On/off switch and the group that keeps at most one of its toggles on.
//
// Toggle template keys: "isOn", "interactable", "graphic" (node shown while on), "targetGraphic",
// "group" (node path of a ToggleGroup), "onValueChanged": "Type.Method" (a handler taking a bool).
// ToggleGroup template keys: "allowSwitchOff".
#include <vector>

#include "engine/Event.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/Registry.h"

namespace engine {

class Toggle;

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;  // the toggles that are on
    const std::vector<Ref<Toggle>>& Toggles() const { return toggles_; }
    void SetAllTogglesOff(bool notify = true);
    // Turns every other toggle off (called when `toggle` turns on).
    void NotifyToggleOn(Toggle* toggle, bool notify = true);
    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    // Without switch-off, one toggle must be on: the first enabled one is turned on if none is.
    void EnsureValidState();

    void Start() override { EnsureValidState(); }

    template <class C>
    static void Describe(ComponentType<C>& t) {
        t.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
    }

private:
    std::vector<Ref<Toggle>> toggles_;
};

class Toggle : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    Event<bool> onValueChanged;
    bool interactable = true;
    Ref<Node> graphic;             // shown while on
    Ref<Graphic> targetGraphic;    // tinted while pressed (default: the graphic on the toggle's node)
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};

    bool IsOn() const { return isOn_; }
    // Changes the state; onValueChanged runs when it actually changed. In a group that does not allow
    // switching off, the last toggle on stays on.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    ToggleGroup* Group() const { return group_.get(); }
    void SetGroup(ToggleGroup* group);

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    template <class C>
    static void Describe(ComponentType<C>& t) {
        t.Field("onValueChanged", &Toggle::onValueChanged);
        t.Field("interactable", &Toggle::interactable);
        t.Field("graphic", &Toggle::graphic);
        t.Field("targetGraphic", &Toggle::targetGraphic);
        t.Field("pressedColor", &Toggle::pressedColor);
        t.Custom("isOn", [](C& c, const Json& v, BindContext& ctx) {
            bool on = false;
            if (!FieldBinding<bool>::Bind(on, v, ctx)) return false;
            c.SetIsOnWithoutNotify(on);
            return true;
        });
        t.Custom("group", [](C& c, const Json& v, BindContext& ctx) {
            Ref<ToggleGroup> g;
            if (!FieldBinding<Ref<ToggleGroup>>::Bind(g, v, ctx)) return false;
            c.SetGroup(g.get());
            return true;
        });
        t.Handler("SetIsOn", &Toggle::SetIsOn);
    }

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void UpdateGraphic();
    void RestoreTint();

    bool isOn_ = false;
    Ref<ToggleGroup> group_;
    Ref<Graphic> tinted_;
    Color colorBefore_, colorPressed_;
};

}  // namespace engine
