#pragma once
// The props guide: a plain pop-up whose pages come from its template.
#include "engine/Registry.h"
#include "shell/UIFloatDialog.h"

class UITipPropsGuide : public UIFloatDialog {
public:
    static void Describe(engine::ComponentType<UITipPropsGuide>& t) { UIFloatDialog::Describe(t); }
};
