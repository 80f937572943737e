/*
 * Opens an SDL window with its renderer and feeds what SDL reports into the engine: input, pause
 * notices, screen size and redraws. Create starts video, checks that a display is reachable if
 * asked to, builds the window and hooks PumpEvents to the end of each frame; PumpEvents drains the
 * queue through HandleEvent. Pointer positions pass through ScreenToCanvas before they reach
 * Input. The hook holds only a weak link to the window, so the window can be destroyed before the
 * engine.
 */
#include "engine/Window.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/CanvasScaler.h"
#include "engine/Engine.h"
#include "engine/InputField.h"
#include "engine/Platform.h"
#include "engine/Log.h"

namespace engine {
namespace {

// The window created last, not owned here: Create hands ownership to its caller, and the
// destructor clears this pointer if it still refers to that window.
Window* gWindow = nullptr;

// The result doubles as the index into mouseHeld_, so it must stay within 0 to 2. SDL numbers the
// middle button before the right one, hence the explicit mapping; -1 marks buttons the engine does
// not take.
int MouseIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// A variable set to an empty string counts as unset.
bool Unset(const char* name) {
    const char* v = std::getenv(name);
    return !v || !*v;
}

// SDL tries Wayland even where no compositor can be reached, and libwayland then prints its own
// complaint about XDG_RUNTIME_DIR (a service, a bare SSH session); our one line says it better.
bool StartVideo() {
    const bool waylandHopeless = Unset("WAYLAND_DISPLAY") && Unset("WAYLAND_SOCKET") && Unset("XDG_RUNTIME_DIR");
    int saved = -1;
    if (waylandHopeless) {
        // Flushed before the switch so text already buffered still reaches the real stderr; the
        // flush before restoring likewise keeps text written meanwhile in /dev/null.
        std::fflush(stderr);
        if (int devnull = open("/dev/null", O_WRONLY); devnull >= 0) {
            // If dup fails, saved stays -1 and stderr is left alone, since there would be no way
            // to restore it.
            saved = dup(2);
            if (saved >= 0) dup2(devnull, 2);
            close(devnull);
        }
    }
    const bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (saved >= 0) {
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
    }
    return ok;
}

}  // namespace

// An empty result means there is nothing to complain about. Call it once video has started,
// because SDL reports no current driver before that. An offscreen or dummy driver nobody asked for
// means SDL fell back; with DISPLAY=:0 the answer is then "the display DISPLAY=:0 cannot be
// reached".
std::string Window::NoDisplayReason() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (!Unset("SDL_VIDEODRIVER")) return "";  // asked for by name, stand-in or not
    if (!name.empty() && name != "offscreen" && name != "dummy") return "";
    if (Unset("DISPLAY") && Unset("WAYLAND_DISPLAY")) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    std::string where;
    if (!Unset("DISPLAY")) where += std::string("DISPLAY=") + std::getenv("DISPLAY");
    if (!Unset("WAYLAND_DISPLAY"))
        where += std::string(where.empty() ? "" : ", ") + "WAYLAND_DISPLAY=" + std::getenv("WAYLAND_DISPLAY");
    return "the display " + where + " cannot be reached";
}

