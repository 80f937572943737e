/*
 * Closes the pop-up and offers the gift video afterwards, once however often the button is tapped.
 */
#include "menus/UITipNoStars.h"

#include "shell/UIControl.h"

void UITipNoStars::CloseThenOfferVideo(UIFloatDialog& dialog) {
    Callback<> offer = [] {
        if (gUIControl) gUIControl->OfferGiftVideo();
    };
    // Joined to the callback already set, so that one is kept.
    dialog.SetAfterCloseCallback(dialog.GetAfterCloseCallback() + offer);
    dialog.Close(true);
}

void UITipNoStars::WatchVideo() {
    if (mLeaving) return;
    mLeaving = true;
    CloseThenOfferVideo(*this);
}

PELLORIA_COMPONENT(UITipNoStars);
