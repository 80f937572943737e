#pragma once
// Single-line text entry. A click focuses it (and asks the platform for text input); typed text
// arrives through SubmitText and editing keys through ProcessKey, which the window calls on the
// focused field (Focused()); pressing anything else, Enter, or Deactivate ends the edit.
//
// Text is UTF-8; the character limit counts characters, not bytes. Control characters never enter.
//
// Template keys: "textComponent", "placeholder" (node paths), "text", "characterLimit",
// "contentType": "standard" | "integer", "interactable", "onValueChanged", "onEndEdit"
// ("Type.Method" handlers taking a string).
#include <string>
#include <string_view>

#include "engine/Event.h"
#include "engine/EventSystem.h"
#include "engine/Registry.h"
#include "engine/Text.h"

namespace engine {

class InputField : public Component, public IPointerClickHandler, public ISelectHandler, public IDeselectHandler {
public:
    enum class ContentType { Standard, IntegerNumber };
    enum class Key { Backspace, Delete, Left, Right, Home, End, Enter, Escape };

    Ref<Text> textComponent;   // shows the text
    Ref<Node> placeholder;     // shown while the text is empty
    int characterLimit = 0;    // 0 = no limit
    ContentType contentType = ContentType::Standard;
    bool interactable = true;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& GetText() const { return text_; }
    // Filtered and cut to the limit like typed text; onValueChanged runs when the text changed.
    void SetText(std::string_view s);
    void SetTextWithoutNotify(std::string_view s);

    bool IsFocused() const { return focused_; }
    void Activate();    // focus (takes the event system's selection)
    void Deactivate();  // end the edit: onEndEdit with the text
    // The field being edited, or null.
    static InputField* Focused();

    // Typed or pasted text: inserted at the caret after filtering. Needs focus.
    void SubmitText(std::string_view utf8);
    // Editing keys. Enter ends the edit; Escape restores the text from before the edit and ends it.
    void ProcessKey(Key key);
    // Caret as a character index (0 = before the first character).
    int CaretPosition() const;

    void OnPointerClick(PointerEventData& e) override;
    void OnSelect() override {}
    void OnDeselect() override { Deactivate(); }
    void OnEnable() override { UpdateLabel(); }
    void OnDisable() override { Deactivate(); }
    void Update() override;

    template <class C>
    static void Describe(ComponentType<C>& t) {
        t.Field("textComponent", &InputField::textComponent);
        t.Field("placeholder", &InputField::placeholder);
        t.Field("characterLimit", &InputField::characterLimit);
        t.Field("interactable", &InputField::interactable);
        t.Field("onValueChanged", &InputField::onValueChanged);
        t.Field("onEndEdit", &InputField::onEndEdit);
        t.Custom("contentType", [](C& f, const Json& v, BindContext& ctx) {
            if (v == "standard") return f.contentType = ContentType::Standard, true;
            if (v == "integer") return f.contentType = ContentType::IntegerNumber, true;
            return ctx.Error("expected \"standard\" or \"integer\""), false;
        });
        t.Custom("text", [](C& f, const Json& v, BindContext& ctx) {
            std::string s;
            if (!FieldBinding<std::string>::Bind(s, v, ctx)) return false;
            f.SetTextWithoutNotify(s);
            return true;
        });
        t.Handler("Activate", &InputField::Activate);
        t.Handler("Deactivate", &InputField::Deactivate);
        t.Handler("SetText", &InputField::SetTextString);
    }

private:
    void SetTextString(const std::string& s) { SetText(s); }
    // Inserts what passes the filter and the limit at byte offset `at`; returns the bytes inserted.
    size_t Insert(std::string& into, size_t at, std::string_view utf8) const;
    void Changed(const std::string& before);
    void UpdateLabel();

    std::string text_;
    std::string textAtFocus_;
    size_t caret_ = 0;  // byte offset, always on a character boundary
    bool focused_ = false;
    bool caretShown_ = false;
    double focusTime_ = 0;
};

}  // namespace engine
