#pragma once
// The bottom edge of the level board: a ball touching it uses up a life.
#include "engine/Registry.h"
#include "play/UIDeadLineCheck.h"

class UIBottomBorderCheckLevel : public UIBottomBorderCheck {
public:
    static void Describe(engine::ComponentType<UIBottomBorderCheckLevel>&) {}
};
