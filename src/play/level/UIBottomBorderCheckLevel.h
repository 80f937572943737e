#pragma once
// The bottom edge of the level board: a ball touching it uses up a life.
#include "engine/Physics.h"
#include "engine/Registry.h"

class UIBottomBorderCheckLevel : public engine::Component {
public:
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    static void Describe(engine::ComponentType<UIBottomBorderCheckLevel>&) {}
};
