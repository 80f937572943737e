#pragma once
// The floating "+score" text over a breaking brick; its rise and fade are the template's animation.
#include <string>

#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Text.h"

class UIFlyText : public engine::Component {
public:
    engine::Ref<engine::Text> mText;

    // Instantiates "Prefabs/UIFlyText" under parent at the origin, scale 1. Null when it cannot.
    static UIFlyText* Create(engine::Node* parent);
    // Moves to the world position, shows "+" + text and goes away after 0.8 s.
    void ShowFlyText(engine::Vec3 position, const std::string& text);

    static void Describe(engine::ComponentType<UIFlyText>& t) { t.Field("mText", &UIFlyText::mText); }

private:
    engine::Task DestroyLater();
};
