#pragma once
// What the level shooter and the endless shooter share: aiming from the gun towards the pointer,
// preparing and launching a shot, gathering the balls where the first one came back, the speed-up, the
// pause of flying balls, the recall, the decoy split and giving up. Each shooter adds its aim clamp,
// its launch timing and what the end of a shot means on its screen.
#include <string>
#include <vector>

#include "engine/LineRenderer.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "engine/TweenAnimation.h"
#include "play/level/UILine.h"

class NewBall;

class UIShooterBase : public engine::Component {
public:
    static constexpr float kSpeedUpScale = 2.0f;
    static constexpr float kSlideSeconds = 0.5f;

    // ---- scene references
    engine::Ref<engine::Node> mGun;  // launch point: balls are parented to it
    engine::Ref<engine::Node> mBall;  // the marker resting at the shooter between turns
    engine::Ref<engine::SpriteRenderer> mBallFace;
    engine::Ref<engine::Text> mBallsNumText;
    engine::Ref<UILine> mLine;
    engine::Ref<engine::LineRenderer> mLineRenderer;
    engine::Ref<engine::TweenAnimation> mSpeedUp;
    // The aim zone: the pointer aims only strictly between their heights.
    engine::Ref<engine::Node> topMovePosition, bottomMovePosition;

    // ---- state
    std::vector<engine::Ref<NewBall>> mBalls;          // prepared, not yet launched
    std::vector<engine::Ref<NewBall>> mShootedBalls;   // in flight (decoys included)
    std::vector<engine::Ref<NewBall>> mRecycleBalls;   // the first ball back this turn, if any
    bool mPause = false;
    bool mReady = false;
    bool isClickToPoint = false;
    bool isClickSpeedUp = false;
    engine::Vec2 beginDragPosition, endDragPosition;
    engine::TaskHandle mShootBallsCoroutine, mSpeedUpCoroutine;

    // ---- called by the play screen
    void StartNewGame();
    void PauseGame();
    void ContinueGame();
    void ShowSpeedUp();
    // Recall: every flying ball drops to the shooter, the turn then ends as usual.
    void FallDown();
    // Giving up: every ball goes back to the pool without reporting.
    void DestroyAllBalls();

    // ---- called by balls
    void GoNextFloor(NewBall* ball);
    void CreateFakerBall(NewBall* ball);

    // ---- other operations
    void SpeedUp();
    void CloseSpeedUp();
    void SpeedUpContinue();
    virtual void ReadyToShoot(float angle);
    void Shoot(float angle);
    // Launch velocity: the aim clamp without the no-aim band.
    engine::Vec2 GetBallVelocity(float angle) const;
    // Velocity in the exact direction.
    engine::Vec2 GetNewBallVelocity(float angle) const;
    void ClearLine();
    void DrawLine(const std::vector<engine::Vec3>& points);

    // The aim clamp to [low, 180 - low] degrees: the angle the line shows for a pointer direction, false
    // when it shows none (pointing down, 240 to 300 degrees).
    static bool ClampAimWithin(float angle, float low, float& aimed);
    static float ClampLaunchWithin(float angle, float low);

    // True while a press now would not aim.
    bool AimBlocked() const;
    // Balls still to come back this turn (waiting and flying).
    int BallsOut() const { return int(mBalls.size() + mShootedBalls.size()); }

    void Awake() override;
    void Update() override;

    template <class C>
    static void Describe(engine::ComponentType<C>& t) {
        t.Field("mGun", &UIShooterBase::mGun);
        t.Field("mBall", &UIShooterBase::mBall);
        t.Field("mBallFace", &UIShooterBase::mBallFace);
        t.Field("mBallsNumText", &UIShooterBase::mBallsNumText);
        t.Field("mLine", &UIShooterBase::mLine);
        t.Field("mLineRenderer", &UIShooterBase::mLineRenderer);
        t.Field("mSpeedUp", &UIShooterBase::mSpeedUp);
        t.Field("topMovePosition", &UIShooterBase::topMovePosition);
        t.Field("bottomMovePosition", &UIShooterBase::bottomMovePosition);
        t.Handler("SpeedUp", &UIShooterBase::SpeedUp);
    }

protected:
    // ---- what each mode decides
    // The lowest aim angle (the highest is 180 minus it).
    virtual float AimLow() const = 0;
    // Balls of the next shot, and the count shown between shots.
    virtual int ShotBallCount() const = 0;
    virtual int ShownBallCount() const = 0;
    // The play screen forbids aiming now (pop-up, board moving, game over...).
    virtual bool ScreenBlocksAim() const = 0;
    // Called while the balls of a shot are prepared: `ball` is one of them.
    virtual void PrepareBall(NewBall& ball) {}
    // The shot has been prepared (the screen hides its props).
    virtual void OnShot() = 0;
    // The last ball is back and the marker has slid: the board's next floor.
    virtual void OnTurnOver() = 0;
    // Seconds of flight before the speed-up shows by itself.
    virtual int SpeedUpSeconds() const = 0;
    // Launches the prepared balls one after another.
    virtual engine::Task DoShootBalls() = 0;

    // Launches the first waiting ball; false when none is waiting.
    bool LaunchNextBall();
    void SetCountText(const std::string& text);
    void ResetPress();
    // The pointer this frame: pressed, held and released as a finger or the mouse.
    struct PointerState {
        bool pressed = false, held = false, released = false;
        engine::Vec2 position;
    };
    static PointerState ReadPointer();
    // Aiming from the gun towards the finger inside the aim zone, firing on release.
    void UpdatePointMode(const PointerState& in);

private:
    engine::Task CountDownTimeToShowSpeedUp(int time);
    void ReturnToPool(NewBall* ball);
    bool IsShooted(const NewBall* ball) const;
    void RemoveShooted(const NewBall* ball);
    void FinishTurn(engine::Ref<NewBall> target);
    void StopTasks();

    int mSpeedUpLeft = 0;
};
