#pragma once
// A short blast animation: the column laser's beam along the brick's column. The template's own animation opens it from its collapsed scale;
// it goes away 0.8 s after it is shown.
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Registry.h"
#include "engine/Task.h"

class UIEFColumnLaser : public engine::Component {
public:
    // Instantiates "Prefabs/UIEFColumnLaser" under parent at the origin, collapsed. Null when it cannot.
    static UIEFColumnLaser* Create(engine::Node* parent);
    void ShowColumnLaserAnimation(engine::Vec3 position);

    static void Describe(engine::ComponentType<UIEFColumnLaser>& t) {}

private:
    engine::Task DestroyLater();
};
