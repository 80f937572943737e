#pragma once
// Introduces the prop that opens at a level: one picture per prop, the one for that level shown.
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "shell/UIFloatDialog.h"

class UITipProp : public UIFloatDialog {
public:
    engine::Ref<engine::Node> mCutValue, mCutRow, mAddBall, mDoubleLife;
    int mLevel = 0;

    // Shows the picture of the prop whose open level is `level` (none when no prop opens there).
    void SetData(int level);

    static void Describe(engine::ComponentType<UITipProp>& t) {
        UIFloatDialog::Describe(t);
        t.Field("mCutValue", &UITipProp::mCutValue);
        t.Field("mCutRow", &UITipProp::mCutRow);
        t.Field("mAddBall", &UITipProp::mAddBall);
        t.Field("mDoubleLife", &UITipProp::mDoubleLife);
    }
};
