#pragma once
// Cross laser item: every touch hits each brick of its row and its column once.
#include "play/pieces/NewItem.h"

class NewCrossLaser : public NewLaserItem {
public:
    static constexpr const char* kTemplate = "Prefabs/NewCrossLaser";
    engine::Ref<engine::TweenAnimation> mRowLaserAnimation;
    engine::Ref<engine::TweenAnimation> mColumnLaserAnimation;

    static NewCrossLaser* Create();
    void CrossLaserHit(NewBall* ball);
    void CrossLaserDead();
    void HideLaser();
    // Both beams.
    void ShowLaser();

    static void Describe(engine::ComponentType<NewCrossLaser>& t) {
        t.Field("mRowLaserAnimation", &NewCrossLaser::mRowLaserAnimation);
        t.Field("mColumnLaserAnimation", &NewCrossLaser::mColumnLaserAnimation);
    }

protected:
    void OnBallTouch(NewBall* ball) override { CrossLaserHit(ball); }
    void OnPlaced() override;
};
