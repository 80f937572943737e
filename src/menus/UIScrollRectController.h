#pragma once
// The paged scroll list under its second name; it behaves exactly as UIScrollRectVerticalController.
#include "menus/UIScrollRectVerticalController.h"

class UIScrollRectController : public UIScrollRectVerticalController {
public:
    static void Describe(engine::ComponentType<UIScrollRectController>& t) {
        UIScrollRectVerticalController::Describe(t);
    }
};
