/*
 * Fires a beam along the item's column on each ball touch and hits the bricks the board lists
 * there. A touch only arms the removal in mUpdate; the item stays usable by later balls until
 * UpdateState runs it.
 */
#include "play/pieces/NewColumnLaser.h"

#include "play/PlayContract.h"
#include "play/pieces/NewBall.h"
#include "play/pieces/NewBrick.h"
#include "play/pieces/Speaker.h"
#include "shell/UIControl.h"

PELLORIA_COMPONENT(NewColumnLaser);

NewColumnLaser* NewColumnLaser::Create() {
    auto* item = CreateItem<NewColumnLaser>(kTemplate);
    if (item) item->HideLaser();
    return item;
}

void NewColumnLaser::HideLaser() { CollapseColumn(mColumnLaserAnimation.get()); }

void NewColumnLaser::ShowLaser() {
    if (mColumnLaserAnimation) mColumnLaserAnimation->Restart();
}

void NewColumnLaser::ColumnLaserHit(NewBall*) {
    if (auto* speaker = Speaker::Instance()) speaker->PlayHitLaser();
    ShowLaser();
    if (PlayBoard* board = UIControl::CurrentBoard()) HitAll(board->GetColumnBricks(mColumn));
    mUpdate = [this] { ColumnLaserDead(); };
}

void NewColumnLaser::ColumnLaserDead() { LeaveBoard(); }
