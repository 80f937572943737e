/*
 * Adds no behaviour of its own; UIFloatDialog supplies it all.
 */
#include "menus/UITipVideoOpen.h"

PELLORIA_COMPONENT(UITipVideoOpen);
