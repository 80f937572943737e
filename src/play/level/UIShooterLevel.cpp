#include "play/level/UIShooterLevel.h"

#include <algorithm>
#include <cmath>

#include "data/DataTheme.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "play/level/UIBoardLevel.h"
#include "play/level/UIGameLevel.h"
#include "play/level/UILine.h"
#include "play/pieces/NewBall.h"
#include "play/pieces/Speaker.h"
#include "play/pieces/WidgetPool.h"
#include "shell/UIControl.h"

using engine::Node;
using engine::Ref;
using engine::Vec2;

PELLORIA_COMPONENT(UIShooterLevel);

void UIShooterLevel::Describe(engine::ComponentType<UIShooterLevel>& t) {
    t.Field("mGun", &UIShooterLevel::mGun);
    t.Field("mBall", &UIShooterLevel::mBall);
    t.Field("mBallFace", &UIShooterLevel::mBallFace);
    t.Field("mBallsNumText", &UIShooterLevel::mBallsNumText);
    t.Field("mLine", &UIShooterLevel::mLine);
    t.Field("mLineRenderer", &UIShooterLevel::mLineRenderer);
    t.Field("mDoubleLife", &UIShooterLevel::mDoubleLife);
    t.Field("mSpeedUp", &UIShooterLevel::mSpeedUp);
    t.Field("topMovePosition", &UIShooterLevel::topMovePosition);
    t.Field("bottomMovePosition", &UIShooterLevel::bottomMovePosition);
    t.Handler("SpeedUp", &UIShooterLevel::SpeedUp);
}

namespace {
// Angle in [0, 360).
float Wrap360(float angle) {
    float a = std::fmod(angle, 360.0f);
    if (a < 0) a += 360.0f;
    return a;
}
}  // namespace

// ---------------------------------------------------------------- life cycle

void UIShooterLevel::Awake() {
    if (auto* eng = engine::Engine::Current()) NewBall::SetupLayerCollisions(eng->Physics());
    if (mBall) mBall->SetActive(false);
    if (mBallsNumText) mBallsNumText->node()->SetActive(false);
    if (mDoubleLife) mDoubleLife->SetActive(false);
}

UIGameLevel* UIShooterLevel::Screen() const { return gUIControl ? gUIControl->uiGameLevel.get() : nullptr; }

void UIShooterLevel::SetCountText(const std::string& text) {
    if (mBallsNumText) mBallsNumText->SetText(text);
}

