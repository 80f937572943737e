#pragma once
// The endless shooter: the shared shooter (play/UIShooterBase.h) with the endless aim clamp of 5 to
// 175 degrees, a ball every 0.1 s, the whole ball count on every shot, the speed-up after 10 seconds,
// and the drag input mode: with it switched on, a shot goes the way the finger was dragged from where
// it first touched, once the drag is 80 pixels long in x or y.
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "play/UIShooterBase.h"

class UIGameEndless;

class UIShooterEndless : public UIShooterBase {
public:
    static constexpr float kAimLow = 5;
    static constexpr int kSpeedUpSeconds = 10;
    static constexpr float kLaunchSeconds = 0.1f;
    // A drag shorter than this in both x and y (screen pixels) does nothing.
    static constexpr float kDragPixels = 80;

    // "x" and the balls per shot.
    void UpdateState();
    void ReadyToShoot(float angle) override;
    void Update() override;

    static bool ClampAim(float angle, float& aimed) { return ClampAimWithin(angle, kAimLow, aimed); }
    static float ClampLaunch(float angle) { return ClampLaunchWithin(angle, kAimLow); }

    static void Describe(engine::ComponentType<UIShooterEndless>& t) { UIShooterBase::Describe(t); }

protected:
    float AimLow() const override { return kAimLow; }
    int ShotBallCount() const override { return ShownBallCount(); }
    int ShownBallCount() const override;
    bool ScreenBlocksAim() const override;
    void OnShot() override;
    void OnTurnOver() override;
    int SpeedUpSeconds() const override { return kSpeedUpSeconds; }
    engine::Task DoShootBalls() override;

private:
    UIGameEndless* Screen() const;
    void UpdateDragMode(const PointerState& in);
    // Screen pixels per canvas unit.
    static float PixelsPerUnit();
    // A canvas position in screen pixels from the bottom-left corner, and back.
    static engine::Vec2 ToPixels(engine::Vec2 canvas);
    static engine::Vec2 ToCanvas(engine::Vec2 pixels);
};
