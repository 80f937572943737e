#pragma once
// Shuffle item: every ball through it leaves its centre in a new random direction.
#include "play/pieces/NewItem.h"

class NewShuffle : public NewShotItem {
public:
    static constexpr const char* kTemplate = "Prefabs/NewShuffle";

    static NewShuffle* Create();
    void ShuffleHit(NewBall* ball);
    void ShuffleDead();

    static void Describe(engine::ComponentType<NewShuffle>&) {}

protected:
    void OnBallTouch(NewBall* ball) override { ShuffleHit(ball); }
};
