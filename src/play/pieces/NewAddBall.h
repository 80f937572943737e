#pragma once
// Extra-ball item: the first ball through it adds one ball to every following shot.
#include "play/pieces/NewItem.h"

class NewAddBall : public NewItem {
public:
    static constexpr const char* kTemplate = "Prefabs/NewAddBall";
    int mRank = 1;  // uses left

    static NewAddBall* Create();
    void AddBallHit();
    // Leaves the board at once with its burst (also when it reaches the dead line: no reward then).
    void AddBallDead();

    static void Describe(engine::ComponentType<NewAddBall>&) {}

protected:
    void OnBallTouch(NewBall*) override { AddBallHit(); }
    void OnPlaced() override { mRank = 1; }
};
