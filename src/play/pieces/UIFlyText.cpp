/*
 * Shows a short-lived text at a world position. Create prepares the instance at full scale;
 * ShowFlyText fills it, so "15" reads "+15", and starts the timer that destroys it. Without mText
 * the animation still plays.
 */
#include "play/pieces/UIFlyText.h"

#include "engine/Template.h"
#include "play/pieces/FadeAnimations.h"

UIFlyText* UIFlyText::Create(engine::Node* parent) {
    engine::Node* n = engine::Instantiate("Prefabs/UIFlyText", parent);
    if (!n) return nullptr;
    n->SetLocalPosition({0, 0});
    n->SetLocalScale(1.0f);
    return n->GetComponent<UIFlyText>();
}

void UIFlyText::ShowFlyText(engine::Vec3 position, const std::string& text) {
    node()->SetWorldPosition(position.xy());
    if (mText) mText->SetText("+" + text);
    PlayFadeAnimations(node());
    StartTask(DestroyLater());
}

engine::Task UIFlyText::DestroyLater() {
    co_await engine::WaitSeconds(0.8);
    engine::Node::Destroy(node());
}

PELLORIA_COMPONENT(UIFlyText);
