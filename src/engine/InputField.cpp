/*
 * Edits a single line of UTF-8 text through a byte-offset caret, with gFocused naming the field
 * that owns the edit. Text from code and from the player goes through Insert, which filters it, so
 * the rest can rely on text_ being valid UTF-8. Activate starts an edit and remembers the text,
 * SubmitText and ProcessKey change it, and Deactivate closes it. UpdateLabel mirrors the result
 * into the label after each step.
 */
#include "engine/InputField.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Platform.h"

namespace engine {
namespace {

Ref<InputField> gFocused;

// Length of the valid UTF-8 sequence at s[i] and its code point; 0 when the bytes are not valid
// UTF-8 (overlong forms, surrogates and values past U+10FFFF included).
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    size_t len;
    char32_t min;
    if (c < 0x80) return cp = c, 1;
    // min is the smallest code point that needs this length. The bytes C0 80 decode to 0 with
    // length 2, which is below 0x80, so they are rejected as overlong.
    if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F, min = 0x80;
    else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F, min = 0x800;
    else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07, min = 0x10000;
    else return 0;
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Counts the bytes that are not continuation bytes, so the pair C3 A9 is one character. This
// relies on valid UTF-8.
size_t CountChars(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++n;
    return n;
}

// Besides the control ranges this covers the line and paragraph separators, which would break the
// single line.
bool IsControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

// Steps back over continuation bytes to a lead byte: from offset 2 after C3 A9 it passes 1 and
// stops at 0.
size_t PrevBoundary(const std::string& s, size_t i) {
    if (i == 0) return 0;
    --i;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}

size_t NextBoundary(const std::string& s, size_t i) {
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

}  // namespace

InputField* InputField::Focused() { return gFocused.get(); }

size_t InputField::Insert(std::string& into, size_t at, std::string_view utf8) const {
    // The limit covers the text already present: with a limit of 5, pasting "xyz" into "abcd"
    // inserts "x" and returns 1.
    size_t count = CountChars(into);
    size_t pos = at;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        size_t len = DecodeUtf8(utf8, i, cp);
        if (len == 0) {  // a broken byte is dropped, the rest still counts
            ++i;
            continue;
        }
        std::string_view bytes = utf8.substr(i, len);
        i += len;
        if (IsControl(cp)) continue;
        if (characterLimit > 0 && count >= size_t(characterLimit)) break;
        // The test sees the text as earlier insertions left it. A "-" typed at the start of "12"
        // gives "-12", while pasting "1-2" into an empty field gives "12".
        if (contentType == ContentType::IntegerNumber) {
            bool digit = cp >= '0' && cp <= '9';
            // One minus sign, in front.
            bool sign = cp == '-' && pos == 0 && (into.empty() || into[0] != '-');
            if (!digit && !sign) continue;
        }
        into.insert(pos, bytes);
        pos += len;
        ++count;
    }
    return pos - at;
}

void InputField::SetTextWithoutNotify(std::string_view s) {
    text_.clear();
    Insert(text_, 0, s);
    caret_ = text_.size();
    UpdateLabel();
}

void InputField::SetText(std::string_view s) {
    // The comparison is made after filtering, so input that filters down to the current text
    // raises no event.
    std::string before = text_;
    SetTextWithoutNotify(s);
    if (text_ != before) onValueChanged.Invoke(text_);
}

void InputField::Changed(const std::string& before) {
    // The label is refreshed even when the text is the same, because a key may have moved only the
    // caret.
    UpdateLabel();
    if (text_ != before) onValueChanged.Invoke(text_);
}

int InputField::CaretPosition() const { return int(CountChars(std::string_view(text_).substr(0, caret_))); }

void InputField::Activate() {
    if (!interactable || !IsActiveAndEnabled() || focused_) return;
    // Changing the selection can run handlers of the previous field, and those may destroy this
    // one, so self is checked before any member is touched.
    Ref<InputField> self = this;
    if (auto* es = EventSystem::Current())
        es->SetSelected(node());  // the field that had the focus ends its edit
    if (!self) return;
    // Covers a field whose edit the selection change did not end, for instance when there is no
    // event system.
    if (InputField* other = gFocused.get(); other && other != this) other->Deactivate();
    focused_ = true;
    gFocused = this;
    textAtFocus_ = text_;
    caret_ = text_.size();
    caretShown_ = true;
    if (auto* eng = Engine::Current()) focusTime_ = eng->UnscaledTime();
    Platform::StartTextInput();
    UpdateLabel();
}

void InputField::Deactivate() {
    if (!focused_) return;
    // Cleared before anything else: dropping the selection below can call back in here through
    // OnDeselect, and the guard above then stops a second onEndEdit.
    focused_ = false;
    caretShown_ = false;
    if (gFocused.get() == this) {
        gFocused = nullptr;
        Platform::StopTextInput();
    }
    if (auto* es = EventSystem::Current(); es && es->Selected() == node()) es->SetSelected(nullptr);
    UpdateLabel();
    // Runs last, so a handler finds the field already unfocused and may activate it again.
    onEndEdit.Invoke(text_);
}

void InputField::SubmitText(std::string_view utf8) {
    if (!focused_ || !interactable) return;
    std::string before = text_;
    caret_ += Insert(text_, caret_, utf8);
    Changed(before);
}

void InputField::ProcessKey(Key key) {
    if (!focused_) return;
    std::string before = text_;
    switch (key) {
        case Key::Backspace:
            if (caret_ > 0) {
                size_t from = PrevBoundary(text_, caret_);
                text_.erase(from, caret_ - from);
                caret_ = from;
            }
            break;
        case Key::Delete:
            if (caret_ < text_.size()) text_.erase(caret_, NextBoundary(text_, caret_) - caret_);
            break;
        case Key::Left: caret_ = PrevBoundary(text_, caret_); break;
        case Key::Right: caret_ = NextBoundary(text_, caret_); break;
        case Key::Home: caret_ = 0; break;
        case Key::End: caret_ = text_.size(); break;
        case Key::Enter: Deactivate(); return;
        case Key::Escape:
            // The text is restored before Deactivate so that onEndEdit receives the old text, not
            // the abandoned edit.
            text_ = textAtFocus_;
            caret_ = text_.size();
            Changed(before);
            Deactivate();
            return;
    }
    Changed(before);
}

void InputField::OnPointerClick(PointerEventData&) {
    if (interactable) Activate();
}

void InputField::Update() {
    if (!focused_) return;
    auto* eng = Engine::Current();
    // The caret shows for the first half of each second since focus: at 2.3 s the remainder 0.3
    // shows it, at 2.7 s it is hidden. Without an engine it stays on.
    bool shown = !eng || std::fmod(eng->UnscaledTime() - focusTime_, 1.0) < 0.5;
    if (shown != caretShown_) {
        caretShown_ = shown;
        UpdateLabel();
    }
}

void InputField::UpdateLabel() {
    if (Text* t = textComponent.get()) {
        t->richText = false;  // what the player types is shown as typed
        std::string shown = text_;
        // The bar goes into the label's copy only; text_ never contains it.
        if (focused_ && caretShown_) shown.insert(caret_, "|");
        if (t->text != shown) t->SetText(std::move(shown));
    }
    // This looks at text_ and not at the label, so the placeholder stays visible while the caret
    // blinks in an empty field.
    if (Node* p = placeholder.get(); p && p->ActiveSelf() != text_.empty()) p->SetActive(text_.empty());
}

PELLORIA_COMPONENT(InputField);

}  // namespace engine
