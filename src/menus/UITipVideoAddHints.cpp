/*
 * Hands the shared video flow this dialog once, guarded by mLeaving.
 */
#include "menus/UITipVideoAddHints.h"

#include "menus/UITipNoStars.h"

void UITipVideoAddHints::WatchVideo() {
    if (mLeaving) return;
    mLeaving = true;
    UITipNoStars::CloseThenOfferVideo(*this);
}

PELLORIA_COMPONENT(UITipVideoAddHints);
