/*
 * Registers the item base, whose own UpdateState ignores what it is told.
 */
#include "menus/UIItem.h"

PELLORIA_COMPONENT(UIItem);
