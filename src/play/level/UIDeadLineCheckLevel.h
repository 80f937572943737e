#pragma once
// The level dead line: a brick sliding into it loses the level (the shared dead line handles items).
#include "engine/Registry.h"
#include "play/UIDeadLineCheck.h"

class UIDeadLineCheckLevel : public UIDeadLineCheck {
public:
    static void Describe(engine::ComponentType<UIDeadLineCheckLevel>&) {}

protected:
    void OnBrickAtLine(NewBrick& brick) override;
};
