/*
 * Plays a one-off blast at a world position. Create returns it collapsed to zero scale;
 * ShowBombAnimation must follow, since it starts both the animation and the timer that destroys
 * the node.
 */
#include "play/pieces/UIEFBomb.h"

#include "engine/Template.h"
#include "play/pieces/FadeAnimations.h"

UIEFBomb* UIEFBomb::Create(engine::Node* parent) {
    engine::Node* n = engine::Instantiate("Prefabs/UIEFBomb", parent);
    if (!n) return nullptr;
    n->SetLocalPosition({0, 0});
    n->SetLocalScale(engine::Vec2{0, 0});
    return n->GetComponent<UIEFBomb>();
}

void UIEFBomb::ShowBombAnimation(engine::Vec3 position) {
    node()->SetWorldPosition(position.xy());
    PlayFadeAnimations(node());
    StartTask(DestroyLater());
}

engine::Task UIEFBomb::DestroyLater() {
    co_await engine::WaitSeconds(0.8);
    engine::Node::Destroy(node());
}

PELLORIA_COMPONENT(UIEFBomb);
