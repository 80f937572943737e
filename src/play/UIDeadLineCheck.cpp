/*
 * Handles contacts at two edges of the board by checking the layer of the touching node first and
 * its components second. The trigger handler tells an item to end itself, or passes a brick to
 * OnBrickAtLine, which the deriving class supplies. The collision handler passes balls on to
 * CheckDead. Neither keeps state, so each contact is judged on its own.
 */
#include "play/UIDeadLineCheck.h"

#include "play/pieces/NewAddBall.h"
#include "play/pieces/NewAddCoin.h"
#include "play/pieces/NewBall.h"
#include "play/pieces/NewBrick.h"
#include "play/pieces/NewColumnLaser.h"
#include "play/pieces/NewCrossLaser.h"
#include "play/pieces/NewDoubleLife.h"
#include "play/pieces/NewFaker.h"
#include "play/pieces/NewRowlaser.h"
#include "play/pieces/NewShuffle.h"
#include "shell/LayerManager.h"

void UIDeadLineCheck::OnTriggerEnter2D(engine::Collider2D* other) {
    engine::Node* n = other ? other->node() : nullptr;
    auto* layers = LayerManager::Instance();
    if (!n || !layers) return;
    const int layer = n->Layer();
    // The first component found returns at once, so one contact ends at most one item, and a node
    // with none of these components is ignored.
    if (layer == layers->LayerProperty) {
        // Items leave without their reward.
        if (auto* i = n->GetComponent<NewAddBall>()) return i->AddBallDead();
        if (auto* i = n->GetComponent<NewAddCoin>()) return i->AddCoinDead();
        if (auto* i = n->GetComponent<NewDoubleLife>()) return i->DoubleLifeDead();
        if (auto* i = n->GetComponent<NewFaker>()) return i->FakerDead();
        if (auto* i = n->GetComponent<NewShuffle>()) return i->ShuffleDead();
        if (auto* i = n->GetComponent<NewRowlaser>()) return i->RowLaserDead();
        if (auto* i = n->GetComponent<NewColumnLaser>()) return i->ColumnLaserDead();
        if (auto* i = n->GetComponent<NewCrossLaser>()) return i->CrossLaserDead();
        return;
    }
    // GetComponentInParent is used because the collider may sit on a child node of the brick.
    if (layer == layers->LayerBrick)
        if (auto* brick = n->GetComponentInParent<NewBrick>()) OnBrickAtLine(*brick);
}

void UIBottomBorderCheck::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (!collision.node) return;
    auto* layers = LayerManager::Instance();
    int layer = collision.node->Layer();
    if (!layers || (layer != layers->LayerBall && layer != layers->LayerFallingBall)) return;
    if (auto* ball = collision.node->GetComponent<NewBall>()) ball->CheckDead();
}
