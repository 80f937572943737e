// The game in a browser page: the same session as the desktop's, driven one frame per animation
// frame of the page, with its saves in IndexedDB and the automation protocol reachable from the page
// (src/app/web/pelloria.js and pre.js hold the page's side and document window.pelloria).
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "app/AppOptions.h"
#include "app/GameApp.h"
#include "app/web/WebApp.h"
#include "engine/Automation.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/SaveSync.h"
#include "engine/Tween.h"
#include "engine/Window.h"

extern "C" {
// src/app/web/pelloria.js
void pelloria_js_mount_and_load();
void pelloria_js_sync();
void pelloria_js_saves_idle();
void pelloria_js_started();
void pelloria_js_ready();
void pelloria_js_reply(int id, const char* answer);
void pelloria_js_failed(int code);
}

namespace {
using namespace engine;

struct Request {
    int id = 0;
    std::string line;
    bool begun = false;
    Automation::FrameWait wait;
};

struct WebGame {
    AppOptions options;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<Automation> automation;
    std::deque<Request> requests;
    double lastFrameMs = 0;
    int stillFrames = 0;
    bool wake = true;       // input from the page that the next animation frame must run for
    bool ready = false;
    bool pumpScheduled = false;
    bool hidden = false;
    float insetCss[4] = {0, 0, 0, 0};  // top, right, bottom, left in CSS pixels
    int insetForW = -1, insetForH = -1;
};
WebGame* gWeb = nullptr;

void Reply(int id, const Automation::Json& answer) {
    pelloria_js_reply(id, answer.dump(-1, ' ', false, Automation::Json::error_handler_t::replace).c_str());
}

// Answers what needs no frames at the front of the queue and starts the first command that does;
// commands answer in the order they came.
void ServeRequests() {
    while (!gWeb->requests.empty()) {
        Request& r = gWeb->requests.front();
        if (!r.begun) {
            r.begun = true;
            Automation::Json answer = gWeb->automation->Begin(r.line, r.wait);
            // "seconds" is bounded by headless frames of 1/60 s; real displays run up to 240 a second.
            if (r.wait.untilTime >= 0) r.wait.frames *= 4;
            if (!r.wait.Active()) {
                Reply(r.id, answer);
                gWeb->requests.pop_front();
                continue;
            }
        }
        return;
    }
}

bool WaitingForFrames() { return !gWeb->requests.empty() && gWeb->requests.front().begun; }

void AfterFrameRequests() {
    if (!WaitingForFrames()) return;
    Request& r = gWeb->requests.front();
    if (!gWeb->automation->AfterFrame(r.wait)) return;
    Reply(r.id, gWeb->automation->TimeAnswer());
    gWeb->requests.pop_front();
    ServeRequests();
}

// The page's safe-area insets (CSS pixels) as the game's reference units, again whenever the
// window's size changes.
void ApplyInsets() {
    Window* w = Window::Current();
    if (!w) return;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w->Sdl(), &ww, &wh);
    if (ww <= 0 || wh <= 0 || (ww == gWeb->insetForW && wh == gWeb->insetForH)) return;
    gWeb->insetForW = ww;
    gWeb->insetForH = wh;
    Platform::SetSafeAreaInsets(web_app::InsetsFromCssPixels(gWeb->insetCss, float(ww), float(wh)));
}

void Frame() {
    Engine& engine = gWeb->session->GetEngine();
    const double now = emscripten_get_now();
    // A still screen costs nothing: as the desktop's idle wait, no frame runs until input arrives, a
    // command waits for frames or about 50 ms have passed (timers then run a little late).
    constexpr int kStillFramesBeforeIdle = 3;
    constexpr double kIdleWakeMs = 50;
    const bool busy = engine.Tweens().ShownPlayingCount() > 0 || engine.Physics().AnyBodyMoving();
    if (!gWeb->wake && !busy && !WaitingForFrames() && gWeb->stillFrames >= kStillFramesBeforeIdle &&
        now - gWeb->lastFrameMs < kIdleWakeMs && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_FALSE)
        return;
    gWeb->wake = false;
    double dt = gWeb->lastFrameMs > 0 ? (now - gWeb->lastFrameMs) / 1000.0 : Engine::kHeadlessFrame;
    gWeb->lastFrameMs = now;
    // A stall (a hidden tab, a slow phone) must not turn into a burst of physics steps.
    dt = std::clamp(dt, 0.0, 0.1);
    ApplyInsets();
    engine.RunFrame(dt);
    Renderer* renderer = Renderer::Current();
    const bool presented = renderer && renderer->LastFramePresented();
    gWeb->stillFrames = presented ? 0 : gWeb->stillFrames + 1;
    // What this frame committed starts on its way to IndexedDB before the page's task ends.
    SaveSync::Shared().Pump();
    AfterFrameRequests();
    if (!gWeb->ready) {
        AutomationHooks& hooks = GameAutomationHooks();
        if (hooks.top) {
            Automation::Json top = hooks.top();
            if (top.contains("top") && top["top"] == "UIHome") {
                gWeb->ready = true;
                pelloria_js_ready();
            }
        }
    }
    if (engine.QuitRequested()) {
        // "quit" from the page: the game stops and lets its stores go; the page stays.
        emscripten_cancel_main_loop();
        SaveSync::Shared().Pump();
        gWeb->automation.reset();
        gWeb->session.reset();
    }
}

