/*
 * Filters log lines by level bits, stamps the accepted ones and passes them to the matching engine
 * log call. The public helpers all end in Write, which asks IsAllow before Format does any work.
 */
#include "services/QZLog.h"

#include <ctime>

#include "engine/Log.h"

// 15 is 1 + 2 + 4 + 8, the four level bits together.
int QZLog::flag = 15;

int QZLog::StartupLevel() {
#ifdef NDEBUG
    return Enable_None;
#else
    // This is the request value 16, which must go through SetLogType to become 15; stored in flag
    // directly it would enable none of the four levels.
    return Enable_ALL;
#endif
}

bool QZLog::ParseLevel(std::string_view text, int& out) {
    if (text == "none") out = Enable_None;
    else if (text == "debug" || text == "all") out = 15;
    else if (text == "info") out = Enable_Info | Enable_Warning | Enable_Error;
    else if (text == "warning") out = Enable_Warning | Enable_Error;
    else if (text == "error") out = Enable_Error;
    else return false;
    // Reached only for a known word; otherwise out keeps its old value. "warning" gives 4 | 8 =
    // 12.
    return true;
}

std::string QZLog::Format(std::string_view tag, std::string_view text) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local);
    std::string line = stamp;
    line.append(tag);
    line += ' ';
    line.append(text);
    return line;
}

void QZLog::Write(int level, std::string_view tag, std::string_view text) {
    if (!IsAllow(level)) return;
    // The engine log's own threshold still applies: debug lines need PELLORIA_LOG=debug to show.
    const std::string line = Format(tag, text);
    switch (level) {
        case Enable_Debug: engine::LogDebug(line); break;
        case Enable_Info: engine::LogInfo(line); break;
        case Enable_Warning: engine::LogWarning(line); break;
        default: engine::LogError(line); break;
    }
}
