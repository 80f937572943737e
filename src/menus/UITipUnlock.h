#pragma once
// Tells how many stars open a stage.
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Text.h"
#include "shell/UIFloatDialog.h"

class UITipUnlock : public UIFloatDialog {
public:
    engine::Ref<engine::Text> mStarText;

    // Shows the star count.
    void SetData(int star);
    // Closes with the animation.
    void OK() { Close(true); }

    static void Describe(engine::ComponentType<UITipUnlock>& t) {
        UIFloatDialog::Describe(t);
        t.Field("mStarText", &UITipUnlock::mStarText);
        t.Handler("OK", &UITipUnlock::OK);
    }
};
