#include "play/level/UIBottomBorderCheckLevel.h"

#include "play/pieces/NewBall.h"
#include "shell/LayerManager.h"

PELLORIA_COMPONENT(UIBottomBorderCheckLevel);

void UIBottomBorderCheckLevel::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (!collision.node) return;
    auto* layers = LayerManager::Instance();
    int layer = collision.node->Layer();
    if (!layers || (layer != layers->LayerBall && layer != layers->LayerFallingBall)) return;
    if (auto* ball = collision.node->GetComponent<NewBall>()) ball->CheckDead();
}
