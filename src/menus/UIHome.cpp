/*
 * Title-screen buttons that hand their work to gUIControl and do nothing while it is missing. Both
 * ways into play set mGameMode before leaving, 1 for levels and 0 for endless.
 */
#include "menus/UIHome.h"

#include <string>

#include "menus/UILevel.h"
#include "play/endless/UIGameEndless.h"
#include "services/ads/AdSdk.h"
#include "shell/UIControl.h"

void UIHome::UpdateCoinsNum() {
    if (mCoin) mCoin->SetText(std::to_string(UIControl::CoinBalance()));
}

void UIHome::ShowLevel() {
    if (!gUIControl || !gUIControl->uiLevel) return;
    // Back from endless mode: the level list and everything after it play levels.
    gUIControl->mGameMode = 1;
    SetSonDialog(gUIControl->uiLevel.get());
    Close(true);
}

void UIHome::ShowEndless() {
    if (!gUIControl || !gUIControl->uiGameEndless) return;
    gUIControl->mGameMode = 0;
    JumpTo(gUIControl->uiGameEndless.get());
}

void UIHome::ShowOption() {
    if (gUIControl) gUIControl->ShowOption();
}

void UIHome::AddStars() {
    if (gUIControl) gUIControl->ShowVideoAddStars();
}

void UIHome::WatchAds() {
    if (gUIControl) gUIControl->OfferGiftVideo();
}


void UIHome::BackKey() {
    // An open pop-up keeps the quit dialog from appearing on top of it.
    if (HasFloatSonDialog()) return;
    if (auto* ads = AdSdk::Instance()) ads->ShowQuit();
}

PELLORIA_COMPONENT(UIHome);
