/*
 * Plays a one-off row beam. Create returns it with zero height; ShowRowLaserAnimation then starts
 * the animation and the timed removal.
 */
#include "play/pieces/UIEFRowLaser.h"

#include "engine/Template.h"
#include "play/pieces/FadeAnimations.h"

UIEFRowLaser* UIEFRowLaser::Create(engine::Node* parent) {
    engine::Node* n = engine::Instantiate("Prefabs/UIEFRowLaser", parent);
    if (!n) return nullptr;
    n->SetLocalPosition({0, 0});
    n->SetLocalScale(engine::Vec2{1, 0});
    return n->GetComponent<UIEFRowLaser>();
}

void UIEFRowLaser::ShowRowLaserAnimation(engine::Vec3 position) {
    // Just y follows the brick; x stays at world 0 because the beam crosses the board.
    node()->SetWorldPosition(engine::Vec2{0, position.y});
    PlayFadeAnimations(node());
    StartTask(DestroyLater());
}

engine::Task UIEFRowLaser::DestroyLater() {
    co_await engine::WaitSeconds(0.8);
    engine::Node::Destroy(node());
}

PELLORIA_COMPONENT(UIEFRowLaser);
