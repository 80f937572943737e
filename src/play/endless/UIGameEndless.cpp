#include "play/endless/UIGameEndless.h"

#include <string>

#include "shell/UIControl.h"

void UIGameEndless::UpdateCoinsNum() {
    if (mCoin) mCoin->SetText(std::to_string(UIControl::CoinBalance()));
}

PELLORIA_COMPONENT(UIGameEndless);
