/*
 * Runs a turn of shooting, from the press to the last ball's return. Update turns the pointer into
 * an aim, and a release calls Shoot, which fills mBalls; LaunchNextBall moves balls one by one to
 * mShootedBalls, and GoNextFloor slides each returning ball to the first one back, kept in
 * mRecycleBalls. When nothing is waiting or flying, FinishTurn moves the marker and gun and calls
 * OnTurnOver. Those three lists also block aiming, so they must be empty before the next shot. The
 * engine's time scale is shared by the speed-up, the pause and the recall.
 */
#include "play/UIShooterBase.h"

#include <algorithm>
#include <cmath>

#include "data/DataTheme.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Tween.h"
#include "play/level/UILine.h"
#include "play/pieces/NewBall.h"
#include "play/pieces/Speaker.h"
#include "play/pieces/WidgetPool.h"
#include "shell/UIControl.h"

using engine::Ref;
using engine::Vec2;

namespace {
// Angle in [0, 360).
float Wrap360(float angle) {
    // fmod keeps the sign of its input: -400 gives -40, which the next line turns into 320.
    float a = std::fmod(angle, 360.0f);
    if (a < 0) a += 360.0f;
    return a;
}
}  // namespace

// ---------------------------------------------------------------- life cycle

void UIShooterBase::Awake() {
    if (auto* eng = engine::Engine::Current()) NewBall::SetupLayerCollisions(eng->Physics());
    if (mBall) mBall->SetActive(false);
    if (mBallsNumText) mBallsNumText->node()->SetActive(false);
}

void UIShooterBase::SetCountText(const std::string& text) {
    if (mBallsNumText) mBallsNumText->SetText(text);
}

void UIShooterBase::StartNewGame() {
    if (mBallFace && gUIControl && DataTheme::Instance()) {
        int id = DataTheme::Instance()->GetCurrentThemeId();
        const auto& skins = gUIControl->mSkins;
        // A theme without a matching skin leaves the sprite that is already there.
        if (id >= 0 && id < int(skins.size()) && skins[id]) mBallFace->sprite = skins[id];
    }
    if (mLine) mLine->Close();
    SetCountText("x" + std::to_string(ShownBallCount()));
    isClickToPoint = mPause = mReady = false;
    CloseSpeedUp();
    if (mBall) {
        mBall->SetLocalPosition({0, 0});
        mBall->SetLocalZ(0);
        mBall->SetActive(true);
    }
    if (mGun) {
        mGun->SetLocalPosition({0, 0});
        mGun->SetLocalZ(0);
    }
    if (mBallsNumText) mBallsNumText->node()->SetActive(true);
}

// ---------------------------------------------------------------- aiming

bool UIShooterBase::AimBlocked() const {
    // Prepared balls count too: a second press before the first launch must not fire a second shot.
    if (!mShootedBalls.empty() || !mRecycleBalls.empty() || !mBalls.empty() || mPause) return true;
    return ScreenBlocksAim();
}

void UIShooterBase::ResetPress() {
    if (mLine) mLine->Close();
    // {0, 0} also stands for "start not taken yet": UpdatePointMode then reads the gun's position
    // again for the next drag.
    beginDragPosition = endDragPosition = {0, 0};
    mReady = false;
    isClickToPoint = false;
}

UIShooterBase::PointerState UIShooterBase::ReadPointer() {
    const engine::Input& in = engine::E().GetInput();
    const auto& touches = in.Touches();
    PointerState p;
    p.pressed = in.GetMouseButtonDown(0) || (!touches.empty() && touches[0].phase == engine::TouchPhase::Began);
    p.held = in.GetMouseButton(0) || !touches.empty();
    p.released = in.GetMouseButtonUp(0) || (!touches.empty() && touches[0].phase == engine::TouchPhase::Ended);
    // A touch takes precedence over the mouse position, and only the first finger is read.
    p.position = touches.empty() ? in.MousePosition() : touches[0].position;
    return p;
}

void UIShooterBase::Update() { UpdatePointMode(ReadPointer()); }

