/*
 * Routes a granted continue to the endless play screen and supplies the callback that opens the
 * lose dialog, both skipped without UIControl.
 */
#include "play/endless/UIEndlessContinue.h"

#include "play/endless/UIGameEndless.h"
#include "shell/UIControl.h"

void UIEndlessContinue::ContinuePlay() {
    if (gUIControl && gUIControl->uiGameEndless) gUIControl->uiGameEndless->GameContinue();
}

Callback<> UIEndlessContinue::LoseOpener() const {
    return [] {
        if (gUIControl) gUIControl->ShowEndlessLose();
    };
}

PELLORIA_COMPONENT(UIEndlessContinue);
