#include "play/level/UIDeadLineCheckLevel.h"

#include "play/level/UIGameLevel.h"
#include "play/pieces/NewAddBall.h"
#include "play/pieces/NewAddCoin.h"
#include "play/pieces/NewBrick.h"
#include "play/pieces/NewColumnLaser.h"
#include "play/pieces/NewCrossLaser.h"
#include "play/pieces/NewDoubleLife.h"
#include "play/pieces/NewFaker.h"
#include "play/pieces/NewRowlaser.h"
#include "play/pieces/NewShuffle.h"
#include "shell/LayerManager.h"
#include "shell/UIControl.h"

PELLORIA_COMPONENT(UIDeadLineCheckLevel);

void UIDeadLineCheckLevel::OnTriggerEnter2D(engine::Collider2D* other) {
    engine::Node* n = other ? other->node() : nullptr;
    auto* layers = LayerManager::Instance();
    if (!n || !layers) return;
    const int layer = n->Layer();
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
    if (layer == layers->LayerBrick) {
        auto* brick = n->GetComponentInParent<NewBrick>();
        UIGameLevel* screen = gUIControl ? gUIControl->uiGameLevel.get() : nullptr;
        if (brick && screen) screen->ShowGameOver(brick->mRow);
    }
}
