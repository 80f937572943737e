#pragma once
// The service library's log facade. Start-up switches it off in the release build.
#include <string>

class QZLog {
public:
    static constexpr const char* TAG = "[qz]";
    static constexpr int Enable_None = 0;
    static constexpr int Enable_Debug = 1;
    static constexpr int Enable_Info = 2;
    static constexpr int Enable_Warning = 4;
    static constexpr int Enable_Error = 8;
    // A request value, not a bit: every level.
    static constexpr int Enable_ALL = 16;

    // Enabled level bits; every level at start.
    static int flag;

    static void SetLogType(int level) { flag = level == Enable_ALL ? 15 : level; }
    // True when every bit of the level is enabled.
    static bool IsAllow(int level) { return (flag & level) == level; }
};
