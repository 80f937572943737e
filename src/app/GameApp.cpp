#include "app/GameApp.h"

#include <iostream>

#include "engine/Automation.h"
#include "engine/DataDir.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"

int RunGame(const AppOptions& options) {
    using namespace engine;
    if (!options.dataDir.empty() && !SetDataDir(options.dataDir)) return 1;
    if (options.seedGiven) Random::InitState(options.seed);

    EngineOptions eo;
    eo.headless = options.headless;
    Engine engine(eo);

    if (options.automation) {
        Automation automation(engine);
        automation.Run(std::cin, std::cout);
    } else if (options.headless) {
        if (options.frames >= 0) engine.RunFrames(int(options.frames));
        else
            while (!engine.QuitRequested()) engine.RunFrame(Engine::kHeadlessFrame);
    }
    PrefStore::Reset();
    return 0;
}
