#pragma once
// The aiming-mode guide, one page per tab.
//
// For now it switches its pages; the rest comes with its screen.
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "shell/UIFloatDialog.h"
#include <vector>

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
