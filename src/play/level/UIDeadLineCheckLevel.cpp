/*
 * Passes the row of a brick at the line to the level screen's ShowGameOver, if there is a screen.
 */
#include "play/level/UIDeadLineCheckLevel.h"

#include "play/level/UIGameLevel.h"
#include "play/pieces/NewBrick.h"
#include "shell/UIControl.h"

PELLORIA_COMPONENT(UIDeadLineCheckLevel);

void UIDeadLineCheckLevel::OnBrickAtLine(NewBrick& brick) {
    if (UIGameLevel* screen = gUIControl ? gUIControl->uiGameLevel.get() : nullptr) screen->ShowGameOver(brick.mRow);
}
