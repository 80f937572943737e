#pragma once
// A short blast animation: the bomb brick's blast, opening from nothing at the brick. The template's own animation opens it from its collapsed scale;
// it goes away 0.8 s after it is shown.
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Registry.h"
#include "engine/Task.h"

class UIEFBomb : public engine::Component {
public:
    // Instantiates "Prefabs/UIEFBomb" under parent at the origin, collapsed. Null when it cannot.
    static UIEFBomb* Create(engine::Node* parent);
    void ShowBombAnimation(engine::Vec3 position);

    static void Describe(engine::ComponentType<UIEFBomb>& t) {}

private:
    engine::Task DestroyLater();
};
