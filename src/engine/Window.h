#pragma once
// The game's window: portrait, resizable, high-DPI aware, with its renderer. Each frame it turns SDL
// events into engine input (mouse, touch, the back key: Esc or the Android back key) and a close
// request into Engine::RequestQuit.
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Renderer.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class Engine;

struct WindowOptions {
    std::string title = "Pelloria";
    int width = 0, height = 0;  // 0: 720 x 1280 shrunk to 90% of the display height, keeping 9:16
    // Refuse SDL's stand-in drivers (offscreen, dummy), which SDL falls back to when it reaches no
    // display, unless SDL_VIDEODRIVER asks for one: a window nobody can see is no window.
    bool needDisplay = false;
};

class Window {
public:
    // Opens the window and its renderer, and hooks both into the engine's frame. Null when there is no
    // video device: with `whyNot` the reason is written there, else it goes to the log.
    static std::unique_ptr<Window> Create(Engine& engine, const WindowOptions& options = {},
                                          std::string* whyNot = nullptr);
    // Why SDL found no display to show a window on, or empty when it did (SDL's video must be started).
    static std::string NoDisplayReason();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    static Window* Current();

    // Reads pending SDL events into the engine's input (also run by the engine's input phase).
    void PumpEvents();
    // Handles one event; true when it was used.
    bool HandleEvent(const SDL_Event& ev);

    // Window coordinates (SDL points) to canvas units (origin at the canvas centre, y up).
    Vec2 ScreenToCanvas(float px, float py) const;
    // Drawable size in pixels.
    Vec2 DrawableSize() const;
    // The platform's send-to-background.
    void Minimize();
    void SetTitle(const std::string& title);

    Renderer& GetRenderer() { return *renderer_; }
    SDL_Window* Sdl() const { return window_; }

private:
    Window() = default;
    void UpdateScreenSize();

    SDL_Window* window_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    Engine* engine_ = nullptr;
    std::shared_ptr<Window*> self_;
    bool mouseHeld_[3] = {};
    bool minimized_ = false;  // restored from a minimise: back from the background
};

}  // namespace engine
