/*
 * Turns the command line into an AppOptions value and builds the help and version texts. One table
 * drives both jobs: the parser looks an argument up by name and calls the row's apply function,
 * and the usage text prints the same rows. The apply functions check a value, store it in the
 * caller's AppOptions and report a bad one through the shared error string. Settings that follow
 * from other settings are worked out after the last argument, so the order of options on the
 * command line does not affect them.
 */
#include "app/AppOptions.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#ifndef PELLORIA_VERSION
// Used when the build defines no version, so the file still compiles and the version text has a
// number to print.
#define PELLORIA_VERSION "0.0.0"
#endif

#include "engine/Platform.h"
#include "engine/WallClock.h"

namespace {
// Accepts the text only if the number fills it: "12" passes, while "12x" stops at the x, short of
// end, and fails. Empty text, a leading space or plus sign, and a number too large for long fail
// too. A minus sign is accepted, so callers check the range themselves.
bool ParseLong(const char* s, long& v) {
    auto end = s + std::strlen(s);
    auto r = std::from_chars(s, end, v);
    return r.ec == std::errc() && r.ptr == end;
}

// The constant false result lets an apply function set the message and reject the value in one
// return statement.
bool Fail(std::string& error, const char* message) {
    error = message;
    return false;
}

// Add an option here: name, its value (nullptr for a flag), one line of help, and what it stores.
const AppOptionSpec kOptions[] = {
    {"--help", nullptr, "print this help and exit (also -h)",
     [](AppOptions& o, const char*, std::string&) { return o.help = true; }},
    {"--version", nullptr, "print the version and exit",
     [](AppOptions& o, const char*, std::string&) { return o.version = true; }},
    {"--headless", nullptr, "run without a window or audio device, in fixed 1/60 s frames",
     [](AppOptions& o, const char*, std::string&) { return o.headless = true; }},
    {"--automation", nullptr, "headless, driven by JSON commands on stdin (see below)",
     [](AppOptions& o, const char*, std::string&) { return o.automation = true; }},
    {"--data-dir", "DIR", "keep saves here instead of the per-user data directory",
     [](AppOptions& o, const char* v, std::string&) { return o.dataDir = v, true; }},
    {"--resources", "DIR", "read the game's resources from DIR",
     [](AppOptions& o, const char* v, std::string&) { return o.resources = v, true; }},
    {"--seed", "N", "fix the random seed (non-negative integer)",
     [](AppOptions& o, const char* v, std::string& e) {
         long s = 0;
         if (!ParseLong(v, s) || s < 0) return Fail(e, "--seed needs a non-negative integer");
         o.seed = uint64_t(s);
         // The flag tells "--seed 0" apart from no seed at all, since the seed is 0 in both cases.
         return o.seedGiven = true;
     }},
    {"--platform", "android|ios|desktop", "which phone behaviours to emulate (default android)",
     [](AppOptions& o, const char* v, std::string& e) {
         std::string p = v;
         if (p != "android" && p != "ios" && p != "desktop")
             return Fail(e, "--platform must be android, ios or desktop");
         // The comma operator stores the text and then yields true, the success result; the string
         // rows below do the same.
         return o.platform = p, true;
     }},
    {"--screen", "WxH", "window or headless screen size in pixels, e.g. 1080x2340",
     [](AppOptions& o, const char* v, std::string& e) {
         std::string s = v;
         auto x = s.find('x');
         long w = 0, h = 0;
         // The tests run left to right, so the npos check must come first, before x is used to cut
         // the text. "1080x2340" splits into 1080 and 2340; "1080x23x4" fails because its second
         // part is "23x4". Both sides must lie in 64 to 8192, which also makes the narrowing to
         // int below lossless.
         if (x == std::string::npos || !ParseLong(s.substr(0, x).c_str(), w) ||
             !ParseLong(s.substr(x + 1).c_str(), h) || w < 64 || h < 64 || w > 8192 || h > 8192)
             return Fail(e, "--screen needs WxH, e.g. 1080x1920");
         o.screenWidth = int(w);
         o.screenHeight = int(h);
         return true;
     }},
    {"--safe-area", "TOP,BOTTOM[,LEFT,RIGHT]", "insets in pixels emulating a notch",
     [](AppOptions& o, const char* v, std::string& e) {
         // The parsed insets serve only as a check and are dropped; the options keep the text
         // itself.
         engine::SafeAreaInsets insets;
         if (!engine::Platform::ParseSafeArea(v, insets))
             return Fail(e, "--safe-area needs TOP,BOTTOM[,LEFT,RIGHT] in pixels, e.g. 80,40");
         return o.safeArea = v, true;
     }},
    {"--frames", "N", "headless without automation: run N frames, then quit",
     [](AppOptions& o, const char* v, std::string& e) {
         // Parses straight into the option, so a negative count is already stored when it is
         // refused. Zero is accepted, but the default of -1, run forever, cannot be asked for
         // explicitly.
         if (!ParseLong(v, o.frames) || o.frames < 0) return Fail(e, "--frames needs a count");
         return true;
     }},
    {"--scene", "TEMPLATE", "start on another scene template (default Scenes/Main)",
     [](AppOptions& o, const char* v, std::string&) { return o.scene = v, true; }},
    {"--ads", "test[:SETTINGS]|none", "ad networks: the test network (SETTINGS: delay=S;fail=N;video=S;skip=S) or none",
     [](AppOptions& o, const char* v, std::string& e) {
         std::string a = v;
         // rfind with position 0 is a prefix test: "test:delay=2" passes and "tests" does not. The
         // settings after the colon are not examined here.
         if (a != "none" && a != "test" && a.rfind("test:", 0) != 0)
             return Fail(e, "--ads must be test, test:SETTINGS or none");
         return o.ads = a, true;
     }},
    {"--config-url", "URL", "fetch the ad configuration table from URL (http or https)",
     [](AppOptions& o, const char* v, std::string& e) {
         std::string u = v;
         if (u.rfind("http://", 0) != 0 && u.rfind("https://", 0) != 0)
             return Fail(e, "--config-url needs an http:// or https:// address");
         return o.configUrl = u, true;
     }},
    {"--clock", "YYYY-MM-DDTHH:MM:SS", "start the calendar clock at this local date and time",
     [](AppOptions& o, const char* v, std::string& e) {
         if (!engine::WallClock::ParseIso(v, o.clock))
             return Fail(e, "--clock needs a local date and time like 2027-01-05T09:00:00");
         return o.clockGiven = true;
     }},
    {"--physics", "balls|box2d", "what moves the balls: the ball solver (default) or Box2D",
     [](AppOptions& o, const char* v, std::string& e) {
         std::string p = v;
         if (p != "balls" && p != "box2d") return Fail(e, "--physics must be balls or box2d");
         return o.physics = p, true;
     }},
    {"--editor", nullptr, "open the level editor instead of the game",
     [](AppOptions& o, const char*, std::string&) { return o.editor = true; }},
    {"--editor-out", "DIR", "folder the editor appends its level files to (default Level in the data folder)",
     [](AppOptions& o, const char* v, std::string& e) {
         // An empty editorOut stands for the default folder, so an empty argument is refused
         // rather than silently meaning that.
         if (!*v) return Fail(e, "--editor-out needs a folder");
         return o.editorOut = v, true;
     }},
};

// The automation commands, one per line, for the help text.
const char* const kAutomationCommands[][2] = {
    {R"({"cmd":"frames","n":N})", "run N frames"},
    {R"({"cmd":"seconds","s":S})", "run frames until S seconds of game time have passed"},
    {R"({"cmd":"tree"[,"path":P]})", "every active node below the root or P"},
    {R"({"cmd":"tap","path":P} or "x":X,"y":Y)", "press and release as a finger would"},
    {R"({"cmd":"pointer","phase":"down|move|up","x":X,"y":Y})", "one pointer event"},
    {R"({"cmd":"key","key":K})", "back, or an editing key of the focused text field (backspace, enter...)"},
    {R"({"cmd":"text","text":T})", "type T into the focused text field"},
    {R"({"cmd":"top"})", "the top view and its pop-ups"},
    {R"({"cmd":"state"})", "mode, pack, level, coins and the play screen's state"},
    {R"({"cmd":"pref","key":K})", "the raw saved text under K"},
    {R"({"cmd":"screenshot","file":F})", "render the current frame to a PNG"},
    {R"({"cmd":"clock"[,"set":ISO|"advance":S]})", "read, set or move the calendar clock"},
    {R"({"cmd":"quit"})", "end the program"},
};
}  // namespace

