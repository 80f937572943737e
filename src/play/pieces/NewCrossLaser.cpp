/*
 * Fires a row beam and a column beam together on each ball touch, then hits the bricks the board
 * returns for that row and column. The touch arms the removal, which waits for UpdateState.
 */
#include "play/pieces/NewCrossLaser.h"

#include "play/PlayContract.h"
#include "play/pieces/NewBall.h"
#include "play/pieces/NewBrick.h"
#include "play/pieces/Speaker.h"
#include "shell/UIControl.h"

PELLORIA_COMPONENT(NewCrossLaser);

NewCrossLaser* NewCrossLaser::Create() {
    auto* item = CreateItem<NewCrossLaser>(kTemplate);
    if (item) item->HideLaser();
    return item;
}

// Runs after Init has stored mColumn, which the shift depends on; the column beam keeps its
// template position.
void NewCrossLaser::OnPlaced() { PlaceRowBeam(mRowLaserAnimation.get(), mColumn); }

void NewCrossLaser::HideLaser() {
    CollapseRow(mRowLaserAnimation.get());
    CollapseColumn(mColumnLaserAnimation.get());
}

void NewCrossLaser::ShowLaser() {
    if (mRowLaserAnimation) mRowLaserAnimation->Restart();
    if (mColumnLaserAnimation) mColumnLaserAnimation->Restart();
}

void NewCrossLaser::CrossLaserHit(NewBall*) {
    if (auto* speaker = Speaker::Instance()) speaker->PlayHitLaser();
    ShowLaser();
    if (PlayBoard* board = UIControl::CurrentBoard()) HitAll(board->GetCrossBricks(mRow, mColumn));
    mUpdate = [this] { CrossLaserDead(); };
}

void NewCrossLaser::CrossLaserDead() { LeaveBoard(); }
