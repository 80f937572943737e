#pragma once
// A tappable button: a press and release on it (without a drag in between) invokes onClick.
//
// Template keys: "onClick": "Type.Method", "interactable", "targetGraphic" (node path; default: the
// graphic on the button's own node), "transition": "tint" | "none", "pressedColor", "pressedScale".
#include "engine/Event.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/Registry.h"

namespace engine {

class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    enum class Transition { None, ColorTint };

    Event<> onClick;
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    Transition transition = Transition::ColorTint;
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};  // multiplied onto the target's colour while pressed
    float pressedScale = 1.0f;                      // node scale factor while pressed (1 = none)

    bool IsInteractable() const { return interactable; }
    void SetInteractable(bool on);
    bool IsPressed() const { return pressed_; }
    // The click itself: invokes onClick when the button is interactable and active. A button with a
    // click sound overrides it and calls the base after starting the sound.
    virtual void Click();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;
    void OnDisable() override;

    // Templated so a derived button describes itself with `Button::Describe(t)` first.
    template <class C>
    static void Describe(ComponentType<C>& t) {
        t.Field("onClick", &Button::onClick);
        t.Field("interactable", &Button::interactable);
        t.Field("targetGraphic", &Button::targetGraphic);
        t.Field("pressedColor", &Button::pressedColor);
        t.Field("pressedScale", &Button::pressedScale);
        t.Custom("transition", [](C& b, const Json& v, BindContext& ctx) {
            if (v == "none") return b.transition = Transition::None, true;
            if (v == "tint") return b.transition = Transition::ColorTint, true;
            return ctx.Error("expected \"tint\" or \"none\""), false;
        });
        t.Handler("Click", &Button::Click);
    }

private:
    Graphic* EffectiveTarget() const;
    void ApplyPressed();
    void RestorePressed();

    bool pressed_ = false;
    // What the press changed, so a release restores exactly that (and leaves later changes alone).
    Ref<Graphic> tinted_;
    Color colorBefore_, colorPressed_;
    bool scaled_ = false;
    Vec2 scaleBefore_, scalePressed_;
};

}  // namespace engine
