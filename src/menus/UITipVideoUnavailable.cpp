/*
 * Adds nothing to UIFloatDialog beyond its own component type.
 */
#include "menus/UITipVideoUnavailable.h"

PELLORIA_COMPONENT(UITipVideoUnavailable);
