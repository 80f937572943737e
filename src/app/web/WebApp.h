#pragma once
// The browser build's entry (src/app/web/GameAppWeb.cpp).
#include "engine/Platform.h"

// Mounts the saves, starts the game once they are read and returns; the page's frames drive it.
int RunGameInBrowser(int argc, char** argv);

namespace web_app {
// Insets in CSS pixels (top, right, bottom, left) of a page of cssWidth x cssHeight as the game's
// reference units (720 x 1280 scaled to the screen).
engine::SafeAreaInsets InsetsFromCssPixels(const float css[4], float cssWidth, float cssHeight);
}  // namespace web_app
