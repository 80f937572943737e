#include "play/pieces/NewAddBall.h"

#include "play/PlayContract.h"
#include "play/pieces/Speaker.h"
#include "shell/UIControl.h"

PELLORIA_COMPONENT(NewAddBall);

NewAddBall* NewAddBall::Create() { return CreateItem<NewAddBall>(kTemplate); }

void NewAddBall::AddBallHit() {
    if (mRank <= 0) return;
    mRank -= 1;
    if (auto* speaker = Speaker::Instance()) speaker->PlayHitBall();
    // Counts from the next shot on: the shooter reads the number when the player fires.
    if (GameScreen* screen = UIControl::CurrentGameScreen()) screen->AddBallForNextShot();
    AddBallDead();
}

void NewAddBall::AddBallDead() {
    if (mRemoved) return;
    if (gUIControl) gUIControl->ShowAddBallBreakEffect(WorldPosition3());
    LeaveBoard();
}
