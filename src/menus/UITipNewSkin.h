#pragma once
// Announces a ball skin won with a level.
//
// For now it keeps what the game controller hands it before showing; its own layout and buttons
// come with its screen.
#include "engine/Registry.h"
#include "shell/UIFloatDialog.h"

class UITipNewSkin : public UIFloatDialog {
public:
    int mThemeId = 0;

    void SetData(int themeid) { mThemeId = themeid; }

    static void Describe(engine::ComponentType<UITipNewSkin>& t) {
        UIFloatDialog::Describe(t);
    }
};
