/*
 * Holds one grid cell's code and number and redraws it through its UIEdit, which supplies the
 * tool, the rank and the sprites.
 */
#include "editor/UIEditBrickElementItem.h"

#include <string>

#include "editor/UIEdit.h"

void UIEditBrickElementItem::OnClick() {
    UIEdit* edit = mEdit.get();
    if (!edit || edit->GetCurrentElementType() == UIEdit::kNoTool) return;
    const std::optional<int> rank = edit->GetCurrentBrickRank();
    if (!rank) return;  // the editor has said why; the cell stays as it was
    mType = edit->GetCurrentElementType();
    mValue = *rank;
    if (mImage) mImage->sprite = edit->GetCurrentSprite();
    ShowValue();
    // Comes last because the editor gets the cell itself, whose code and number must be the new
    // ones by then.
    edit->UpdateBrickTally(this);
}

void UIEditBrickElementItem::SetTypeAndValue(int type, int value) {
    mType = type;
    mValue = value;
    if (UIEdit* edit = mEdit.get(); edit && mImage) mImage->sprite = edit->SpriteForCode(type);
    ShowValue();
}

void UIEditBrickElementItem::ShowEmptyAs(bool asBrick) {
    UIEdit* edit = mEdit.get();
    if (edit && mImage) mImage->sprite = asBrick ? edit->GetDefaultSprite() : edit->GetEmptySprite();
    if (mText) mText->SetText("");
}

void UIEditBrickElementItem::ShowValue() {
    // Zero and negative numbers show as blank: 7 gives "7", 0 gives an empty text.
    if (mText) mText->SetText(mValue > 0 ? std::to_string(mValue) : std::string());
}

PELLORIA_COMPONENT(UIEditBrickElementItem);
