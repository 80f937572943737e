/*
 * Shows and closes a pop-up at once, whatever playAnim says, and destroys its node on close.
 */
#include "shell/QZFloatDialog.h"

#include "engine/Registry.h"
#include "shell/UIFloatDialog.h"

void QZFloatDialog::SignInFloatParentDialog(QZView* parent) { floatParentDialog = parent; }

void QZFloatDialog::MakeRelationship() { RegisterPopupWithTop(this); }

void QZFloatDialog::Show(bool playAnim) {
    BeginShow(true);
    StartAfterShow();
}

void QZFloatDialog::Close(bool playAnim) { DoAfterClose(); }

void QZFloatDialog::DoAfterClose() {
    SignOutPopupFromParent(this, floatParentDialog.get());
    RunOnce(afterCloseCallback);
    AfterClose();
    node()->SetActive(false);
    // Destruction comes last because the callback and AfterClose run while the view still exists.
    engine::Node::Destroy(node());
}

PELLORIA_COMPONENT(QZFloatDialog);
