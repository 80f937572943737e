// pelloria: the game in a portrait window, or headless for tests, bots and benchmarks.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/AppOptions.h"
#include "app/GameApp.h"

int main(int argc, char** argv) {
    AppOptions options;
    std::string error;
    if (!ParseAppOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "pelloria: %s\n%s", error.c_str(), AppUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(AppUsage(), stdout);
        return 0;
    }
    return RunGame(options);
}