void UIShooterLevel::StartNewGame() {
    if (mBallFace && gUIControl && DataTheme::Instance()) {
        int id = DataTheme::Instance()->GetCurrentThemeId();
        const auto& skins = gUIControl->mSkins;
        if (id >= 0 && id < int(skins.size()) && skins[id]) mBallFace->sprite = skins[id];
    }
    if (mLine) mLine->Close();
    UIGameLevel* screen = Screen();
    SetCountText("x" + std::to_string(screen ? screen->mCurrentBallsNum : 0));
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

void UIShooterLevel::UpdateState(int addball) {
    UIGameLevel* screen = Screen();
    SetCountText("x" + std::to_string((screen ? screen->mCurrentBallsNum : 0) + addball));
}

// ---------------------------------------------------------------- aiming

bool UIShooterLevel::AimBlocked() const {
    // Prepared balls count too: a second press before the first launch must not fire a second shot.
    if (!mShootedBalls.empty() || !mRecycleBalls.empty() || !mBalls.empty() || mPause) return true;
    UIGameLevel* screen = Screen();
    if (!screen) return true;
    return screen->GetPauseState() || screen->GetBoardMoving() || screen->GetBoardFinishGame() ||
           screen->mGameOver;
}

void UIShooterLevel::ResetPress() {
    if (mLine) mLine->Close();
    beginDragPosition = endDragPosition = {0, 0};
    mReady = false;
    isClickToPoint = false;
}

void UIShooterLevel::Update() {
    const engine::Input& in = engine::E().GetInput();
    const auto& touches = in.Touches();
    const bool pressed = in.GetMouseButtonDown(0) || (!touches.empty() && touches[0].phase == engine::TouchPhase::Began);
    const bool held = in.GetMouseButton(0) || !touches.empty();
    const bool released = in.GetMouseButtonUp(0) || (!touches.empty() && touches[0].phase == engine::TouchPhase::Ended);
    const Vec2 pointer = touches.empty() ? in.MousePosition() : touches[0].position;

    if (AimBlocked()) {
        if (released) {
            ClearLine();
            ResetPress();
        }
        return;
    }
    if (pressed) isClickToPoint = true;
    if (held) {
        if (!isClickToPoint) return;
        endDragPosition = pointer;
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
    if (!released) return;
    if (mReady && mLine && mLine->GetActiveSelf()) {
        Vec2 d = endDragPosition - beginDragPosition;
        Shoot(std::atan2(d.y, d.x) * engine::kRad2Deg);
    }
    ResetPress();
}

bool UIShooterLevel::ClampAim(float angle, float& aimed) {
    float a = Wrap360(angle);
    if (a < 6 || a >= 300) {
        aimed = 6;
    } else if (a > 174 && a <= 240) {
        aimed = 174;
    } else if (a >= 6 && a <= 174) {
        aimed = a;
    } else {
        return false;  // pointing down: no aim
    }
    return true;
}

float UIShooterLevel::ClampLaunch(float angle) {
    float a = Wrap360(angle);
    if (a < 6 || a >= 300) return 6;
    if (a > 174 && a <= 240) return 174;
    return a;
}

void UIShooterLevel::ReadyToShoot(float angle) {
    float aimed = 0;
    if (!ClampAim(angle, aimed)) {
        if (mLine) mLine->Close();
        return;
    }
    if (mLine) mLine->Aim(aimed);
}

Vec2 UIShooterLevel::GetBallVelocity(float angle) const { return NewBall::GetNewVelocity(ClampLaunch(angle)); }

Vec2 UIShooterLevel::GetNewBallVelocity(float angle) const { return NewBall::GetNewVelocity(angle); }

void UIShooterLevel::ClearLine() {
    if (mLineRenderer) mLineRenderer->Clear();
}

void UIShooterLevel::DrawLine(const std::vector<engine::Vec3>& points) {
    if (mLineRenderer) mLineRenderer->SetPositions(points);
}

// ---------------------------------------------------------------- the shot

void UIShooterLevel::Shoot(float angle) {
    if (auto* speaker = Speaker::Instance()) speaker->PlayShoot();
    if (mDoubleLife && mDoubleLife->ActiveSelf()) mDoubleLife->SetActive(false);
    UIGameLevel* screen = Screen();
    if (screen) screen->CloseDragGuide();
    int n = screen ? screen->mCurrentBallsNum : 0;
    if (screen && screen->isAddedBalls) n += kAddedBalls;
    const bool doubleLife = screen && screen->isDoubleLife;
    auto* pool = WidgetPool::Instance();
    const Vec2 velocity = GetBallVelocity(angle);
    Ref<UIShooterLevel> self = this;
    for (int i = 0; i < n && pool; ++i) {
        NewBall* ball = pool->PopBall();
        if (!ball) break;
        ball->InitForNormal(mGun.get(), {1, 1, 1}, velocity, [self](NewBall* b) {
            if (self) self->GoNextFloor(b);
        });
        if (doubleLife) ball->DoubleLife();
        mBalls.push_back(ball);
        ball->node()->SetActive(false);
    }
    StopTask(mShootBallsCoroutine);
    StopTask(mSpeedUpCoroutine);
    mShootBallsCoroutine = StartTask(DoShootBalls());
    mSpeedUpCoroutine = StartTask(CountDownTimeToShowSpeedUp(kSpeedUpSeconds));
    if (screen) screen->SetToolsBarVisible(false);
}

engine::Task UIShooterLevel::DoShootBalls() {
    co_await engine::NextPhysicsStep();
    const size_t k = mBalls.size();
    if (k == 0) co_return;
    for (size_t launched = 0; launched < k; ++launched) {
        for (int s = 0; s < kLaunchSteps; ++s) co_await engine::NextPhysicsStep();
        if (mPause) co_return;
        if (mBalls.empty()) co_return;
        Ref<NewBall> ball = mBalls.front();
        mBalls.erase(mBalls.begin());
        if (!ball) continue;
        ball->Shoot();
        mShootedBalls.push_back(ball);
        SetCountText(mBalls.empty() ? std::string() : "x" + std::to_string(mBalls.size()));
    }
}

engine::Task UIShooterLevel::CountDownTimeToShowSpeedUp(int time) {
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

void UIShooterLevel::ShowSpeedUp() {
    if (isClickSpeedUp) return;
    if (mSpeedUp) mSpeedUp->Restart();
    engine::E().SetTimeScale(kSpeedUpScale);
    isClickSpeedUp = true;
}

void UIShooterLevel::SpeedUp() {
    engine::E().SetTimeScale(kSpeedUpScale);
    isClickSpeedUp = true;
}

void UIShooterLevel::CloseSpeedUp() {
    engine::E().SetTimeScale(1);
    StopTask(mSpeedUpCoroutine);
    isClickSpeedUp = false;
    if (mSpeedUp) mSpeedUp->PlayBackward();
}

void UIShooterLevel::SpeedUpContinue() { engine::E().SetTimeScale(isClickSpeedUp ? kSpeedUpScale : 1); }

// ---------------------------------------------------------------- gathering

bool UIShooterLevel::IsShooted(const NewBall* ball) const {
    return std::any_of(mShootedBalls.begin(), mShootedBalls.end(), [ball](const Ref<NewBall>& b) { return b == ball; });
}

void UIShooterLevel::RemoveShooted(const NewBall* ball) {
    std::erase_if(mShootedBalls, [ball](const Ref<NewBall>& b) { return b == ball || !b; });
}

void UIShooterLevel::ReturnToPool(NewBall* ball) {
    if (!ball) return;
    if (auto* pool = WidgetPool::Instance()) pool->RecycleBall(ball);
}

void UIShooterLevel::GoNextFloor(NewBall* ball) {
    if (!ball || !IsShooted(ball)) return;
    if (mRecycleBalls.empty()) mRecycleBalls.push_back(ball);
    Ref<NewBall> target = mRecycleBalls.front();
    Ref<NewBall> self = ball;
    Ref<UIShooterLevel> shooter = this;
    float x = target ? target->node()->WorldPosition().x : ball->node()->WorldPosition().x;
    engine::TweenMoveX(ball->node(), x, kSlideSeconds)->OnComplete([shooter, self, target] {
        if (!shooter || !self) return;
        shooter->RemoveShooted(self.get());
        if (!(self == target.get())) shooter->ReturnToPool(self.get());
        if (shooter->BallsOut() > 0) return;
        shooter->FinishTurn(target);
    });
}

void UIShooterLevel::FinishTurn(Ref<NewBall> target) {
    CloseSpeedUp();
    Ref<UIShooterLevel> self = this;
    auto landed = [self, target] {
        if (!self) return;
        self->ReturnToPool(target.get());
        self->mRecycleBalls.clear();
        UIGameLevel* screen = self->Screen();
        self->SetCountText("x" + std::to_string(screen ? screen->mCurrentBallsNum : 0));
        if (self->mGun && self->mBall) self->mGun->SetLocalPosition(self->mBall->LocalPosition());
        if (screen && screen->mBoard) screen->mBoard->NextFloor();
        if (screen) screen->SetToolsBarVisible(true);
    };
    if (!mBall || !target) return landed();
    engine::TweenMoveX(mBall.get(), target->node()->WorldPosition().x, kSlideSeconds)->OnComplete(landed);
}

// ---------------------------------------------------------------- pause, split, recall, give up

void UIShooterLevel::PauseGame() {
    mPause = true;
    engine::E().SetTimeScale(1);
    for (auto& ball : mShootedBalls)
        if (ball) ball->Freeze();
}

void UIShooterLevel::ContinueGame() {
    mPause = false;
    SpeedUpContinue();
    for (auto& ball : mShootedBalls)
        // A ball that has already finished waits for the slide, still.
        if (ball && !ball->isRecycled) ball->Shoot();
    StopTask(mShootBallsCoroutine);
    mShootBallsCoroutine = StartTask(DoShootBalls());
}

void UIShooterLevel::CreateFakerBall(NewBall* ball) {
    if (!ball) return;
    float a = NewBall::DirectionOf(ball->Velocity());
    ball->SetVelocity(GetNewBallVelocity(a + 60));
    auto* pool = WidgetPool::Instance();
    NewBall* faker = pool ? pool->PopBall() : nullptr;
    if (!faker) return;
    Ref<UIShooterLevel> self = this;
    faker->InitForFaker(mGun.get(), {1, 1, 1}, GetNewBallVelocity(a - 60), [self](NewBall* b) {
        if (self) self->GoNextFloor(b);
    });
    faker->node()->SetWorldPosition(ball->node()->WorldPosition());
    faker->Shoot();
    mShootedBalls.push_back(faker);
}

void UIShooterLevel::StopTasks() {
    StopTask(mShootBallsCoroutine);
    StopTask(mSpeedUpCoroutine);
}

void UIShooterLevel::FallDown() {
    engine::E().SetTimeScale(1);
    StopTasks();
    const bool shotWaiting = !mBalls.empty();
    for (auto& ball : mBalls) ReturnToPool(ball.get());
    mBalls.clear();
    SetCountText("");
    for (auto& ball : std::vector<Ref<NewBall>>(mShootedBalls))
        if (ball) ball->FallDown();
    // Recalled before the first launch: no ball will come back to end the turn, so end it here.
    if (shotWaiting && mShootedBalls.empty() && mRecycleBalls.empty()) FinishTurn({});
}

void UIShooterLevel::DestroyAllBalls() {
    StopTasks();
    // The screens after a game run at normal speed.
    CloseSpeedUp();
    // Slides still running would end a turn that no longer exists.
    if (mBall) engine::KillTweensOf(mBall.get());
    for (auto* list : {&mBalls, &mShootedBalls, &mRecycleBalls}) {
        for (auto& ball : *list) {
            if (!ball) continue;
            engine::KillTweensOf(ball->node());
            ball->GiveUp();
            ReturnToPool(ball.get());
        }
        list->clear();
    }
    if (mBall) mBall->SetActive(false);
    if (mBallsNumText) mBallsNumText->node()->SetActive(false);
}
