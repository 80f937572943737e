#include "services/QZLog.h"

int QZLog::flag = 15;
