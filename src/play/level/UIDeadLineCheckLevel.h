#pragma once
// The dead line above the shooter: a brick sliding into it loses the level, an item reaching it just
// leaves the board without its reward.
#include "engine/Physics.h"
#include "engine/Registry.h"

class UIDeadLineCheckLevel : public engine::Component {
public:
    void OnTriggerEnter2D(engine::Collider2D* other) override;
    static void Describe(engine::ComponentType<UIDeadLineCheckLevel>&) {}
};
