#pragma once
// One cell of the editor's grid: a piece code and its number, painted with the selected tool.
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Text.h"

class UIEdit;

class UIEditBrickElementItem : public engine::Component {
public:
    engine::Ref<engine::Image> mImage;
    engine::Ref<engine::Text> mText;
    int mType = 0;   // piece code (the brick type codes of the boards)
    int mValue = 0;  // the brick's number
    engine::Ref<UIEdit> mEdit;

    // Paints the cell with the editor's tool and number; nothing while no tool is selected or the number
    // is not valid.
    void OnClick();
    // Takes a code and value and shows them (the painting, without asking the editor).
    void SetTypeAndValue(int type, int value);
    // The empty-cell picture (or the plain-brick one) for a cell of code 0; text cleared.
    void ShowEmptyAs(bool asBrick);

    static void Describe(engine::ComponentType<UIEditBrickElementItem>& t) {
        t.Field("mImage", &UIEditBrickElementItem::mImage);
        t.Field("mText", &UIEditBrickElementItem::mText);
        t.Handler("OnClick", &UIEditBrickElementItem::OnClick);
    }

private:
    void ShowValue();
};