// The span views a static array, so it stays valid for the whole run and its length follows the
// table.
std::span<const AppOptionSpec> AppOptionTable() { return kOptions; }
std::span<const char* const[2]> AppAutomationCommands() { return kAutomationCommands; }

std::string AppVersion() { return std::string("pelloria ") + PELLORIA_VERSION + "\n"; }

std::string AppUsage() {
    // Columns as wide as the widest entry, so a new row never breaks the alignment.
    auto column = [](std::vector<std::string>& left, const std::vector<const char*>& right) {
        // Width is the longest left entry, so the unsigned subtraction below cannot wrap. With a
        // width of 20, an entry of 6 characters gets 16 spaces and the longest gets 2.
        size_t width = 0;
        for (const std::string& l : left) width = std::max(width, l.size());
        std::string out;
        for (size_t i = 0; i < left.size(); ++i)
            out += left[i] + std::string(width + 2 - left[i].size(), ' ') + right[i] + "\n";
        return out;
    };
    std::vector<std::string> names;
    std::vector<const char*> helps;
    for (const AppOptionSpec& o : kOptions) {
        names.push_back(std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : ""));
        helps.push_back(o.help);
    }
    std::string out = "usage: pelloria [OPTION]...\n\noptions:\n" + column(names, helps);
    // The option rows are already copied into out, so both lists can be reused; the commands then
    // get a column width of their own.
    names.clear();
    helps.clear();
    for (const auto& c : kAutomationCommands) {
        names.push_back(std::string("  ") + c[0]);
        helps.push_back(c[1]);
    }
    out += "\nautomation commands (with --automation: one JSON object a line in, one answer a line out):\n";
    return out + column(names, helps);
}

bool ParseAppOptions(int argc, char** argv, AppOptions& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-h") a = "--help";
        const AppOptionSpec* option = nullptr;
        for (const AppOptionSpec& o : kOptions)
            if (a == o.name) option = &o;
        if (!option) return error = "unknown option " + a, false;
        const char* value = nullptr;
        if (option->value) {
            if (i + 1 >= argc) return error = a + " needs a value", false;
            // The next argument is taken whatever it looks like: "--data-dir --headless" stores
            // "--headless" as the folder.
            value = argv[++i];
        }
        // Parsing stops at the first bad value, leaving the earlier options stored in out. A
        // repeated option is applied again, so its last value wins.
        if (!option->apply(out, value, error)) return false;
    }
    // Done after the loop so that the editor's scene replaces one given with --scene, whichever
    // came first.
    if (out.automation) out.headless = true;
    // The editor's scene is the game's with the editor opening in place of the home screen.
    if (out.editor) out.scene = "Scenes/Editor";
    return true;
}
