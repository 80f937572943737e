/*
 * Fires a beam across the item's row on each ball touch and hits the bricks the board lists for
 * mRow. Init leads to OnPlaced, which shifts the beam; a touch arms the removal that UpdateState
 * runs after the shot.
 */
#include "play/pieces/NewRowlaser.h"

#include "play/PlayContract.h"
#include "play/pieces/NewBall.h"
#include "play/pieces/NewBrick.h"
#include "play/pieces/Speaker.h"
#include "shell/UIControl.h"

PELLORIA_COMPONENT(NewRowlaser);

NewRowlaser* NewRowlaser::Create() {
    auto* item = CreateItem<NewRowlaser>(kTemplate);
    if (item) item->HideLaser();
    return item;
}

void NewRowlaser::OnPlaced() { PlaceRowBeam(mRowLaserAnimation.get(), mColumn); }

void NewRowlaser::HideLaser() { CollapseRow(mRowLaserAnimation.get()); }

void NewRowlaser::ShowLaser() {
    if (mRowLaserAnimation) mRowLaserAnimation->Restart();
}

void NewRowlaser::RowLaserHit(NewBall*) {
    if (auto* speaker = Speaker::Instance()) speaker->PlayHitLaser();
    ShowLaser();
    if (PlayBoard* board = UIControl::CurrentBoard()) HitAll(board->GetRowBricks(mRow));
    mUpdate = [this] { RowLaserDead(); };
}

void NewRowlaser::RowLaserDead() { LeaveBoard(); }
