#include "menus/UITipDailyLogin.h"


PELLORIA_COMPONENT(UITipDailyLogin);
