#include "app/GameApp.h"

#include <SDL.h>

#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "data/LevelDatabase.h"
#include "editor/UIEdit.h"
#include "engine/Audio.h"
#include "engine/Automation.h"
#include "engine/DataDir.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Platform.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/Tween.h"
#include "engine/WallClock.h"
#include "engine/Window.h"
#include "services/AdLogicManager.h"
#include "services/ads/TestAdNetwork.h"

namespace {
using namespace engine;

// With PELLORIA_FRAME_STATS set to a file, the windowed loop rewrites it about once a second with
// the frames run and the frames presented so far (the window tests read it). Written beside it and
// renamed over it, so a reader never finds it half written.
void WriteFrameStats(const char* path, const Engine& engine, const Renderer* renderer) {
    const std::string next = std::string(path) + ".next";
    if (FILE* f = std::fopen(next.c_str(), "w")) {
        std::fprintf(f, "frames %lld presents %lld\n", (long long)engine.FrameCount(),
                     (long long)(renderer ? renderer->PresentCount() : 0));
        if (std::fclose(f) == 0) std::rename(next.c_str(), path);
    }
}

// Frames that would show what is already on screen are not presented; once a few in a row have
// changed nothing, no tween of a shown node plays and no body moves, the loop sleeps until an event
// arrives or a short timeout passes (tasks waiting on a delay and timers then run a little late, at
// most by the timeout, while the game shows a still screen).
void RunWindowed(Engine& engine) {
    constexpr int kStillFramesBeforeSleep = 3;
    constexpr int kIdleWaitMs = 50;
    uint64_t freq = SDL_GetPerformanceFrequency();
    uint64_t last = SDL_GetPerformanceCounter();
    uint64_t lastStats = last;
    const char* statsFile = std::getenv("PELLORIA_FRAME_STATS");
    int stillFrames = 0;
    while (!engine.QuitRequested()) {
        uint64_t now = SDL_GetPerformanceCounter();
        double dt = double(now - last) / double(freq);
        last = now;
        // A stall (window dragged, debugger) must not turn into a burst of physics steps.
        if (dt > 0.1) dt = 0.1;
        engine.RunFrame(dt);
        Renderer* renderer = Renderer::Current();
        const bool presented = renderer && renderer->LastFramePresented();
        if (statsFile && double(SDL_GetPerformanceCounter() - lastStats) / double(freq) >= 1.0) {
            lastStats = SDL_GetPerformanceCounter();
            WriteFrameStats(statsFile, engine, renderer);
        }
        stillFrames = presented ? 0 : stillFrames + 1;
        const bool busy = engine.Tweens().ShownPlayingCount() > 0 || engine.Physics().AnyBodyMoving();
        if (!presented && !busy && stillFrames >= kStillFramesBeforeSleep) {
            SDL_WaitEventTimeout(nullptr, kIdleWaitMs);
            continue;
        }
        // Vsync paces presented frames on an accelerated renderer; the software renderer and
        // skipped frames hold roughly the target rate here, waking early for input.
        if (!presented || (renderer && renderer->Software())) {
            double frameTime = 1.0 / std::max(1, engine.TargetFrameRate());
            double spent = double(SDL_GetPerformanceCounter() - now) / double(freq);
            if (spent < frameTime) SDL_WaitEventTimeout(nullptr, int((frameTime - spent) * 1000.0));
        }
    }
    if (statsFile) WriteFrameStats(statsFile, engine, Renderer::Current());
}
}  // namespace

GameSession::~GameSession() {
    if (!engine_) return;
    engine_->UnloadScene();
    engine_->FlushDestroys();
    PrefStore::Reset();
    offscreen_.reset();
    window_.reset();
    WallClock::Reset();  // whichever way this run ends, the clock no longer ticks with its engine
    engine_.reset();
}

