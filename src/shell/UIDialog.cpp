#include "shell/UIDialog.h"

#include <algorithm>

#include "engine/Registry.h"

using engine::TweenAnimation;

namespace {
engine::WaitAwaiter WaitFor(const TweenAnimation& a) {
    // An animation that ignores the time scale is waited for in real seconds, so a sped-up game
    // does not cut a dialog's animation short or leave it waiting.
    return a.ignoreTimeScale ? engine::WaitRealSeconds(a.GetDuration()) : engine::WaitSeconds(a.GetDuration());
}
}  // namespace

bool UIDialog::HasAnims() const { return !anims.empty(); }

void UIDialog::Show(bool playAnim) { ShowWithAnims(playAnim, false); }

void UIDialog::ShowWithAnims(bool playAnim, bool toFront) {
    StopTask(animTask_);
    BeginShow(toFront);
    if (!playAnim || !HasAnims())
        StartAfterShow();
    else
        animTask_ = StartTask(PlayShowAnims());
}

engine::Task UIDialog::PlayShowAnims() {
    for (size_t i = 0; i < anims.size(); ++i) {
        TweenAnimation* a = anims[i].get();
        if (!a) continue;
        a->PlayForward();
        co_await WaitFor(*a);
    }
    StartAfterShow();
}

void UIDialog::Close(bool playAnim) { CloseWithAnims(playAnim, &QZView::DoAfterClose); }

void UIDialog::CloseToJump(bool playAnim) { CloseWithAnims(playAnim, &QZView::DoCloseToJump); }

void UIDialog::CloseWithAnims(bool playAnim, void (QZView::*done)()) {
    StopTask(animTask_);
    // A hidden view cannot run frame tasks; it finishes its close at once.
    if (playAnim && HasAnims() && node()->ActiveInHierarchy())
        animTask_ = StartTask(PlayCloseAnims(done));
    else
        (this->*done)();
}

engine::Task UIDialog::PlayCloseAnims(void (QZView::*done)()) {
    for (size_t i = anims.size(); i-- > 0;) {
        TweenAnimation* a = anims[i].get();
        if (!a) continue;
        a->PlayBackward();
        co_await WaitFor(*a);
    }
    (this->*done)();
}

PELLORIA_COMPONENT(UIDialog);
