#pragma once
// The data-consent pop-up, opened from the options pop-up.
#include "engine/Button.h"
#include "engine/ScrollView.h"
#include "shell/UIFloatDialog.h"

class UIGDPRConfirmDialog : public UIFloatDialog {
public:
    engine::Ref<engine::ScrollView> mScrollView;
    engine::Ref<engine::Button> mDisagreeBtn;

    void Awake() override;
    void AfterShow() override;
    // The consent dialogs stay open on the back key.
    void BackKeyCheck() override {}
    void Agree();
    void Disagree();

    template <class C>
    static void Describe(engine::ComponentType<C>& t) {
        UIFloatDialog::Describe(t);
        t.Field("mScrollView", &UIGDPRConfirmDialog::mScrollView);
        t.Field("mDisagreeBtn", &UIGDPRConfirmDialog::mDisagreeBtn);
        t.Handler("Agree", &UIGDPRConfirmDialog::Agree);
        t.Handler("Disagree", &UIGDPRConfirmDialog::Disagree);
    }
};
