#pragma once
// The game's pop-ups: created from a template, drawn in front of everything, registered with the view
// on top while open, destroyed on close.
#include <vector>

#include "engine/Button.h"
#include "engine/Object.h"
#include "shell/UIDialog.h"

class UIFloatDialog : public UIDialog {
public:
    // The view this pop-up registered with.
    engine::Ref<QZView> floatParentDialog;
    // Buttons that close the pop-up (each gets CloseForBtn when the pop-up is created).
    std::vector<engine::Ref<engine::Button>> mCloseBtn;

    void SignInFloatParentDialog(QZView* parent) override;
    void MakeRelationship() override;
    void AdaptiveScreen() override {}
    void Show(bool playAnim = true) override;
    void Close(bool playAnim = true) override;
    void DoAfterClose() override;
    void JumpTo(QZView* targetdialog) override;
    void DoCloseToJump() override;

    void CloseForBtn();
    // Closes every pop-up registered with the same parent (only this one animating), then the parent
    // jumps to the target.
    void CloseFloatBrotherDialogToJump(QZView* targetdialog);

    // Wires mCloseBtn; subclasses that override Awake call UIFloatDialog::Awake().
    void Awake() override;

    template <class C>
    static void Describe(engine::ComponentType<C>& t) {
        UIDialog::Describe(t);
        t.Field("mCloseBtn", &UIFloatDialog::mCloseBtn);
        t.Handler("CloseForBtn", &UIFloatDialog::CloseForBtn);
    }
};

// Shared by the pop-up kinds: register with the view on top, then become the top.
void RegisterPopupWithTop(QZView* popup);
// Shared by the pop-up kinds' close: the parent becomes the top again (none when there was no parent).
void SignOutPopupFromParent(QZView* popup, QZView* parent);
