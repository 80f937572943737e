#pragma once
// The service library's log facade: every line carries the local time and a tag ("[qz]" unless a
// module names its own) and goes to the engine log only when its level is enabled.
//
//   QZLog::Debug("AdConfig OnInit Start.");            // "2026-05-01 12:00:00 [qz] AdConfig OnInit Start."
//   QZLog::Warning("AdSdk", "no adapter factory");      // module text as the tag
//   QZLog::SetLogType(QZLog::Enable_None);              // the release build: nothing from here on
#include <string>
#include <string_view>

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

    // Enable_ALL enables the four levels; any other value is taken as the bits to enable.
    static void SetLogType(int level) { flag = level == Enable_ALL ? 15 : level; }
    // True when every bit of the level is enabled (so Enable_None is always allowed).
    static bool IsAllow(int level) { return (flag & level) == level; }
    // The level start-up sets: none in the release build, every level in a debug build.
    static int StartupLevel();
    // "none", "debug", "info", "warning", "error" or "all": the bits from that level up (debug: all
    // four). False for any other text.
    static bool ParseLevel(std::string_view text, int& out);

    // Local time "yyyy-MM-dd HH:mm:ss ", the tag, one space, the text.
    static std::string Format(std::string_view tag, std::string_view text);

    static void Debug(std::string_view text) { Write(Enable_Debug, TAG, text); }
    static void Info(std::string_view text) { Write(Enable_Info, TAG, text); }
    static void Warning(std::string_view text) { Write(Enable_Warning, TAG, text); }
    static void Error(std::string_view text) { Write(Enable_Error, TAG, text); }
    static void Debug(std::string_view module, std::string_view text) { Write(Enable_Debug, module, text); }
    static void Info(std::string_view module, std::string_view text) { Write(Enable_Info, module, text); }
    static void Warning(std::string_view module, std::string_view text) { Write(Enable_Warning, module, text); }
    static void Error(std::string_view module, std::string_view text) { Write(Enable_Error, module, text); }

private:
    static void Write(int level, std::string_view tag, std::string_view text);
};
