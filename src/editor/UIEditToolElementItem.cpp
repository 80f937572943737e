/*
 * Shows one palette entry and reports its code through the callback given in SetData.
 */
#include "editor/UIEditToolElementItem.h"

#include <string>

void UIEditToolElementItem::SetData(int type, engine::SpritePtr sprite, Callback<int> clickCallback) {
    mType = type;
    if (mImage) mImage->sprite = std::move(sprite);
    if (mText) mText->SetText(std::to_string(type));
    mClickCallback = std::move(clickCallback);
    // A refilled item starts unhighlighted. The active state of mBg's node is the only record of
    // the selection.
    SetSelected(false);
}

void UIEditToolElementItem::SetSelected(bool on) {
    if (mBg) mBg->node()->SetActive(on);
}

bool UIEditToolElementItem::Selected() const { return mBg && mBg->node()->ActiveSelf(); }

void UIEditToolElementItem::OnClick() { mClickCallback(mType); }

PELLORIA_COMPONENT(UIEditToolElementItem);
