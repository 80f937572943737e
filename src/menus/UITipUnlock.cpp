#include "menus/UITipUnlock.h"

void UITipUnlock::SetData(int star) {
    if (mStarText) mStarText->SetText(std::to_string(star));
}

PELLORIA_COMPONENT(UITipUnlock);
