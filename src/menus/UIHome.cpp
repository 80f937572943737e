#include "menus/UIHome.h"

#include <string>

#include "services/ads/AdSdk.h"
#include "shell/UIControl.h"

void UIHome::UpdateCoinsNum() {
    if (mCoin) mCoin->SetText(std::to_string(UIControl::CoinBalance()));
}

void UIHome::BackKey() {
    if (HasFloatSonDialog()) return;
    if (auto* ads = AdSdk::Instance()) ads->ShowQuit();
}

PELLORIA_COMPONENT(UIHome);
