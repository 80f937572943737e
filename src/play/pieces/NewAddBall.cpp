#include "play/pieces/NewAddBall.h"

#include "play/level/UIGameLevel.h"
#include "play/pieces/Speaker.h"
#include "shell/UIControl.h"

PELLORIA_COMPONENT(NewAddBall);

NewAddBall* NewAddBall::Create() { return CreateItem<NewAddBall>(kTemplate); }

void NewAddBall::AddBallHit() {
    if (mRank <= 0) return;
    mRank -= 1;
    if (auto* speaker = Speaker::Instance()) speaker->PlayHitBall();
    // Counts from the next shot on: the shooter reads the number when the player fires.
    if (UIGameLevel* screen = LevelScreen()) screen->mCurrentBallsNum += 1;
    AddBallDead();
}

void NewAddBall::AddBallDead() {
    if (mRemoved) return;
    if (gUIControl) gUIControl->ShowAddBallBreakEffect(WorldPosition3());
    LeaveBoard();
}
