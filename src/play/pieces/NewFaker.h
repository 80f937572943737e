#pragma once
// Decoy item: a ball that has not split yet splits into a pair from the item's centre.
#include "play/pieces/NewItem.h"

class NewFaker : public NewShotItem {
public:
    static constexpr const char* kTemplate = "Prefabs/NewFaker";

    static NewFaker* Create();
    void FakerHit(NewBall* ball);
    void FakerDead();

    static void Describe(engine::ComponentType<NewFaker>&) {}

protected:
    void OnBallTouch(NewBall* ball) override { FakerHit(ball); }
};
