#include "play/level/UIGameLevel.h"

#include <string>

#include "shell/UIControl.h"

void UIGameLevel::UpdateCoinsNum() {
    if (mCoin) mCoin->SetText(std::to_string(UIControl::CoinBalance()));
}

PELLORIA_COMPONENT(UIGameLevel);
