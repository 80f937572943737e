#pragma once
// A short blast animation: the row laser's beam across the board at the brick's height. The template's own animation opens it from its collapsed scale;
// it goes away 0.8 s after it is shown.
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Registry.h"
#include "engine/Task.h"

class UIEFRowLaser : public engine::Component {
public:
    // Instantiates "Prefabs/UIEFRowLaser" under parent at the origin, collapsed. Null when it cannot.
    static UIEFRowLaser* Create(engine::Node* parent);
    void ShowRowLaserAnimation(engine::Vec3 position);

    static void Describe(engine::ComponentType<UIEFRowLaser>& t) {}

private:
    engine::Task DestroyLater();
};
