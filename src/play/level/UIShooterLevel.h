#pragma once
// The level shooter: turns the pointer into an aim, fires the turn's balls one after another, gathers
// them where the first one came back, then hands the turn to the board. It also owns the speed-up, the
// pause of flying balls, the recall and the decoy split.
#include <string>
#include <vector>

#include "engine/LineRenderer.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/SpriteRenderer.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "engine/TweenAnimation.h"

class NewBall;
class UILine;
class UIGameLevel;

class UIShooterLevel : public engine::Component {
public:
    // Balls leave one every this many physics steps.
    static constexpr int kLaunchSteps = 3;
    // A shot still flying after this many seconds is sped up.
    static constexpr int kSpeedUpSeconds = 8;
    static constexpr float kSpeedUpScale = 2.0f;
    // Extra balls of the add-balls prop.
    static constexpr int kAddedBalls = 50;
    static constexpr float kSlideSeconds = 0.5f;

    // ---- scene references
    engine::Ref<engine::Node> mGun;  // launch point: balls are parented to it
    engine::Ref<engine::Node> mBall;  // the marker resting at the shooter between turns
    engine::Ref<engine::SpriteRenderer> mBallFace;
    engine::Ref<engine::Text> mBallsNumText;
    engine::Ref<UILine> mLine;
    engine::Ref<engine::LineRenderer> mLineRenderer;
    engine::Ref<engine::Node> mDoubleLife;  // shown while the double-life prop waits for the next shot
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
    void UpdateState(int addball = 0);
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
    void ReadyToShoot(float angle);
    void Shoot(float angle);
    // Launch velocity: the aim clamp to [6, 174] degrees without the no-aim band.
    engine::Vec2 GetBallVelocity(float angle) const;
    // Velocity in the exact direction.
    engine::Vec2 GetNewBallVelocity(float angle) const;
    void ClearLine();
    void DrawLine(const std::vector<engine::Vec3>& points);

    // The aim clamp: the angle the line shows for a pointer direction, false when it shows none.
    static bool ClampAim(float angle, float& aimed);
    static float ClampLaunch(float angle);

    // True while a press now would not aim.
    bool AimBlocked() const;
    // Balls still to come back this turn (waiting and flying).
    int BallsOut() const { return int(mBalls.size() + mShootedBalls.size()); }

    void Awake() override;
    void Update() override;

    static void Describe(engine::ComponentType<UIShooterLevel>& t);

private:
    engine::Task DoShootBalls();
    engine::Task CountDownTimeToShowSpeedUp(int time);
    UIGameLevel* Screen() const;
    void SetCountText(const std::string& text);
    void ResetPress();
    void ReturnToPool(NewBall* ball);
    bool IsShooted(const NewBall* ball) const;
    void RemoveShooted(const NewBall* ball);
    void FinishTurn(engine::Ref<NewBall> target);
    void StopTasks();

    int mSpeedUpLeft = 0;
};
