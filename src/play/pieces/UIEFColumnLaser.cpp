/*
 * Plays a one-off column beam. Create returns it with zero width; ShowColumnLaserAnimation then
 * starts the animation and the timed removal.
 */
#include "play/pieces/UIEFColumnLaser.h"

#include "engine/Template.h"
#include "play/pieces/FadeAnimations.h"

UIEFColumnLaser* UIEFColumnLaser::Create(engine::Node* parent) {
    engine::Node* n = engine::Instantiate("Prefabs/UIEFColumnLaser", parent);
    if (!n) return nullptr;
    n->SetLocalPosition({0, 0});
    n->SetLocalScale(engine::Vec2{0, 1});
    return n->GetComponent<UIEFColumnLaser>();
}

void UIEFColumnLaser::ShowColumnLaserAnimation(engine::Vec3 position) {
    // Just x follows the brick; y stays at world 0 because the beam covers the column.
    node()->SetWorldPosition(engine::Vec2{position.x, 0});
    PlayFadeAnimations(node());
    StartTask(DestroyLater());
}

engine::Task UIEFColumnLaser::DestroyLater() {
    co_await engine::WaitSeconds(0.8);
    engine::Node::Destroy(node());
}

PELLORIA_COMPONENT(UIEFColumnLaser);
