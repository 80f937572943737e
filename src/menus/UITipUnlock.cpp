/*
 * Writes the given star count into the pop-up's optional text.
 */
#include "menus/UITipUnlock.h"

#include <string>

void UITipUnlock::SetData(int star) {
    if (mStarText) mStarText->SetText(std::to_string(star));
}

PELLORIA_COMPONENT(UITipUnlock);
