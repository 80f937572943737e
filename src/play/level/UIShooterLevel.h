#pragma once
// The level shooter: the shared shooter (play/UIShooterBase.h) with the level's aim clamp of 6 to 174
// degrees, balls leaving every three physics steps, the one-shot extra balls and double life of the
// props, and the speed-up after 8 seconds.
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "play/UIShooterBase.h"

class UIGameLevel;

class UIShooterLevel : public UIShooterBase {
public:
    // Balls leave one every this many physics steps.
    static constexpr int kLaunchSteps = 3;
    // A shot still flying after this many seconds is sped up.
    static constexpr int kSpeedUpSeconds = 8;
    // Extra balls of the add-balls prop.
    static constexpr int kAddedBalls = 50;
    static constexpr float kAimLow = 6;

    // Shown while the double-life prop waits for the next shot.
    engine::Ref<engine::Node> mDoubleLife;

    void UpdateState(int addball = 0);

    // The aim clamp: the angle the line shows for a pointer direction, false when it shows none.
    static bool ClampAim(float angle, float& aimed) { return ClampAimWithin(angle, kAimLow, aimed); }
    static float ClampLaunch(float angle) { return ClampLaunchWithin(angle, kAimLow); }

    void Awake() override;

    static void Describe(engine::ComponentType<UIShooterLevel>& t) {
        UIShooterBase::Describe(t);
        t.Field("mDoubleLife", &UIShooterLevel::mDoubleLife);
    }

protected:
    float AimLow() const override { return kAimLow; }
    int ShotBallCount() const override;
    int ShownBallCount() const override;
    bool ScreenBlocksAim() const override;
    void PrepareBall(NewBall& ball) override;
    void OnShot() override;
    void OnTurnOver() override;
    int SpeedUpSeconds() const override { return kSpeedUpSeconds; }
    engine::Task DoShootBalls() override;

private:
    UIGameLevel* Screen() const;
};
