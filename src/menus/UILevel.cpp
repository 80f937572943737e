#include "menus/UILevel.h"

#include <string>

#include "play/level/UIGameLevel.h"
#include "shell/UIControl.h"

void UILevel::UpdateCoinsNum() {
    if (mCoin) mCoin->SetText(std::to_string(UIControl::CoinBalance()));
}

void UILevel::SetTipToGameState() {
    tipToJumpToGame = gUIControl && gUIControl->uiGameLevel && gUIControl->uiGameLevel->isFirstPlayThisLevel;
}

engine::Task UILevel::InitLevels() {
    // Nothing to build yet: the screen stays hidden until it is first shown.
    node()->SetActive(false);
    co_return;
}

PELLORIA_COMPONENT(UILevel);
