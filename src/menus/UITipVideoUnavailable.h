#pragma once
// Tells the player that no video is ready; dismissed with its button.
#include "engine/Registry.h"
#include "shell/UIFloatDialog.h"

class UITipVideoUnavailable : public UIFloatDialog {
public:
    static void Describe(engine::ComponentType<UITipVideoUnavailable>& t) { UIFloatDialog::Describe(t); }
};
