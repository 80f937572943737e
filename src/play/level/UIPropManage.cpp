/*
 * Switches one prop button between its locked, buy and use-from-stock faces. UpdateState picks the
 * face at level start and sets isForFree, which Exchange later reads to choose the label. Exchange
 * and Buy raise the blocking overlay, and it stays up until SetForbidVisual(false) or the next
 * UpdateState.
 */
#include "play/level/UIPropManage.h"

#include "shell/UIControl.h"

void UIPropManage::SetShown(const engine::Ref<engine::Node>& n, bool on) {
    if (n) n->SetActive(on);
}

// Toggles the node that carries the animation, not the animation itself.
void UIPropManage::SetShown(const engine::Ref<engine::TweenAnimation>& a, bool on) {
    if (a && a->node()) a->node()->SetActive(on);
}

void UIPropManage::SetStockText(const std::string& text) {
    if (mExchangeText) mExchangeText->SetText(text);
}

// Compares the player's frontier with the open level. For open level 10: frontier 15 with stock 3
// shows "x 3", and with stock 0 the buy face; frontier 10 while playing 10 shows Free; frontier 10
// while replaying 7 shows the lock.
void UIPropManage::UpdateState(int exchangeChanceAfter, int openlevel, int currentlevelid, int currentfinishlevel,
                               bool isFirstPlay) {
    SetShown(mForbidGameObject, false);
    isForFree = openlevel == currentfinishlevel && isFirstPlay;
    if (currentfinishlevel > openlevel) {
        // Unlocked earlier: buy it, or use one from stock.
        SetShown(mForbidOpen, false);
        SetShown(mBuyTipAnimation, false);
        if (exchangeChanceAfter <= 0) {
            SetShown(mBuyGameObject, true);
            SetShown(mExchangeGameObject, false);
        } else {
            SetShown(mBuyGameObject, false);
            SetShown(mExchangeGameObject, true);
            SetStockText("x " + std::to_string(exchangeChanceAfter));
        }
    } else if (currentfinishlevel == openlevel && currentlevelid >= openlevel) {
        // The level that unlocks it: introduce it, and it is free here.
        if (gUIControl) gUIControl->ShowTipProp(openlevel);
        SetShown(mForbidOpen, false);
        SetShown(mBuyGameObject, false);
        SetShown(mBuyTipAnimation, false);
        SetShown(mExchangeGameObject, true);
        SetStockText(kFreeText);
    } else {
        SetShown(mForbidOpen, true);
        SetShown(mForbidTipAnimation, false);
        SetShown(mBuyGameObject, false);
        SetShown(mBuyTipAnimation, false);
        SetShown(mExchangeGameObject, false);
    }
}

// Stock left keeps the current face and only rewrites its label, such as "X2"; zero or less swaps
// to the buy face, whatever isForFree says.
void UIPropManage::Exchange(int exchangeChanceAfter) {
    SetShown(mForbidGameObject, true);
    if (exchangeChanceAfter <= 0) {
        SetShown(mBuyGameObject, true);
        SetShown(mBuyTipAnimation, false);
        SetShown(mExchangeGameObject, false);
    } else {
        std::string text = isForFree ? kFreeText : "X";
        if (!isForFree) text += std::to_string(exchangeChanceAfter);
        SetStockText(text);
    }
}

void UIPropManage::Buy() {
    SetShown(mForbidGameObject, true);
    if (mBuyTipAnimation) {
        // The node is activated before the restart, so the tip plays from its start on a visible
        // node.
        SetShown(mBuyTipAnimation, true);
        mBuyTipAnimation->Restart();
    }
}

void UIPropManage::ForbidTip() {
    if (mForbidTipAnimation) {
        SetShown(mForbidTipAnimation, true);
        mForbidTipAnimation->Restart();
    }
}

void UIPropManage::SetForbidVisual(bool isShow) { SetShown(mForbidGameObject, isShow); }

PELLORIA_COMPONENT(UIPropManage);