std::unique_ptr<Window> Window::Create(Engine& engine, const WindowOptions& options, std::string* whyNot) {
    // With whyNot given, the reason goes to the caller and nothing is logged; otherwise it is
    // logged. Either way Create returns null.
    auto fail = [whyNot](const std::string& reason) {
        if (whyNot) *whyNot = reason;
        else LogError("window: " + reason);
        return std::unique_ptr<Window>();
    };
    // Makes Android deliver the back button as a key event, which HandleEvent turns into
    // InjectBackKey.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Mouse clicks stay mouse events (no touch copies); SDL's mouse copies of touches are dropped in
    // HandleEvent, so each press reaches Input once.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (!StartVideo()) return fail(std::string("no video device: ") + SDL_GetError());
    if (options.needDisplay) {
        if (std::string reason = NoDisplayReason(); !reason.empty()) {
            // Until a Window object exists, each failure after StartVideo has to balance it by
            // hand; later the destructor does so.
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            return fail(reason);
        }
    }
    int w = options.width, h = options.height;
    // One missing dimension discards both. The portrait default shrinks to 90% of the usable
    // height and keeps 9:16: a usable height of 800 gives 405 x 720.
    if (w <= 0 || h <= 0) {
        w = 720, h = 1280;
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
            int maxH = int(usable.h * 0.9f);
            if (h > maxH) {
                h = maxH;
                w = int(std::lround(h * 9.0 / 16.0));
            }
        }
    }
    SDL_Window* sdlWindow = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                             h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    if (!sdlWindow) {
        // Copied before shutting the subsystem down, which could replace SDL's error text.
        std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail("cannot open the window: " + error);
    }
    SDL_SetWindowMinimumSize(sdlWindow, 180, 320);
    std::unique_ptr<Window> win(new Window());
    win->window_ = sdlWindow;
    win->engine_ = &engine;
    win->renderer_ = Renderer::CreateForWindow(sdlWindow);
    // The Window already owns the SDL window, so returning here lets its destructor destroy it and
    // quit the subsystem. self_ is still null at this point, which is why the destructor tests it.
    if (!win->renderer_) return fail(std::string("no renderer for the window: ") + SDL_GetError());
    win->renderer_->Attach(engine);
    // A shared slot holding the raw pointer. The hook locks it weakly and does nothing once the
    // window is gone.
    win->self_ = std::make_shared<Window*>(win.get());
    win->UpdateScreenSize();
    // Events are read at the end of a frame, so they reach Input at the start of the next one.
    std::weak_ptr<Window*> weak = win->self_;
    engine.AddHook(FramePhase::EndOfFrame, [weak] {
        if (auto slot = weak.lock(); slot && *slot) (*slot)->PumpEvents();
    });
    gWindow = win.get();
    return win;
}

Window::~Window() {
    if (self_) *self_ = nullptr;
    // The renderer draws into the SDL window, so it goes first; the subsystem is quit last, after
    // both.
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    if (gWindow == this) gWindow = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Window* Window::Current() { return gWindow; }

// Size in pixels from the renderer; without a renderer or a usable answer, the window size in
// points stands in.
Vec2 Window::DrawableSize() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_->Sdl(), &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
    return {float(w), float(h)};
}

void Window::UpdateScreenSize() { CanvasScaler::SetScreenSize(DrawableSize()); }

// On a window 400 points wide with an 800 pixel drawable, x = 100 becomes pixel 200 before the
// renderer maps it to the canvas. A window size of zero leaves the scale at 1.
Vec2 Window::ScreenToCanvas(float px, float py) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    Vec2 drawable = DrawableSize();
    // Window points to drawable pixels (they differ on high-DPI displays).
    float sx = ww > 0 ? drawable.x / float(ww) : 1.f, sy = wh > 0 ? drawable.y / float(wh) : 1.f;
    return renderer_->PixelToCanvas({px * sx, py * sy});
}

void Window::Minimize() { SDL_MinimizeWindow(window_); }

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void Window::PumpEvents() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) HandleEvent(ev);
}