void UIShooterBase::UpdatePointMode(const PointerState& in) {
    if (AimBlocked()) {
        // A release while aiming is blocked still ends the press, so that an old drag does not
        // resume once aiming is allowed again.
        if (in.released) {
            ClearLine();
            ResetPress();
        }
        return;
    }
    if (in.pressed) isClickToPoint = true;
    if (in.held) {
        // A press that began while aiming was blocked did not set this flag, so holding on does
        // not start to aim; a new press is needed.
        if (!isClickToPoint) return;
        endDragPosition = in.position;
        // A missing marker leaves its side of the zone practically unlimited.
        const float bottom = bottomMovePosition ? bottomMovePosition->WorldPosition().y : -1e9f;
        const float top = topMovePosition ? topMovePosition->WorldPosition().y : 1e9f;
        if (endDragPosition.y <= bottom || endDragPosition.y >= top) {
            if (mLine && mLine->GetActiveSelf()) mLine->Close();
            return;
        }
        if (beginDragPosition == Vec2{0, 0} && mGun) beginDragPosition = mGun->WorldPosition();
        mReady = true;
        Vec2 d = endDragPosition - beginDragPosition;
        ReadyToShoot(std::atan2(d.y, d.x) * engine::kRad2Deg);
    }
    if (!in.released) return;
    // The visible line is what permits firing: a drag that left the zone or pointed down has
    // closed it, so letting go then cancels the shot.
    if (mReady && mLine && mLine->GetActiveSelf()) {
        Vec2 d = endDragPosition - beginDragPosition;
        Shoot(std::atan2(d.y, d.x) * engine::kRad2Deg);
    }
    ResetPress();
}

// With low = 10, an angle of 350 gives 10, 200 gives 170, 90 stays 90, and 270 returns false with
// aimed untouched.
bool UIShooterBase::ClampAimWithin(float angle, float low, float& aimed) {
    const float high = 180 - low;
    float a = Wrap360(angle);
    if (a < low || a >= 300) {
        aimed = low;
    } else if (a > high && a <= 240) {
        aimed = high;
    } else if (a >= low && a <= high) {
        aimed = a;
    } else {
        return false;  // pointing down: no aim
    }
    return true;
}

// Same limits as the aim clamp, but angles strictly between 240 and 300 come back unchanged
// instead of being refused. UpdatePointMode fires only while the line shows, which keeps such
// angles out of a normal shot.
float UIShooterBase::ClampLaunchWithin(float angle, float low) {
    const float high = 180 - low;
    float a = Wrap360(angle);
    if (a < low || a >= 300) return low;
    if (a > high && a <= 240) return high;
    return a;
}

void UIShooterBase::ReadyToShoot(float angle) {
    float aimed = 0;
    if (!ClampAimWithin(angle, AimLow(), aimed)) {
        if (mLine) mLine->Close();
        return;
    }
    if (mLine) mLine->Aim(aimed);
}

Vec2 UIShooterBase::GetBallVelocity(float angle) const {
    return NewBall::GetNewVelocity(ClampLaunchWithin(angle, AimLow()));
}

Vec2 UIShooterBase::GetNewBallVelocity(float angle) const { return NewBall::GetNewVelocity(angle); }

void UIShooterBase::ClearLine() {
    if (mLineRenderer) mLineRenderer->Clear();
}

void UIShooterBase::DrawLine(const std::vector<engine::Vec3>& points) {
    if (mLineRenderer) mLineRenderer->SetPositions(points);
}

// ---------------------------------------------------------------- the shot

void UIShooterBase::Shoot(float angle) {
    if (auto* speaker = Speaker::Instance()) speaker->PlayShoot();
    const int n = ShotBallCount();
    auto* pool = WidgetPool::Instance();
    const Vec2 velocity = GetBallVelocity(angle);
    // The callbacks hold a Ref and test it, because a ball may report after the shooter is gone.
    Ref<UIShooterBase> self = this;
    for (int i = 0; i < n && pool; ++i) {
        NewBall* ball = pool->PopBall();
        // A pool that has no more balls makes the shot smaller instead of failing.
        if (!ball) break;
        ball->InitForNormal(mGun.get(), {1, 1, 1}, velocity, [self](NewBall* b) {
            if (self) self->GoNextFloor(b);
        });
        PrepareBall(*ball);
        mBalls.push_back(ball);
        ball->node()->SetActive(false);
    }
    // A launch loop left over from before would draw from the same mBalls and upset the timing of
    // this shot.
    StopTask(mShootBallsCoroutine);
    StopTask(mSpeedUpCoroutine);
    mShootBallsCoroutine = StartTask(DoShootBalls());
    mSpeedUpCoroutine = StartTask(CountDownTimeToShowSpeedUp(SpeedUpSeconds()));
    OnShot();
}

