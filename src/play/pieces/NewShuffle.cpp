/*
 * Recentres each touching ball and redirects it. No per-ball flag is checked, so a ball that
 * enters again is shuffled again until UpdateState removes the item.
 */
#include "play/pieces/NewShuffle.h"

#include "play/pieces/NewBall.h"
#include "play/pieces/Speaker.h"

PELLORIA_COMPONENT(NewShuffle);

NewShuffle* NewShuffle::Create() { return CreateItem<NewShuffle>(kTemplate); }

void NewShuffle::ShuffleHit(NewBall* ball) {
    if (!ball) return;
    if (auto* speaker = Speaker::Instance()) speaker->PlayHitFaker();
    ball->node()->SetWorldPosition(node()->WorldPosition());
    ball->Shuffle();
    mUpdate = [this] { ShuffleDead(); };
}

void NewShuffle::ShuffleDead() { LeaveBoard(); }
