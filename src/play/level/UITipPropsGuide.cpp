/*
 * Registers the guide pop-up as a component; its behaviour is inherited from UIFloatDialog.
 */
#include "play/level/UITipPropsGuide.h"

PELLORIA_COMPONENT(UITipPropsGuide);
