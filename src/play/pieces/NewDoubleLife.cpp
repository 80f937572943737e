/*
 * Passes an extra life to a touching ball that lacks one. Other balls return before the sound and
 * before the removal is armed for UpdateState.
 */
#include "play/pieces/NewDoubleLife.h"

#include "play/pieces/NewBall.h"
#include "play/pieces/Speaker.h"

PELLORIA_COMPONENT(NewDoubleLife);

NewDoubleLife* NewDoubleLife::Create() { return CreateItem<NewDoubleLife>(kTemplate); }

void NewDoubleLife::DoubleLifeHit(NewBall* ball) {
    if (!ball || ball->isDoubleLife) return;
    if (auto* speaker = Speaker::Instance()) speaker->PlayHitDoubleLife();
    ball->DoubleLife();
    mUpdate = [this] { DoubleLifeDead(); };
}

void NewDoubleLife::DoubleLifeDead() { LeaveBoard(); }
