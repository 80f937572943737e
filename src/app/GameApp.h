#pragma once
#include <functional>
#include <nlohmann/json.hpp>

#include "app/AppOptions.h"

// Sets up the engine, the window or the headless runner, loads the main scene and runs until quit.
int RunGame(const AppOptions& options);

// What the game tells the automation runner: `top` ({"top":..., "popups":{...}}) and `state` fields.
struct AutomationHooks {
    std::function<nlohmann::json()> top;
    std::function<nlohmann::json()> state;
};
AutomationHooks& GameAutomationHooks();
