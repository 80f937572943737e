#pragma once
#include "app/AppOptions.h"

// Sets up the engine, the window or the headless runner, loads the main scene and runs until quit.
int RunGame(const AppOptions& options);