bool UIShooterBase::LaunchNextBall() {
    // Entries whose ball no longer exists are dropped and the next one is tried, so false means
    // that nothing is left to launch.
    while (!mBalls.empty()) {
        Ref<NewBall> ball = mBalls.front();
        mBalls.erase(mBalls.begin());
        if (!ball) continue;
        ball->Shoot();
        mShootedBalls.push_back(ball);
        // Shows how many balls still wait; the last launch blanks the text.
        SetCountText(mBalls.empty() ? std::string() : "x" + std::to_string(mBalls.size()));
        return true;
    }
    return false;
}

// With time = 3 the counter goes 2, 1, 0 and the speed-up shows after the third second. The
// countdown holds while paused and ends early if no ball is in flight after a step.
engine::Task UIShooterBase::CountDownTimeToShowSpeedUp(int time) {
    mSpeedUpLeft = time;
    for (int i = 0; i < time; ++i) {
        co_await engine::WaitSeconds(1.0);
        --mSpeedUpLeft;
        while (mPause) co_await engine::NextFrame();
        if (mShootedBalls.empty()) co_return;
        if (mSpeedUpLeft == 0) ShowSpeedUp();
    }
}

// ---------------------------------------------------------------- speed-up

void UIShooterBase::ShowSpeedUp() {
    // If the player has already sped up, the animation is not started again.
    if (isClickSpeedUp) return;
    if (mSpeedUp) mSpeedUp->Restart();
    engine::E().SetTimeScale(kSpeedUpScale);
    isClickSpeedUp = true;
}

void UIShooterBase::SpeedUp() {
    engine::E().SetTimeScale(kSpeedUpScale);
    isClickSpeedUp = true;
}

void UIShooterBase::CloseSpeedUp() {
    engine::E().SetTimeScale(1);
    StopTask(mSpeedUpCoroutine);
    isClickSpeedUp = false;
    if (mSpeedUp) mSpeedUp->PlayBackward();
}

// PauseGame sets the scale to 1 but leaves isClickSpeedUp alone, so the flag tells which speed to
// return to.
void UIShooterBase::SpeedUpContinue() { engine::E().SetTimeScale(isClickSpeedUp ? kSpeedUpScale : 1); }

// ---------------------------------------------------------------- gathering

bool UIShooterBase::IsShooted(const NewBall* ball) const {
    return std::any_of(mShootedBalls.begin(), mShootedBalls.end(), [ball](const Ref<NewBall>& b) { return b == ball; });
}

void UIShooterBase::RemoveShooted(const NewBall* ball) {
    // Dead references go too; otherwise BallsOut would not reach 0 and the turn would not end.
    std::erase_if(mShootedBalls, [ball](const Ref<NewBall>& b) { return b == ball || !b; });
}

void UIShooterBase::ReturnToPool(NewBall* ball) {
    if (!ball) return;
    if (auto* pool = WidgetPool::Instance()) pool->RecycleBall(ball);
}

void UIShooterBase::GoNextFloor(NewBall* ball) {
    // Only balls listed in mShootedBalls are accepted, so a late report from a ball already
    // gathered does nothing.
    if (!ball || !IsShooted(ball)) return;
    // The first ball back becomes the gathering point. It slides to its own x, which moves nothing
    // but still runs the same completion step as the others.
    if (mRecycleBalls.empty()) mRecycleBalls.push_back(ball);
    Ref<NewBall> target = mRecycleBalls.front();
    Ref<NewBall> self = ball;
    Ref<UIShooterBase> shooter = this;
    float x = target ? target->node()->WorldPosition().x : ball->node()->WorldPosition().x;
    engine::TweenMoveX(ball->node(), x, kSlideSeconds)->OnComplete([shooter, self, target] {
        if (!shooter || !self) return;
        shooter->RemoveShooted(self.get());
        // The target is kept out of the pool because the remaining balls and the marker still need
        // its position; FinishTurn returns it.
        if (!(self == target.get())) shooter->ReturnToPool(self.get());
        // Balls not yet launched count as well, so early returns cannot end the turn during a long
        // shot.
        if (shooter->BallsOut() > 0) return;
        shooter->FinishTurn(target);
    });
}

