#pragma once
// The watch-a-video-for-coins offer of the add-stars buttons.
#include "engine/Registry.h"
#include "shell/UIFloatDialog.h"

class UITipVideoAddHints : public UIFloatDialog {
public:
    // As the no-coins tip's watch button: close, then the video (phone only) or the no-video tip.
    void WatchVideo();

    static void Describe(engine::ComponentType<UITipVideoAddHints>& t) {
        UIFloatDialog::Describe(t);
        t.Handler("WatchVideo", &UITipVideoAddHints::WatchVideo);
    }

private:
    bool mLeaving = false;
};
