#pragma once
#include <cstdint>
#include <span>
#include <string>

struct AppOptions {
    bool headless = false;
    bool automation = false;
    bool help = false;
    bool version = false;
    std::string dataDir;     // empty: the per-user data directory
    std::string resources;   // empty: the resources installed with the game
    std::string platform = "android";  // the desktop build emulates the phone
    uint64_t seed = 0;
    bool seedGiven = false;
    int screenWidth = 0, screenHeight = 0;  // 0: window default / 720 x 1280 headless
    long frames = -1;                       // headless without automation: frames to run (-1 forever)
    std::string scene = "Scenes/Main";
    int64_t clock = 0;                      // --clock: the calendar clock starts there
    bool clockGiven = false;
    std::string safeArea;                   // "top,bottom[,left,right]" insets emulating a notch
    std::string ads;                        // "test[:settings]" or "none"; empty: by platform
    std::string configUrl;                  // remote ad configuration table; empty: the settings asset's
    bool editor = false;                    // the level editor instead of the game
    std::string editorOut;                  // empty: "Level" in the data directory
    std::string physics = "balls";          // --physics: the ball solver ("balls") or Box2D ("box2d")
};

// One command-line option: the parser and the usage text both read this table, so a new option is one
// row in AppOptions.cpp. `value` names the argument it takes (nullptr for a flag); `apply` stores it and
// returns false with a message when the value is unusable.
struct AppOptionSpec {
    const char* name;
    const char* value;
    const char* help;
    bool (*apply)(AppOptions& out, const char* value, std::string& error);
};
std::span<const AppOptionSpec> AppOptionTable();
// The automation commands the help lists: {command, what it does}.
std::span<const char* const[2]> AppAutomationCommands();

// Parses the command line; false with a message on a bad option.
bool ParseAppOptions(int argc, char** argv, AppOptions& out, std::string& error);
// The --help text: every option on a line, then the automation commands.
std::string AppUsage();
// The --version text, e.g. "pelloria 1.0.0".
std::string AppVersion();
