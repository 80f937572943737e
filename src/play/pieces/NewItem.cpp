/*
 * Places items on the grid, filters trigger contacts down to balls, and takes items off the board.
 * A touch reaches the subclass through OnBallTouch, which may store a removal in mUpdate;
 * UpdateState later runs it and ends in LeaveBoard.
 */
#include "play/pieces/NewItem.h"

#include "engine/Log.h"
#include "play/PlayContract.h"
#include "play/pieces/NewBall.h"
#include "shell/LayerManager.h"
#include "shell/UIControl.h"

using engine::Node;

void NewItem::Init(Node* parent, int row, int column) {
    Node* n = node();
    if (parent) n->SetParent(parent, false);
    n->SetLocalPosition({0, 0});
    n->SetLocalZ(0);
    n->SetLocalScale(1.0f);
    mRow = row;
    mColumn = column;
    mRemoved = false;
    n->SetAnchoredPosition({column * UIControl::SLIDELENGTH, row * UIControl::SLIDELENGTH});
    // Comes last because overrides read mColumn to place their beams.
    OnPlaced();
}

void NewItem::OnTriggerEnter2D(engine::Collider2D* other) {
    // A removed item lives until the end of the frame, so a late contact must be ignored here.
    if (mRemoved || !other || !other->node()) return;
    auto* layers = LayerManager::Instance();
    if (!layers || other->node()->Layer() != layers->LayerBall) return;
    if (auto* ball = other->node()->GetComponent<NewBall>()) OnBallTouch(ball);
}

bool NewItem::LeaveBoard() {
    if (mRemoved) return false;
    // Set before the board is called, so a second or nested call returns false instead of removing
    // twice.
    mRemoved = true;
    if (PlayBoard* board = UIControl::CurrentBoard())
        board->RemoveOtherItem(mRow, mColumn);
    else
        engine::LogWarning("NewItem: no board of the current mode to take the item off");
    Node::Destroy(node());
    return true;
}

engine::Vec3 NewItem::WorldPosition3() const {
    engine::Vec2 p = node()->WorldPosition();
    return {p.x, p.y, node()->LocalZ()};
}

void NewShotItem::UpdateState() {
    if (!mUpdate) return;
    // The copy keeps the callable alive even if the removal changes mUpdate.
    Callback<> removal = mUpdate;
    removal();
}

// Cancels the item's own x: at column 6 the offset is -2 cells, and 6 - 2 puts the beam at column
// 4, as for every column.
float NewLaserItem::RowBeamOffset(int column) { return (4 - column) * UIControl::SLIDELENGTH; }

void NewLaserItem::CollapseRow(engine::TweenAnimation* beam) {
    if (!beam) return;
    // Stopped first, so a running tween cannot overwrite the collapsed scale.
    beam->Stop();
    if (Node* n = beam->TargetNode()) n->SetLocalScale(engine::Vec2{1, 0});
}

void NewLaserItem::CollapseColumn(engine::TweenAnimation* beam) {
    if (!beam) return;
    beam->Stop();
    if (Node* n = beam->TargetNode()) n->SetLocalScale(engine::Vec2{0, 1});
}

void NewLaserItem::PlaceRowBeam(engine::TweenAnimation* beam, int column) {
    if (!beam) return;
    if (Node* n = beam->TargetNode()) n->SetAnchoredPosition({RowBeamOffset(column), n->AnchoredPosition().y});
}
