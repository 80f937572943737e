// pelloria: the game in a portrait window, or headless for tests, bots and benchmarks.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/AppOptions.h"
#include "app/GameApp.h"
#ifdef __EMSCRIPTEN__
#include "app/web/WebApp.h"
#endif

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
    // In a page: no command line to answer, the page's frames run the game.
    return RunGameInBrowser(argc, argv);
#endif
    AppOptions options;
    std::string error;
    if (!ParseAppOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "pelloria: %s\n(pelloria --help lists the options)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(AppUsage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(AppVersion().c_str(), stdout);
        return 0;
    }
    return RunGame(options);
}
