#pragma once
// The not-enough-coins tip: offers a rewarded video for coins.
#include "engine/Registry.h"
#include "shell/UIFloatDialog.h"

class UITipNoStars : public UIFloatDialog {
public:
    // Closes the tip; once it has closed, on the phone a ready video opens (its reward is the video
    // gift), or the no-video tip when none is ready. Elsewhere closing is all it does.
    void WatchVideo();

    // The watch-button flow shared with the other video offer.
    static void CloseThenOfferVideo(UIFloatDialog& dialog);

    static void Describe(engine::ComponentType<UITipNoStars>& t) {
        UIFloatDialog::Describe(t);
        t.Handler("WatchVideo", &UITipNoStars::WatchVideo);
    }

private:
    bool mLeaving = false;
};
