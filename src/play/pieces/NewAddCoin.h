#pragma once
// Coin item: the first ball through it pays one coin.
#include "play/pieces/NewItem.h"

class NewAddCoin : public NewItem {
public:
    static constexpr const char* kTemplate = "Prefabs/NewAddCoin";
    int mRank = 1;  // uses left

    static NewAddCoin* Create();
    void AddCoinHit();
    // Leaves the board at once with its burst (also when it reaches the dead line: no coin then).
    void AddCoinDead();

    static void Describe(engine::ComponentType<NewAddCoin>&) {}

protected:
    void OnBallTouch(NewBall*) override { AddCoinHit(); }
    void OnPlaced() override { mRank = 1; }
};
