/*
 * Routes both outcomes of the shared continue offer through gUIControl, looked up when each one
 * runs, doing nothing without it.
 */
#include "play/level/UILevelContinue.h"

#include "play/level/UIGameLevel.h"
#include "shell/UIControl.h"

void UILevelContinue::ContinuePlay() {
    if (gUIControl && gUIControl->uiGameLevel) gUIControl->uiGameLevel->GameContinue();
}

Callback<> UILevelContinue::LoseOpener() const {
    return [] {
        if (gUIControl) gUIControl->ShowLevelLose();
    };
}

PELLORIA_COMPONENT(UILevelContinue);
