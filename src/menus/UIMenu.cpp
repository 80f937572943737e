#include "menus/UIMenu.h"

#include <string>

#include "shell/UIControl.h"

void UIMenu::UpdateCoinsNum() {
    if (mCoin) mCoin->SetText(std::to_string(UIControl::CoinBalance()));
}

PELLORIA_COMPONENT(UIMenu);
