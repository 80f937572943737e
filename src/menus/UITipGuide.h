#pragma once
// The how-to-play guide: one page per tab (aiming, bounces, items, props). The pages' scroll views
// stay still while the pop-up animates in.
#include <vector>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/ScrollView.h"
#include "shell/UIFloatDialog.h"

class UITipGuide : public UIFloatDialog {
public:
    // One page per tab.
    std::vector<engine::Ref<engine::Node>> mTabs;
    // The scroll views inside the pages.
    std::vector<engine::Ref<engine::ScrollView>> mScrollRects;

    // Hides every page, then shows page index.
    void OnClickTab(int index);

    void Awake() override;
    void AfterShow() override;

    static void Describe(engine::ComponentType<UITipGuide>& t) {
        UIFloatDialog::Describe(t);
        t.Field("mTabs", &UITipGuide::mTabs);
        t.Field("mScrollRects", &UITipGuide::mScrollRects);
        t.Handler("OnClickTab", &UITipGuide::OnClickTab);
    }
};

// Shared by the tabbed tips: hides every page, then shows page `index` (an index outside the list
// shows none and is logged: the caller passed a page that does not exist).
void ShowTabPage(const std::vector<engine::Ref<engine::Node>>& pages, int index, const char* owner);
