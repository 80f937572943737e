#include "menus/UITipNewSkin.h"


PELLORIA_COMPONENT(UITipNewSkin);
