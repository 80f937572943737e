#pragma once
// Extra-life item: every ball of the shot that has no extra life yet gets one.
#include "play/pieces/NewItem.h"

class NewDoubleLife : public NewShotItem {
public:
    static constexpr const char* kTemplate = "Prefabs/NewDoubleLife";

    static NewDoubleLife* Create();
    void DoubleLifeHit(NewBall* ball);
    void DoubleLifeDead();

    static void Describe(engine::ComponentType<NewDoubleLife>&) {}

protected:
    void OnBallTouch(NewBall* ball) override { DoubleLifeHit(ball); }
};
