#pragma once
#include <cstdint>
#include <string>

struct AppOptions {
    bool headless = false;
    bool automation = false;
    bool help = false;
    std::string dataDir;     // empty: the per-user data directory
    std::string resources;   // empty: resources/ beside the binary
    std::string platform = "android";  // the desktop build emulates the phone
    uint64_t seed = 0;
    bool seedGiven = false;
    int screenWidth = 0, screenHeight = 0;  // 0: window default / 720 x 1280 headless
    long frames = -1;                       // headless without automation: frames to run (-1 forever)
    std::string scene = "Scenes/Main";
    std::string safeArea;                   // "top,bottom[,left,right]" insets emulating a notch
};

// Parses the command line; false with a message on a bad option.
bool ParseAppOptions(int argc, char** argv, AppOptions& out, std::string& error);
const char* AppUsage();
