#include "play/level/UITipProp.h"


PELLORIA_COMPONENT(UITipProp);
