/*
 * Pays one coin on the first ball touch, then bursts and leaves the board. The hit spends mRank
 * before anything else, so further touches pay nothing until OnPlaced sets it back to 1.
 */
#include "play/pieces/NewAddCoin.h"

#include "data/DataUser.h"
#include "play/PlayContract.h"
#include "play/pieces/Speaker.h"
#include "shell/UIControl.h"

PELLORIA_COMPONENT(NewAddCoin);

NewAddCoin* NewAddCoin::Create() { return CreateItem<NewAddCoin>(kTemplate); }

void NewAddCoin::AddCoinHit() {
    if (mRank <= 0) return;
    mRank -= 1;
    if (auto* speaker = Speaker::Instance()) speaker->PlayHitCoin();
    if (auto* user = DataUser::Instance()) user->AddUserCoins(1);
    if (GameScreen* screen = UIControl::CurrentGameScreen()) screen->UpdateCoinsNum();
    AddCoinDead();
}

void NewAddCoin::AddCoinDead() {
    if (mRemoved) return;
    if (gUIControl) gUIControl->ShowAddCoinBreakEffect(WorldPosition3());
    LeaveBoard();
}
