#pragma once
// UI text in the game's rounded type, with the rich-text subset the game's strings use:
// <color=#RRGGBBAA> / <color=#RRGGBB> / <color=name>, <size=N> (canvas units), <b>, <i>; tags nest.
// A tag that is not understood (or a closing tag without its opening) is shown as it is written.
//
// Template keys: "text", "fontSize", "color", "alignment" ("UpperLeft" ... "LowerRight" or 0..8),
// "wrap", "lineSpacing", "bold", "richText", "outlineColor", "outlineWidth", "shadowColor",
// "shadowOffset", "raycastTarget", "minFontSize".
#include <string>
#include <vector>

#include "engine/Graphic.h"
#include "engine/Registry.h"
#include "engine/Renderer.h"

namespace engine {

enum class TextAnchor {
    UpperLeft = 0, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

// One stretch of text in a single style after the tags are read.
struct RichRun {
    std::string text;
    bool hasColor = false;  // false: the Text's own colour
    Color color;
    float size = 0;         // canvas units; 0 = the Text's font size
    bool bold = false, italic = false;
};

class Text : public Graphic {
public:
    std::string text;
    float fontSize = 28;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;          // wrap at the rect's width (else lines run on)
    float lineSpacing = 1;
    bool bold = false;         // extra weight on top of the bold face
    bool richText = true;
    Color outlineColor = Color::Clear();
    float outlineWidth = 0;    // canvas units; 0 = no outline
    Color shadowColor = Color::Clear();
    Vec2 shadowOffset{0, 0};   // canvas units; (0, 0) = no shadow
    // Best fit: above 0, a text without wrapping that is wider than its rect is drawn smaller, down to
    // this size, so "1000" stays inside a circle sized for "1".
    float minFontSize = 0;

    static void Describe(ComponentType<Text>& t);

    const std::string& GetText() const { return text; }
    void SetText(std::string s) { text = std::move(s); }
    // The text without its tags.
    std::string PlainText() const;
    std::string ShownText() const override { return PlainText(); }
    bool ShowsText() const override { return true; }

    // Size of the laid-out text in canvas units (wrapped at the rect's width when wrap is on).
    Vec2 PreferredSize() const;

    // The font size drawn in a rect `width` canvas units wide (fontSize unless best fit shrinks it).
    float FittedFontSize(float width) const;

    void Draw(RenderContext& ctx) override;

    // Splits rich text into styled runs (no tags are read when `rich` is false).
    static std::vector<RichRun> ParseRich(const std::string& s, bool rich = true);
    static std::string StripTags(const std::string& s);

private:
    // The last best-fit answer, so an unchanged text is measured once.
    mutable std::string fitText_;
    mutable float fitWidth_ = -1, fitFrom_ = 0, fitMin_ = 0, fitSize_ = 0;
};

}  // namespace engine