std::unique_ptr<GameSession> GameSession::Open(const AppOptions& options, int& exitCode) {
    exitCode = 0;
    if (!options.dataDir.empty() && !SetDataDir(options.dataDir)) {
        std::fprintf(stderr, "pelloria: cannot use data directory %s\n", options.dataDir.c_str());
        return exitCode = 1, nullptr;
    }
    if (!options.resources.empty() && !Res().SetRoot(options.resources)) {
        std::fprintf(stderr, "pelloria: no resources folder at %s\n", options.resources.c_str());
        return exitCode = 1, nullptr;
    }
    // Missing or damaged resources are an installation error: say what is missing and stop.
    if (std::vector<std::string> problems = Res().CheckInstalled(options.scene, options.scene == "Scenes/Main");
        !problems.empty()) {
        std::fprintf(stderr, "pelloria: the game's resources in %s are missing or damaged; reinstall the game\n",
                     Res().Root().string().c_str());
        for (const std::string& p : problems) std::fprintf(stderr, "pelloria:   %s\n", p.c_str());
        return exitCode = 3, nullptr;
    }
    if (options.scene == "Scenes/Main") {
        if (const std::string problem = level_database::CheckPackagedDatabase(); !problem.empty()) {
            std::fprintf(stderr, "pelloria: %s; reinstall the game\n", problem.c_str());
            return exitCode = 3, nullptr;
        }
    }
    if (options.seedGiven) Random::InitState(options.seed);
    PlatformProfile profile = PlatformProfile::Android;
    Platform::ParseProfile(options.platform, profile);
    Platform::SetProfile(profile);
    if (!options.safeArea.empty()) {
        SafeAreaInsets insets;
        if (!Platform::ParseSafeArea(options.safeArea, insets)) {
            std::fprintf(stderr, "pelloria: --safe-area needs TOP,BOTTOM[,LEFT,RIGHT]\n");
            return exitCode = 2, nullptr;
        }
        Platform::SetSafeArea(insets);
    }

    // Ad networks: the test network on the phones, none on the desktop profile, unless asked.
    std::string ads = options.ads.empty() ? (profile == PlatformProfile::Desktop ? "none" : "test") : options.ads;
    AdLogicManager::networks = ads == "none" ? AdNetworks::None : AdNetworks::Test;
    if (ads.rfind("test:", 0) == 0) {
        std::string error;
        if (!TestAdSettings::Parse(ads.substr(5), TestAdNetwork::settings, error)) {
            std::fprintf(stderr, "pelloria: --ads %s: %s\n", ads.c_str(), error.c_str());
            return exitCode = 2, nullptr;
        }
    }
    AdLogicManager::configUrlOverride = options.configUrl;

    std::unique_ptr<GameSession> session(new GameSession());
    session->options_ = options;
    EngineOptions eo;
    eo.headless = options.headless;
    PhysicsEngine physics = PhysicsEngine::Balls;
    ParsePhysicsEngine(options.physics, physics);
    PhysicsWorld::SetDefaultEngine(physics);
    session->engine_ = std::make_unique<Engine>(eo);
    Engine& engine = *session->engine_;
    // Headless runs pass calendar time at the pace of the game's own time.
    if (options.headless) WallClock::SetTickSource([&engine] { return engine.UnscaledTime(); });
    if (options.clockGiven) WallClock::Set(options.clock);
    Http().Attach(engine);

    if (options.headless) {
        int w = options.screenWidth > 0 ? options.screenWidth : 720;
        int h = options.screenHeight > 0 ? options.screenHeight : 1280;
        Platform::SetScreenSize({float(w), float(h)});
        Platform::SetUrlMode(Platform::UrlMode::Record);
        session->offscreen_ = Renderer::CreateOffscreen(w, h);
        if (session->offscreen_) session->offscreen_->Attach(engine);  // draws on demand (screenshots)
    } else {
        WindowOptions wo;
        wo.width = options.screenWidth;
        wo.height = options.screenHeight;
        wo.needDisplay = true;
        std::string whyNot;
        session->window_ = Window::Create(engine, wo, &whyNot);
        if (!session->window_) {
            std::fprintf(stderr, "pelloria: no window can be opened: %s (pelloria --headless runs the game without one)\n",
                         whyNot.c_str());
            return exitCode = 1, nullptr;
        }
        Platform::SetSendToBackgroundHook([] {
            if (auto* w = Window::Current()) w->Minimize();
        });
        Platform::SetUrlMode(Platform::UrlMode::System);
        Platform::SetTextInputHook([](bool active) {
            if (active) SDL_StartTextInput();
            else SDL_StopTextInput();
        });
        SDL_StopTextInput();  // SDL starts it with the window; the keyboard shows only for a focused field
        Audio::Instance().Open();  // silent, with one log line, when there is no device
    }
    EventSystem::Install(engine);

    if (options.editor && !options.editorOut.empty()) {
        std::error_code ec;  // a later change of the working directory must not move the editor's files
        UIEdit::SetOutputFolder(std::filesystem::absolute(options.editorOut, ec).string());
    }
    if (Res().Exists(options.scene, ResourceKind::Template)) {
        std::string error;
        if (!Instantiate(options.scene, engine.SceneRoot(), &error)) {
            std::fprintf(stderr, "pelloria: the scene %s could not be loaded (%s); reinstall the game\n",
                         options.scene.c_str(), error.c_str());
            return exitCode = 3, nullptr;
        }
    }
    return session;
}

std::unique_ptr<Automation> GameSession::MakeAutomation() {
    auto automation = std::make_unique<Automation>(*engine_);
    AutomationHooks& gHooks = GameAutomationHooks();
    automation->topProvider = [&gHooks] { return gHooks.top ? gHooks.top() : Automation::Json{{"top", nullptr}, {"popups", Automation::Json::object()}}; };
    automation->stateProvider = [&gHooks] { return gHooks.state ? gHooks.state() : Automation::Json::object(); };
    automation->screenshotHandler = [](const std::string& file, std::string& error) {
        Renderer* r = Renderer::Current();
        if (!r) return error = "no renderer", false;
        return r->Screenshot(file, &error);
    };
    return automation;
}

int RunGame(const AppOptions& options) {
    int code = 0;
    std::unique_ptr<GameSession> session = GameSession::Open(options, code);
    if (!session) return code;
    Engine& engine = session->GetEngine();
    if (options.automation) {
        session->MakeAutomation()->Run(std::cin, std::cout);
    } else if (options.headless) {
        if (options.frames >= 0) engine.RunFrames(int(options.frames));
        else
            while (!engine.QuitRequested()) engine.RunFrame(Engine::kHeadlessFrame);
    } else {
        RunWindowed(engine);
    }
    return 0;
}
