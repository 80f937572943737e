#pragma once
// Announces a ball skin won with a level and offers to use it at once.
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "shell/UIFloatDialog.h"

class UITipNewSkin : public UIFloatDialog {
public:
    engine::Ref<engine::Image> mBallImage;
    int mThemeId = 0;

    void SetData(int themeid);
    // Puts the new skin in use and closes; closing otherwise leaves the skin in use as it was.
    void Yes();

    static void Describe(engine::ComponentType<UITipNewSkin>& t) {
        UIFloatDialog::Describe(t);
        t.Field("mBallImage", &UITipNewSkin::mBallImage);
        t.Handler("Yes", &UITipNewSkin::Yes);
    }
};
