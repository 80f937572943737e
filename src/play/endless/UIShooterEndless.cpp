/*
 * Turns pointer input into aim and shots for the endless game, and ties each turn to the endless
 * screen. Every frame the pointer goes to either drag or point mode; drag mode works in screen
 * pixels and ends in Shoot, and DoShootBalls then launches the balls one by one. Ball count, pause
 * and game-over state are read from the screen rather than kept here. When the turn is over, the
 * board advances a floor before the extra-balls bar returns.
 */
#include "play/endless/UIShooterEndless.h"

#include <cmath>

#include "data/DataSetting.h"
#include "engine/CanvasScaler.h"
#include "engine/Platform.h"
#include "play/endless/UIBoardEndless.h"
#include "play/endless/UIGameEndless.h"
#include "shell/UIControl.h"

using engine::Vec2;

PELLORIA_COMPONENT(UIShooterEndless);

namespace {
// Degrees counterclockwise from the positive x axis, -180 to 180: (80, 80) gives 45, straight up
// gives 90.
float AngleOf(Vec2 d) { return std::atan2(d.y, d.x) * engine::kRad2Deg; }
}  // namespace

UIGameEndless* UIShooterEndless::Screen() const { return gUIControl ? gUIControl->uiGameEndless.get() : nullptr; }

// ShotBallCount returns this too, so the label and the shot agree on the number; without a screen
// it is 0.
int UIShooterEndless::ShownBallCount() const {
    UIGameEndless* screen = Screen();
    return screen ? screen->mCurrentBallsNum : 0;
}

void UIShooterEndless::UpdateState() { SetCountText("x" + std::to_string(ShownBallCount())); }

bool UIShooterEndless::ScreenBlocksAim() const {
    UIGameEndless* screen = Screen();
    // A missing screen counts as blocked, so no aim starts without a game behind it.
    if (!screen) return true;
    return screen->GetPauseState() || screen->GetBoardMoving() || screen->mGameOver;
}

void UIShooterEndless::ReadyToShoot(float angle) {
    if (UIGameEndless* screen = Screen()) screen->CloseDragGuide();
    UIShooterBase::ReadyToShoot(angle);
}

void UIShooterEndless::OnShot() {
    if (UIGameEndless* screen = Screen()) screen->SetAddBallsBarVisible(false);
}

void UIShooterEndless::OnTurnOver() {
    UIGameEndless* screen = Screen();
    if (screen && screen->mBoard) screen->mBoard->NextFloor();
    if (screen) screen->SetAddBallsBarVisible(true);
}

engine::Task UIShooterEndless::DoShootBalls() {
    co_await engine::EndOfFrame();
    // The count is fixed here, so balls added to the list during the launch do not lengthen this
    // loop. The wait comes before the first ball too: three balls leave at about 0.1, 0.2 and 0.3
    // s.
    const size_t k = mBalls.size();
    for (size_t launched = 0; launched < k; ++launched) {
        // Game time: twice as fast while the shot is sped up.
        co_await engine::WaitSeconds(kLaunchSeconds);
        if (mPause) co_return;
        if (!LaunchNextBall()) co_return;
    }
}

// ---------------------------------------------------------------- input

float UIShooterEndless::PixelsPerUnit() {
    if (gUIControl && gUIControl->canvasScaler) return gUIControl->canvasScaler->ScaleFactor();
    return 1;
}

// Canvas positions start at the screen centre, pixels at the corner. With 2 pixels per unit on a
// 1080 x 1920 screen, canvas (100, 0) becomes (740, 960); ToCanvas undoes it.
Vec2 UIShooterEndless::ToPixels(Vec2 canvas) { return canvas * PixelsPerUnit() + engine::Platform::ScreenSize() * 0.5f; }

Vec2 UIShooterEndless::ToCanvas(Vec2 pixels) {
    return (pixels - engine::Platform::ScreenSize() * 0.5f) * (1.0f / PixelsPerUnit());
}

void UIShooterEndless::Update() {
    const PointerState in = ReadPointer();
    auto* setting = DataSetting::Instance();
    if (setting && setting->GetGameDragMode())
        UpdateDragMode(in);
    else
        UpdatePointMode(in);
}

void UIShooterEndless::UpdateDragMode(const PointerState& in) {
    if (AimBlocked()) {
        if (in.released) {
            ClearLine();
            ResetPress();
        }
        return;
    }
    const Vec2 pixels = ToPixels(in.position);
    // A start of (0, 0) stands for no drag in progress, so a held pointer without a recorded press
    // is ignored below.
    if (in.pressed && beginDragPosition == Vec2{0, 0}) beginDragPosition = pixels;
    if (in.held) {
        if (beginDragPosition == Vec2{0, 0}) return;
        endDragPosition = pixels;
        const Vec2 d = endDragPosition - beginDragPosition;
        // Either axis is enough: (60, 79) does nothing, (0, 80) arms the shot. Nothing in this
        // branch disarms it if the finger moves back.
        if (std::fabs(d.x) >= kDragPixels || std::fabs(d.y) >= kDragPixels) mReady = true;
        if (mReady) {
            const Vec2 from = ToCanvas(beginDragPosition), to = ToCanvas(endDragPosition);
            DrawLine({{from.x, from.y, 0}, {to.x, to.y, 0}});
            ReadyToShoot(AngleOf(d));
        }
    }
    if (!in.released) return;
    ClearLine();
    if (mReady && mLine && mLine->GetActiveSelf()) Shoot(AngleOf(endDragPosition - beginDragPosition));
    ResetPress();
}