void PumpSaves(void*) {
    if (gWeb) gWeb->pumpScheduled = false;
    SaveSync::Shared().Pump();
}
}  // namespace

namespace web_app {
SafeAreaInsets InsetsFromCssPixels(const float css[4], float cssWidth, float cssHeight) {
    SafeAreaInsets in;
    if (cssWidth <= 0 || cssHeight <= 0) return in;
    auto clean = [](float v) { return v > 0 && v < 1e5f ? v : 0.f; };
    in.top = clean(css[0]) / cssHeight * 1280.f;
    in.right = clean(css[1]) / cssWidth * 720.f;
    in.bottom = clean(css[2]) / cssHeight * 1280.f;
    in.left = clean(css[3]) / cssWidth * 720.f;
    return in;
}
}  // namespace web_app

extern "C" {

// After the saved files have come back from IndexedDB: the game starts.
EMSCRIPTEN_KEEPALIVE void pelloria_web_start() {
    if (!gWeb || gWeb->session) return;
    SaveSync& sync = SaveSync::Shared();
    sync.SetStarter([] { pelloria_js_sync(); },
                    [] {
                        if (gWeb->pumpScheduled) return;
                        gWeb->pumpScheduled = true;
                        emscripten_async_call(PumpSaves, nullptr, 0);
                    });
    sync.onIdle = [] { pelloria_js_saves_idle(); };
    // The phone profile, but no store app to open from a page (rating behaves as on the desktop).
    Platform::SetStoreAppAvailable(false);
    int code = 0;
    gWeb->session = GameSession::Open(gWeb->options, code);
    if (!gWeb->session) {
        pelloria_js_failed(code);
        return;
    }
    gWeb->automation = gWeb->session->MakeAutomation();
    pelloria_js_started();
    emscripten_set_main_loop(Frame, 0, 0);
}

// The copy of the data folder to IndexedDB has ended.
EMSCRIPTEN_KEEPALIVE void pelloria_web_synced(int ok) { SaveSync::Shared().Finished(ok != 0); }

// 1 while a committed save may not be in IndexedDB yet.
EMSCRIPTEN_KEEPALIVE int pelloria_web_saves_pending() { return SaveSync::Shared().Pending() ? 1 : 0; }

// One automation request line; the answer goes back through pelloria_js_reply with the same id.
EMSCRIPTEN_KEEPALIVE void pelloria_web_automate(int id, const char* line) {
    if (!gWeb || !gWeb->automation) {
        Reply(id, {{"ok", false}, {"error", "the game is not running"}});
        return;
    }
    gWeb->requests.push_back(Request{id, line ? line : ""});
    gWeb->wake = true;
    ServeRequests();
}

// The phone's back gesture or the browser's back button.
EMSCRIPTEN_KEEPALIVE void pelloria_web_back() {
    if (!gWeb || !gWeb->session) return;
    gWeb->session->GetEngine().GetInput().InjectBackKey();
    gWeb->wake = true;
}

EMSCRIPTEN_KEEPALIVE void pelloria_web_set_safe_area(float top, float right, float bottom, float left) {
    if (!gWeb) return;
    gWeb->insetCss[0] = top, gWeb->insetCss[1] = right, gWeb->insetCss[2] = bottom, gWeb->insetCss[3] = left;
    gWeb->insetForW = gWeb->insetForH = -1;
    gWeb->wake = true;
}

// Frames run and frames presented so far (a still screen runs a few frames a second and presents none).
EMSCRIPTEN_KEEPALIVE double pelloria_web_frames() {
    return gWeb && gWeb->session ? double(gWeb->session->GetEngine().FrameCount()) : 0;
}
EMSCRIPTEN_KEEPALIVE double pelloria_web_presents() {
    Renderer* r = Renderer::Current();
    return r ? double(r->PresentCount()) : 0;
}

// The page was hidden (1) or shown again (0): the phone's pause, and the saves go out at once.
EMSCRIPTEN_KEEPALIVE void pelloria_web_visibility(int hidden) {
    if (!gWeb || !gWeb->session) return;
    // A closing tab reports both "hidden" and "page hide": the game hears one pause.
    if (gWeb->hidden != (hidden != 0)) {
        gWeb->hidden = hidden != 0;
        Platform::NotifyApplicationPause(gWeb->hidden);
    }
    // Going away, everything of the data folder goes out, the files that are no database too (the
    // analytics queue, the scheduled notices the pause has just written).
    if (hidden) SaveSync::Shared().NoteCommit();
    SaveSync::Shared().Pump();
    gWeb->wake = true;
}

}  // extern "C"

int RunGameInBrowser(int argc, char** argv) {
    gWeb = new WebGame();
    std::string error;
    AppOptions& options = gWeb->options;
    options.dataDir = "/data";  // the IndexedDB-backed folder the page mounts
    if (!ParseAppOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "pelloria: %s\n", error.c_str());
        pelloria_js_failed(2);
        return 2;
    }
    options.headless = false;
    options.automation = false;
    pelloria_js_mount_and_load();  // calls pelloria_web_start once the saves are read back
    return 0;
}
