#pragma once
// Introduces the prop that opens at a level.
//
// For now it keeps what the game controller hands it before showing; its own layout and buttons
// come with its screen.
#include "engine/Registry.h"
#include "shell/UIFloatDialog.h"

class UITipProp : public UIFloatDialog {
public:
    int mLevel = 0;

    void SetData(int level) { mLevel = level; }

    static void Describe(engine::ComponentType<UITipProp>& t) {
        UIFloatDialog::Describe(t);
    }
};
