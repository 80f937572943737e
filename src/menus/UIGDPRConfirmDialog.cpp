/*
 * Stores the player's answer to the consent question in DataGDPRConfirm and closes the pop-up;
 * both answers take the same path and differ in the stored value.
 */
#include "menus/UIGDPRConfirmDialog.h"

#include "data/DataGDPRConfirm.h"

PELLORIA_COMPONENT(UIGDPRConfirmDialog);

void UIGDPRConfirmDialog::Awake() {
    UIFloatDialog::Awake();
    // The text stays still until the pop-up has finished appearing.
    if (mScrollView) mScrollView->SetEnabled(false);
    engine::Ref<UIGDPRConfirmDialog> self = this;
    SetBtnOnClick(mDisagreeBtn.get(), [self] {
        if (self) self->Disagree();
    });
}

void UIGDPRConfirmDialog::AfterShow() {
    // Cleared on appearing, not on an answer, so a pop-up left unanswered still counts as shown.
    if (auto* d = DataGDPRConfirm::Instance()) d->SetGDPRFirstShow(false);
    if (mScrollView) mScrollView->SetEnabled(true);
}

void UIGDPRConfirmDialog::Agree() {
    if (auto* d = DataGDPRConfirm::Instance()) d->SetGDPRAgreeState(true);
    Close(true);
}

void UIGDPRConfirmDialog::Disagree() {
    if (auto* d = DataGDPRConfirm::Instance()) d->SetGDPRAgreeState(false);
    Close(true);
}
