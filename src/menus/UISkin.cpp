#include "menus/UISkin.h"

#include <string>

#include "shell/UIControl.h"

void UISkin::UpdateCoinsNum() {
    if (mCoin) mCoin->SetText(std::to_string(UIControl::CoinBalance()));
}

PELLORIA_COMPONENT(UISkin);
