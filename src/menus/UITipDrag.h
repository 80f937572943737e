#pragma once
// Explains the aiming mode just chosen: page 0 for drag aiming, page 1 for touch aiming.
#include <vector>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "shell/UIFloatDialog.h"

class UITipDrag : public UIFloatDialog {
public:
    // One page per tab.
    std::vector<engine::Ref<engine::Node>> mTabs;

    // Hides every page, then shows page index.
    void OnClickTab(int index);

    static void Describe(engine::ComponentType<UITipDrag>& t) {
        UIFloatDialog::Describe(t);
        t.Field("mTabs", &UITipDrag::mTabs);
        t.Handler("OnClickTab", &UITipDrag::OnClickTab);
    }
};
