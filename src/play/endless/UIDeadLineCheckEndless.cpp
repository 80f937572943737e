/*
 * Passes a brick that reaches the dead line to the play screen with its row, from which a continue
 * later clears.
 */
#include "play/endless/UIDeadLineCheckEndless.h"

#include "play/endless/UIGameEndless.h"
#include "play/pieces/NewBrick.h"
#include "shell/UIControl.h"

PELLORIA_COMPONENT(UIDeadLineCheckEndless);
PELLORIA_COMPONENT(UIBottomBorderCheckEndless);

void UIDeadLineCheckEndless::OnBrickAtLine(NewBrick& brick) {
    if (UIGameEndless* screen = gUIControl ? gUIControl->uiGameEndless.get() : nullptr) screen->ShowGameOver(brick.mRow);
}