// Returns true when the event was used and false when it was ignored; PumpEvents drops the result.
// Without a current engine there is nowhere to send input, so the event is discarded.
bool Window::HandleEvent(const SDL_Event& ev) {
    Engine* eng = Engine::Current();
    if (!eng) return false;
    Input& in = eng->GetInput();
    switch (ev.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            eng->RequestQuit();
            return true;
        case SDL_APP_WILLENTERBACKGROUND:
            Platform::NotifyApplicationPause(true);
            return true;
        case SDL_APP_DIDENTERFOREGROUND:
            Platform::NotifyApplicationPause(false);
            return true;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED) {
                // The screen size is updated first, so the redraw asked for next uses the new
                // dimensions.
                UpdateScreenSize();
                renderer_->Invalidate();
                return true;
            }
            if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                ev.window.event == SDL_WINDOWEVENT_RESTORED) {
                // What was on screen may be gone: the next frame is drawn even if unchanged.
                renderer_->Invalidate();
                return true;
            }
            // On the desktop, minimising is going to the background.
            if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                minimized_ = true;
                Platform::NotifyApplicationPause(true);
                return true;
            }
            if (ev.window.event == SDL_WINDOWEVENT_RESTORED && minimized_) {
                minimized_ = false;
                Platform::NotifyApplicationPause(false);
                return true;
            }
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // A press that loses its release (the window went away) must not stay held.
                int mx = 0, my = 0;
                // The focus event carries no pointer position, so the releases use SDL's last
                // known one.
                SDL_GetMouseState(&mx, &my);
                for (int b = 0; b < 3; ++b)
                    if (mouseHeld_[b]) {
                        in.InjectMouseButton(b, false, ScreenToCanvas(float(mx), float(my)));
                        mouseHeld_[b] = false;
                    }
                return true;
            }
            return false;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.which == SDL_TOUCH_MOUSEID) return false;
            int b = MouseIndex(ev.button.button);
            if (b < 0) return false;
            bool down = ev.type == SDL_MOUSEBUTTONDOWN;
            // A release counts only if its press was passed on. After focus loss has already
            // released a button, the real mouse-up arriving later stops here instead of reaching
            // Input twice.
            if (!down && !mouseHeld_[b]) return false;
            mouseHeld_[b] = down;
            in.InjectMouseButton(b, down, ScreenToCanvas(float(ev.button.x), float(ev.button.y)));
            return true;
        }
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) return false;
            in.InjectMouseMove(ScreenToCanvas(float(ev.motion.x), float(ev.motion.y)));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Drops touches SDL makes up from the mouse, the counterpart of the SDL_TOUCH_MOUSEID
            // checks above.
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            // SDL gives finger positions as fractions of the window, so they are scaled to points
            // first: 0.5 on a 400 point width is 200.
            Vec2 pos = ScreenToCanvas(ev.tfinger.x * float(ww), ev.tfinger.y * float(wh));
            // Finger ids are non-negative (the mouse is pointer -1).
            int id = int(uint64_t(ev.tfinger.fingerId) & 0x7fffffff);
            TouchPhase phase = ev.type == SDL_FINGERDOWN     ? TouchPhase::Began
                               : ev.type == SDL_FINGERMOTION ? TouchPhase::Moved
                                                             : TouchPhase::Ended;
            in.InjectTouch(id, phase, pos);
            return true;
        }
        case SDL_TEXTINPUT:
            if (InputField* f = InputField::Focused()) {
                f->SubmitText(ev.text.text);
                return true;
            }
            return false;
        case SDL_KEYDOWN:
            // While a text field has focus, editing keys (Esc included) go to it, not to the game.
            if (InputField* f = InputField::Focused()) {
                // This runs before the repeat check, so holding Backspace keeps deleting. Keys not
                // listed fall through to the checks below; typed characters arrive separately as
                // SDL_TEXTINPUT.
                switch (ev.key.keysym.sym) {
                    case SDLK_BACKSPACE: f->ProcessKey(InputField::Key::Backspace); return true;
                    case SDLK_DELETE: f->ProcessKey(InputField::Key::Delete); return true;
                    case SDLK_LEFT: f->ProcessKey(InputField::Key::Left); return true;
                    case SDLK_RIGHT: f->ProcessKey(InputField::Key::Right); return true;
                    case SDLK_HOME: f->ProcessKey(InputField::Key::Home); return true;
                    case SDLK_END: f->ProcessKey(InputField::Key::End); return true;
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER: f->ProcessKey(InputField::Key::Enter); return true;
                    case SDLK_ESCAPE: f->ProcessKey(InputField::Key::Escape); return true;
                    default: break;
                }
            }
            // Holding the back key must count as one press, not a stream of them.
            if (ev.key.repeat) return false;
            if (ev.key.keysym.scancode == SDL_SCANCODE_ESCAPE || ev.key.keysym.scancode == SDL_SCANCODE_AC_BACK ||
                ev.key.keysym.sym == SDLK_AC_BACK) {
                in.InjectBackKey();
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace engine
