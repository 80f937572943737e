/*
 * Carries a pop-up from registration to destruction. RegisterPopupWithTop links it to the view on
 * top and puts it in that place. An ordinary close hands the place back through
 * SignOutPopupFromParent, while a jump closes the whole sibling group and has the parent jump to
 * the target. Both endings destroy the node, so a pop-up object serves for one showing.
 */
#include "shell/UIFloatDialog.h"

#include "engine/Log.h"
#include "engine/Registry.h"
#include "shell/CurrentTopDialog.h"

using engine::Ref;

void RegisterPopupWithTop(QZView* popup) {
    CurrentTopDialog* current = CurrentTopDialog::Instance();
    if (!current) return;
    QZView* top = current->GetCurrentTopDialog();
    // Showing the top pop-up again must not register it with itself.
    if (top && top != popup) {
        engine::LogDebug("CurrentTopDialog.Instance.mCurrentTopDialog = " + top->ViewName());
        top->SignInFloatSonDialog(popup);
    }
    current->SetCurrentTopDialog(popup);
}

void SignOutPopupFromParent(QZView* popup, QZView* parent) {
    // A pop-up that opened with nothing on top leaves nothing on top.
    if (CurrentTopDialog* current = CurrentTopDialog::Instance()) current->SetCurrentTopDialog(parent);
    if (parent) parent->SignOutFloatSonDialog(popup);
}

void UIFloatDialog::Awake() {
    for (auto& b : mCloseBtn) {
        // The handler tests its Ref first, so a click arriving after the pop-up is destroyed does
        // nothing.
        Ref<UIFloatDialog> self = this;
        SetBtnOnClick(b.get(), [self] {
            if (self) self->CloseForBtn();
        });
    }
}

void UIFloatDialog::SignInFloatParentDialog(QZView* parent) { floatParentDialog = parent; }

void UIFloatDialog::MakeRelationship() { RegisterPopupWithTop(this); }

void UIFloatDialog::Show(bool playAnim) { ShowWithAnims(playAnim, true); }

void UIFloatDialog::Close(bool playAnim) { UIDialog::Close(playAnim); }

void UIFloatDialog::DoAfterClose() {
    // The parent is top again before the callback runs, so a pop-up opened from the callback
    // registers with the parent and not with this closing one.
    SignOutPopupFromParent(this, floatParentDialog.get());
    RunOnce(afterCloseCallback);
    AfterClose();
    node()->SetActive(false);
    engine::Node::Destroy(node());
}

void UIFloatDialog::CloseForBtn() { Close(true); }

void UIFloatDialog::JumpTo(QZView* targetdialog) { CloseFloatBrotherDialogToJump(targetdialog); }

void UIFloatDialog::CloseFloatBrotherDialogToJump(QZView* targetdialog) {
    QZView* parent = floatParentDialog.get();
    if (!parent) return;
    Ref<QZView> parentRef = parent;
    Ref<QZView> target = targetdialog;
    // This may run frames later, after the closing animations, when either view could be gone;
    // hence Refs instead of raw pointers.
    JumpToCallback = [parentRef, target] {
        if (parentRef) parentRef->JumpTo(target.get());
    };
    // A copy: each close signs its pop-up out of the parent's list.
    std::vector<Ref<QZView>> brothers = parent->GetFloatSonDialog();
    for (size_t i = brothers.size(); i-- > 0;)
        if (QZView* v = brothers[i].get()) v->CloseToJump(v == this);
}

void UIFloatDialog::DoCloseToJump() {
    if (QZView* parent = floatParentDialog.get()) parent->SignOutFloatSonDialog(this);
    RunOnce(JumpToCallback);
    RunOnce(afterJumpToCallback);
    AfterClose();
    node()->SetActive(false);
    engine::Node::Destroy(node());
}

PELLORIA_COMPONENT(UIFloatDialog);
