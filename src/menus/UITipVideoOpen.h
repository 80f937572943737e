#pragma once
// Shown while a rewarded video is being opened; the controller closes it when the video has been
// watched. Its close button lets the player leave if the video never comes.
#include "engine/Registry.h"
#include "shell/UIFloatDialog.h"

class UITipVideoOpen : public UIFloatDialog {
public:
    static void Describe(engine::ComponentType<UITipVideoOpen>& t) { UIFloatDialog::Describe(t); }
};
