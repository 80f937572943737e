/*
 * Recentres an unsplit ball on the item and splits it there. A ball with isFaker set returns
 * first, so it is not moved and arms no removal.
 */
#include "play/pieces/NewFaker.h"

#include "play/pieces/NewBall.h"
#include "play/pieces/Speaker.h"

PELLORIA_COMPONENT(NewFaker);

NewFaker* NewFaker::Create() { return CreateItem<NewFaker>(kTemplate); }

void NewFaker::FakerHit(NewBall* ball) {
    if (!ball || ball->isFaker) return;
    if (auto* speaker = Speaker::Instance()) speaker->PlayHitFaker();
    // Both halves leave from the item's centre.
    ball->node()->SetWorldPosition(node()->WorldPosition());
    ball->CreateFaker();
    mUpdate = [this] { FakerDead(); };
}

void NewFaker::FakerDead() { LeaveBoard(); }
