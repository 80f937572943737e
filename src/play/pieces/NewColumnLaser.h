#pragma once
// Column laser item: every touch hits each brick of its column (the board's last 13 rows) once.
#include "play/pieces/NewItem.h"

class NewColumnLaser : public NewLaserItem {
public:
    static constexpr const char* kTemplate = "Prefabs/NewColumnLaser";
    engine::Ref<engine::TweenAnimation> mColumnLaserAnimation;

    static NewColumnLaser* Create();
    void ColumnLaserHit(NewBall* ball);
    void ColumnLaserDead();
    void HideLaser();
    void ShowLaser();

    static void Describe(engine::ComponentType<NewColumnLaser>& t) {
        t.Field("mColumnLaserAnimation", &NewColumnLaser::mColumnLaserAnimation);
    }

protected:
    void OnBallTouch(NewBall* ball) override { ColumnLaserHit(ball); }
};
