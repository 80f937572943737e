#pragma once
#include <memory>

#include "app/AppOptions.h"

namespace engine {
class Automation;
class Engine;
class Renderer;
class Window;
}  // namespace engine

// One run of the game: the engine, its window or off-screen renderer and the loaded main scene. The
// desktop drives it from its own loop (RunGame); the browser build from the page's frame callback.
class GameSession {
public:
    // Checks the installation, applies the options and loads the scene; null with the process exit
    // code (and a message on stderr) when the game cannot start.
    static std::unique_ptr<GameSession> Open(const AppOptions& options, int& exitCode);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    engine::Engine& GetEngine() { return *engine_; }
    const AppOptions& Options() const { return options_; }
    // An automation runner wired to the game's top, state and screenshot hooks.
    std::unique_ptr<engine::Automation> MakeAutomation();

private:
    GameSession() = default;
    AppOptions options_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::Renderer> offscreen_;
};

// Sets up the engine, the window or the headless runner, loads the main scene and runs until quit.
int RunGame(const AppOptions& options);
