/*
 * Writes log lines to stderr and to an optional sink. A message first has to reach the current
 * level, then loses its rich-text tags, and is then written under one mutex so that lines from
 * several threads don't mix. The starting level comes from the environment, read once during
 * static initialisation.
 */
#include "engine/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/Text.h"

namespace engine {
namespace {
std::mutex gLogMutex;
LogSink gSink;
LogLevel InitialLevel() {
    const char* env = std::getenv("PELLORIA_LOG");
    if (env && std::strcmp(env, "debug") == 0) return LogLevel::Debug;
    if (env && std::strcmp(env, "none") == 0) return LogLevel::None;
    return LogLevel::Info;
}
LogLevel gLevel = InitialLevel();
const char* LevelName(LogLevel l) {
    switch (l) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        default: return "";
    }
}
}  // namespace

void Log(LogLevel level, std::string_view message) {
    // A message whose own level is None is dropped whatever the threshold.
    if (level < gLevel || level == LogLevel::None) return;
    // Texts meant for the screen carry rich-text tags; a log reader wants the words.
    std::string line(message);
    if (line.find('<') != std::string::npos) line = Text::StripTags(line);
    std::lock_guard lock(gLogMutex);
    std::fprintf(stderr, "[%s] %s\n", LevelName(level), line.c_str());
    // The sink runs with the mutex held, and std::mutex is not recursive, so a sink must not call
    // Log or SetLogSink.
    if (gSink) gSink(level, line);
}

void SetLogLevel(LogLevel level) { gLevel = level; }
LogLevel GetLogLevel() { return gLevel; }
void SetLogSink(LogSink sink) {
    std::lock_guard lock(gLogMutex);
    gSink = std::move(sink);
}

}  // namespace engine
