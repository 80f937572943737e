#include "menus/UITipNoStars.h"

#include "engine/Platform.h"
#include "services/ads/AdSdk.h"
#include "shell/UIControl.h"

void UITipNoStars::CloseThenOfferVideo(UIFloatDialog& dialog) {
    Callback<> offer = [] {
        if (!engine::Platform::IsAndroid() || !gUIControl) return;
        auto* ads = AdSdk::Instance();
        if (ads && ads->IsVideoReady()) gUIControl->ShowVideoOpen(true);
        else gUIControl->ShowVideoUnavailable();
    };
    dialog.SetAfterCloseCallback(dialog.GetAfterCloseCallback() + offer);
    dialog.Close(true);
}

void UITipNoStars::WatchVideo() {
    if (mLeaving) return;
    mLeaving = true;
    CloseThenOfferVideo(*this);
}

PELLORIA_COMPONENT(UITipNoStars);
