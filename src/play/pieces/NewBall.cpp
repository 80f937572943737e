/*
 * Runs a ball through one shot: Init resets it and stores the launch velocity, Shoot hands that
 * velocity to the rigid body, and physics flies it until CheckDead spends a life. Spending the
 * last one stops the ball at its parent's height and calls mDeadCallback; spending an earlier one
 * sends it up again. FallDown reaches the same end through a tween, while GiveUp drops the
 * callback so that nothing is reported.
 */
#include "play/pieces/NewBall.h"

#include <cmath>

#include "data/DataTheme.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Template.h"
#include "engine/Tween.h"
#include "play/PlayContract.h"
#include "shell/LayerManager.h"
#include "shell/UIControl.h"

using engine::Node;
using engine::Vec2;
using engine::Vec3;

PELLORIA_COMPONENT(NewBall);

namespace {
constexpr int kLayerUI = 5, kLayerBall = 8, kLayerBrick = 9, kLayerProperty = 10, kLayerFallingBall = 12;

// Layer numbers come from the layer table; the constants stand in while none can be made.
int Layer(const int LayerManager::*which, int fallback) {
    if (auto* lm = LayerManager::Instance()) return lm->*which;
    return fallback;
}
}  // namespace

NewBall* NewBall::Create(Node* parent) {
    std::string error;
    Node* n = engine::Instantiate(kTemplate, parent, &error);
    if (!n) return nullptr;
    auto* ball = n->GetComponent<NewBall>();
    if (!ball) {
        engine::LogError(std::string(kTemplate) + " has no NewBall component");
        // The component pointer is null here, so the caller gets null and no stray node stays in
        // the scene.
        Node::Destroy(n);
    }
    return ball;
}

float NewBall::BallSpeed() { return gUIControl ? gUIControl->mBallSpeed : kDefaultBallSpeed; }

Vec2 NewBall::GetNewVelocity(float angle) {
    // An angle of 90 degrees at the default speed of 12 gives about (0, 12).
    float r = angle * engine::kDeg2Rad, speed = BallSpeed();
    return {std::cos(r) * speed, std::sin(r) * speed};
}

float NewBall::DirectionOf(Vec2 v) { return std::atan2(v.y, v.x) * engine::kRad2Deg; }

Vec2 NewBall::MinimumVerticalSpeed(Vec2 v) {
    if (v.x == 0 && v.y == 0) return v;
    // x is kept, so (5, 0.3) becomes (5, 0.8) and the ball ends up slightly faster.
    if (v.y > 0 && v.y < kMinVerticalSpeed) return {v.x, kMinVerticalSpeed};
    // Level flight counts as downward: (12, 0) becomes (12, -0.8), so the ball drifts to the
    // bottom instead of flying level for good.
    if (v.y > -kMinVerticalSpeed && v.y <= 0) return {v.x, -kMinVerticalSpeed};
    return v;
}

void NewBall::SetupLayerCollisions(engine::PhysicsWorld& world) {
    const int ball = Layer(&LayerManager::LayerBall, kLayerBall);
    const int falling = Layer(&LayerManager::LayerFallingBall, kLayerFallingBall);
    world.SetLayerCollision(ball, ball, false);
    world.SetLayerCollision(ball, falling, false);
    world.SetLayerCollision(falling, falling, false);
    world.SetLayerCollision(falling, Layer(&LayerManager::LayerBrick, kLayerBrick), false);
    world.SetLayerCollision(falling, Layer(&LayerManager::LayerProperty, kLayerProperty), false);
}

Vec2 NewBall::Velocity() const { return mRigidbody ? mRigidbody->Velocity() : Vec2{}; }

void NewBall::SetVelocity(Vec2 v) {
    if (mRigidbody) mRigidbody->SetVelocity(v);
}

void NewBall::Init(Node* parent, Vec2 scale, Vec2 velocity, Callback<NewBall*> cb) {
    Node* n = node();
    // A pooled ball may still carry the slide or fall of its last shot.
    engine::KillTweensOf(n);
    // Parenting comes before the resets below, since local position, scale and rotation are
    // relative to the parent.
    if (parent) n->SetParent(parent, false);
    n->SetLocalScale(scale);
    n->SetLocalPosition({0, 0});
    n->SetLocalZ(0);
    n->SetLocalRotation(0);
    isDoubleLife = isFaker = isRecycled = isFallingDown = false;
    mRank = 1;
    mVelocity = velocity;
    mDeadCallback = std::move(cb);
    if (mFace && gUIControl && DataTheme::Instance()) {
        int id = DataTheme::Instance()->GetCurrentThemeId();
        const auto& skins = gUIControl->mSkins;
        // A theme id without a skin leaves the face with the sprite it has.
        if (id >= 0 && id < int(skins.size()) && skins[id]) mFace->sprite = skins[id];
    }
    if (mDoubleLife) mDoubleLife->SetActive(false);
    n->SetLayer(Layer(&LayerManager::LayerBall, kLayerBall));
    if (auto* eng = engine::Engine::Current()) eng->Physics().MarkStructureDirty();
}

