/*
 * Registers the second name of the paged list as a component.
 */
#include "menus/UIScrollRectController.h"

PELLORIA_COMPONENT(UIScrollRectController);
