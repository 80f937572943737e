#pragma once
// The endless dead line: a brick sliding into it ends the game, and the continue offer follows (the
// shared dead line handles items).
#include "engine/Registry.h"
#include "play/UIDeadLineCheck.h"

class UIDeadLineCheckEndless : public UIDeadLineCheck {
public:
    static void Describe(engine::ComponentType<UIDeadLineCheckEndless>&) {}

protected:
    void OnBrickAtLine(NewBrick& brick) override;
};

// The floor under the endless shooter: a ball touching it uses up a life.
class UIBottomBorderCheckEndless : public UIBottomBorderCheck {
public:
    static void Describe(engine::ComponentType<UIBottomBorderCheckEndless>&) {}
};
