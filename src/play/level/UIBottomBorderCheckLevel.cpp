/*
 * Registers the level's bottom border, which behaves as its shared base.
 */
#include "play/level/UIBottomBorderCheckLevel.h"

PELLORIA_COMPONENT(UIBottomBorderCheckLevel);
