#include "play/pieces/NewRowlaser.h"

#include "play/level/UIBoardLevel.h"
#include "play/pieces/NewBall.h"
#include "play/pieces/NewBrick.h"
#include "play/pieces/Speaker.h"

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
    if (UIBoardLevel* board = LevelBoard()) HitAll(board->GetRowBricks(mRow));
    mUpdate = [this] { RowLaserDead(); };
}

void NewRowlaser::RowLaserDead() { LeaveBoard(); }
