#pragma once
// Tells how many stars open the next stage.
//
// For now it shows the count it is given.
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Text.h"
#include "shell/UIFloatDialog.h"
#include <string>

class UITipUnlock : public UIFloatDialog {
public:
    engine::Ref<engine::Text> mStarText;

    void SetData(int star);

    static void Describe(engine::ComponentType<UITipUnlock>& t) {
        UIFloatDialog::Describe(t);
        t.Field("mStarText", &UITipUnlock::mStarText);
    }
};
