#pragma once
// One projectile of a shot. It flies under physics; the only corrections it makes itself are the
// minimum vertical speed after a wall contact and the bounce of an extra life at the bottom. When its
// last life is used it stops at the gun's height and reports itself through mDeadCallback.
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Registry.h"
#include "engine/SpriteRenderer.h"
#include "shell/Callback.h"

class NewBall : public engine::Component {
public:
    static constexpr const char* kTemplate = "Prefabs/NewBall";
    // A ball never leaves a wall flatter than this vertical speed (world units/s).
    static constexpr float kMinVerticalSpeed = 0.8f;
    // Spin while flying, degrees per second.
    static constexpr float kSpin = 360.0f;
    static constexpr float kFakerScale = 0.8f;
    // Used when no game controller is running.
    static constexpr float kDefaultBallSpeed = 12.0f;

    // ---- from the template
    engine::Ref<engine::Rigidbody2D> mRigidbody;
    engine::Ref<engine::SpriteRenderer> mFace;
    engine::Ref<engine::Node> mDoubleLife;

    // ---- state of the current shot
    bool isDoubleLife = false;   // took an extra life this shot (or is a decoy): no second one
    bool isFaker = false;        // is a decoy or has made one: no further split
    bool isRecycled = false;     // finished and reported: later bottom contacts are ignored
    bool isFallingDown = false;  // being recalled
    int mRank = 1;               // lives left
    engine::Vec2 mVelocity;      // launch velocity, and the velocity kept while frozen
    Callback<NewBall*> mDeadCallback;

    // Instantiates the ball template (under `parent`, the scene root when null).
    static NewBall* Create(engine::Node* parent = nullptr);

    void InitForNormal(engine::Node* parent, engine::Vec3 scale, engine::Vec2 velocity,
                       Callback<NewBall*> cb = {});
    // Decoys are always at 0.8 scale; `scale` is not used.
    void InitForFaker(engine::Node* parent, engine::Vec3 scale, engine::Vec2 velocity, Callback<NewBall*> cb = {});

    // Launches, or resumes after Freeze.
    void Shoot();
    // Stops the ball and keeps its velocity.
    void Freeze();
    // Recalls the ball straight down to the gun's height.
    void FallDown();
    // One bottom contact: uses up a life.
    void CheckDead();
    // Forgets velocity and callback, so the ball can go back to the pool without reporting.
    void GiveUp();
    void DoubleLife();
    // Splits into a decoy pair through the current shooter.
    void CreateFaker();
    // Turns the ball by a random whole angle in [-60, 59] degrees.
    void Shuffle();

    // Velocity of length mBallSpeed in the direction `angle` (degrees, counter-clockwise from +x).
    static engine::Vec2 GetNewVelocity(float angle);
    static float BallSpeed();
    // Direction of a velocity in degrees.
    static float DirectionOf(engine::Vec2 v);
    // The wall rule on a velocity: vertical speeds in (-0.8, 0.8) become +-0.8, (0, 0) stays.
    static engine::Vec2 MinimumVerticalSpeed(engine::Vec2 v);

    // Balls pass through each other, and a recalled ball passes bricks and items.
    static void SetupLayerCollisions(engine::PhysicsWorld& world);

    engine::Vec2 Velocity() const;
    void SetVelocity(engine::Vec2 v);

    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

    static void Describe(engine::ComponentType<NewBall>& t) {
        t.Field("mRigidbody", &NewBall::mRigidbody);
        t.Field("mFace", &NewBall::mFace);
        t.Field("mDoubleLife", &NewBall::mDoubleLife);
    }

private:
    void Init(engine::Node* parent, engine::Vec2 scale, engine::Vec2 velocity, Callback<NewBall*> cb);
    // Moves the ball to the gun's world height, keeping its x.
    void ToParentHeight();
};