void NewBall::InitForNormal(Node* parent, Vec3 scale, Vec2 velocity, Callback<NewBall*> cb) {
    Init(parent, {scale.x, scale.y}, velocity, std::move(cb));
}

void NewBall::InitForFaker(Node* parent, Vec3, Vec2 velocity, Callback<NewBall*> cb) {
    Init(parent, {kFakerScale, kFakerScale}, velocity, std::move(cb));
    // Both flags are set after Init, which clears them; set earlier they would be lost.
    isDoubleLife = true;
    isFaker = true;
}

void NewBall::Shoot() {
    node()->SetActive(true);
    SetVelocity(mVelocity);
    if (mRigidbody) mRigidbody->SetAngularVelocity(kSpin);
}

void NewBall::Freeze() {
    // Read before the body is stopped, so the next Shoot resumes the present flight and not the
    // launch. Freeze once per Shoot: a second call would store the zero velocity.
    mVelocity = Velocity();
    SetVelocity({0, 0});
    if (mRigidbody) mRigidbody->SetAngularVelocity(0);
}

void NewBall::ToParentHeight() {
    Node* n = node();
    Node* parent = n->Parent();
    if (!parent) return;
    n->SetWorldPosition({n->WorldPosition().x, parent->WorldPosition().y});
}

// With one life left, mRank drops to 0 and the ball ends here. After DoubleLife mRank is 2, so the
// first contact leaves 1 and a velocity of (3, -9) turns into (3, 9).
void NewBall::CheckDead() {
    if (mRank <= 0 || isRecycled) return;
    mRank -= 1;
    if (mRank == 0) {
        SetVelocity({0, 0});
        ToParentHeight();
        if (mRigidbody) mRigidbody->SetAngularVelocity(0);
        engine::TweenLocalRotate(node(), 0, 0.3f);
        if (mDeadCallback) {
            // The shooter may hand the ball straight back; the flag belongs to this run.
            auto cb = mDeadCallback;
            // Called through the copy, so the callback may clear or replace mDeadCallback, by
            // GiveUp or Init, while it runs.
            cb(this);
            isRecycled = true;
        }
        return;
    }
    // An extra life was used: the ball goes up again from the gun's height.
    Vec2 v = Velocity();
    // Only a falling ball is turned; one already going up keeps its velocity.
    if (v.y < 0) SetVelocity({v.x, -v.y});
    ToParentHeight();
    if (mDoubleLife) mDoubleLife->SetActive(false);
}

void NewBall::FallDown() {
    if (isRecycled || isFallingDown) return;
    isFallingDown = true;
    node()->SetLayer(Layer(&LayerManager::LayerFallingBall, kLayerFallingBall));
    // Any extra life is dropped, so the single CheckDead after the tween is enough to finish the
    // ball.
    mRank = 1;
    SetVelocity({0, 0});
    Node* parent = node()->Parent();
    // Without a parent the target is the ball's own height: the tween moves nothing but still ends
    // in CheckDead.
    float y = parent ? parent->WorldPosition().y : node()->WorldPosition().y;
    engine::TweenMoveY(node(), y, 0.3f)->OnComplete([this] { CheckDead(); });
}

void NewBall::GiveUp() {
    mVelocity = {0, 0};
    mDeadCallback.Clear();
}

// Each call adds a life without testing isDoubleLife, so the caller has to check the flag to keep
// to one per shot.
void NewBall::DoubleLife() {
    isDoubleLife = true;
    mRank += 1;
    if (mDoubleLife) mDoubleLife->SetActive(true);
}

void NewBall::CreateFaker() {
    // Marked and shrunk before the screen is called, so the screen already sees a ball that has
    // split. The mark stays even when there is no screen.
    isFaker = true;
    node()->SetLocalScale(kFakerScale);
    if (GameScreen* screen = UIControl::CurrentGameScreen()) return screen->CreateFakerBall(this);
    engine::LogWarning("NewBall: no shooter of the current mode to split the ball");
}

void NewBall::Shuffle() {
    // Only the direction is carried over; the speed is set afresh from BallSpeed(). A ball heading
    // at 90 degrees that draws -30 leaves at 60.
    float a = DirectionOf(Velocity());
    int d = engine::Random::Range(-60, 60);
    SetVelocity(GetNewVelocity(a + float(d)));
}

void NewBall::OnCollisionEnter2D(const engine::Collision2D& collision) {
    // The correction is limited to contacts with the UI layer; a bounce off a brick keeps the
    // angle physics gave it.
    if (!collision.node || collision.node->Layer() != Layer(&LayerManager::LayerUI, kLayerUI)) return;
    Vec2 v = Velocity();
    Vec2 w = MinimumVerticalSpeed(v);
    if (!(w == v)) SetVelocity(w);
}
