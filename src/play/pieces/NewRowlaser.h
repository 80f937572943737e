/*
 * Links the shared item hooks to the row beam: a ball touch goes to RowLaserHit, and placement
 * shifts the beam to suit the column.
 */
#pragma once
// Row laser item: every touch hits each brick of its row once.
#include "play/pieces/NewItem.h"

class NewRowlaser : public NewLaserItem {
public:
    static constexpr const char* kTemplate = "Prefabs/NewRowlaser";
    // May be unset: the beam is then skipped, but bricks are still hit.
    engine::Ref<engine::TweenAnimation> mRowLaserAnimation;

    static NewRowlaser* Create();
    void RowLaserHit(NewBall* ball);
    void RowLaserDead();
    void HideLaser();
    void ShowLaser();

    static void Describe(engine::ComponentType<NewRowlaser>& t) {
        t.Field("mRowLaserAnimation", &NewRowlaser::mRowLaserAnimation);
    }

protected:
    void OnBallTouch(NewBall* ball) override { RowLaserHit(ball); }
    void OnPlaced() override;
};