void UIShooterBase::FinishTurn(Ref<NewBall> target) {
    CloseSpeedUp();
    Ref<UIShooterBase> self = this;
    auto landed = [self, target] {
        if (!self) return;
        self->ReturnToPool(target.get());
        self->mRecycleBalls.clear();
        self->SetCountText("x" + std::to_string(self->ShownBallCount()));
        // The gun follows the marker, so the next shot starts where the first ball came back.
        if (self->mGun && self->mBall) self->mGun->SetLocalPosition(self->mBall->LocalPosition());
        self->OnTurnOver();
    };
    // With no marker or no target there is nothing to slide to, so the turn ends at once. FallDown
    // relies on this when it passes an empty target.
    if (!mBall || !target) return landed();
    engine::TweenMoveX(mBall.get(), target->node()->WorldPosition().x, kSlideSeconds)->OnComplete(landed);
}

// ---------------------------------------------------------------- pause, split, recall, give up

void UIShooterBase::PauseGame() {
    mPause = true;
    engine::E().SetTimeScale(1);
    for (auto& ball : mShootedBalls)
        if (ball) ball->Freeze();
}

void UIShooterBase::ContinueGame() {
    mPause = false;
    SpeedUpContinue();
    for (auto& ball : mShootedBalls)
        // A ball that has already finished waits for the slide, still.
        if (ball && !ball->isRecycled) ball->Shoot();
    StopTask(mShootBallsCoroutine);
    // Launched balls have already left mBalls, so the restarted loop goes on with those still
    // waiting.
    mShootBallsCoroutine = StartTask(DoShootBalls());
}

void UIShooterBase::CreateFakerBall(NewBall* ball) {
    if (!ball) return;
    // The two balls leave 60 degrees to either side of the old direction: from 90, the original
    // goes to 150 and the decoy to 30. The original turns even if the pool has no decoy to give.
    float a = NewBall::DirectionOf(ball->Velocity());
    ball->SetVelocity(GetNewBallVelocity(a + 60));
    auto* pool = WidgetPool::Instance();
    NewBall* faker = pool ? pool->PopBall() : nullptr;
    if (!faker) return;
    Ref<UIShooterBase> self = this;
    faker->InitForFaker(mGun.get(), {1, 1, 1}, GetNewBallVelocity(a - 60), [self](NewBall* b) {
        if (self) self->GoNextFloor(b);
    });
    // Placed after InitForFaker, which is given the gun, so that the decoy starts at the original
    // ball and not at the shooter.
    faker->node()->SetWorldPosition(ball->node()->WorldPosition());
    faker->Shoot();
    // Without this entry GoNextFloor would ignore the decoy's return and the turn could end while
    // it still flies.
    mShootedBalls.push_back(faker);
}

void UIShooterBase::StopTasks() {
    StopTask(mShootBallsCoroutine);
    StopTask(mSpeedUpCoroutine);
}

void UIShooterBase::FallDown() {
    engine::E().SetTimeScale(1);
    StopTasks();
    // Must be read before mBalls is cleared, as it decides below whether the turn has to be ended
    // here.
    const bool shotWaiting = !mBalls.empty();
    for (auto& ball : mBalls) ReturnToPool(ball.get());
    mBalls.clear();
    SetCountText("");
    // Loops over a copy, so a change to mShootedBalls during the recall cannot break the
    // iteration.
    for (auto& ball : std::vector<Ref<NewBall>>(mShootedBalls))
        if (ball) ball->FallDown();
    // Recalled before the first launch: no ball will come back to end the turn, so end it here.
    if (shotWaiting && mShootedBalls.empty() && mRecycleBalls.empty()) FinishTurn({});
}

void UIShooterBase::DestroyAllBalls() {
    StopTasks();
    // The screens after a game run at normal speed.
    CloseSpeedUp();
    // Slides still running would end a turn that no longer exists.
    if (mBall) engine::KillTweensOf(mBall.get());
    for (auto* list : {&mBalls, &mShootedBalls, &mRecycleBalls}) {
        for (auto& ball : *list) {
            if (!ball) continue;
            // A slide left running would later move the ball after it has gone back to the pool.
            engine::KillTweensOf(ball->node());
            ball->GiveUp();
            ReturnToPool(ball.get());
        }
        list->clear();
    }
    if (mBall) mBall->SetActive(false);
    if (mBallsNumText) mBallsNumText->node()->SetActive(false);
}
