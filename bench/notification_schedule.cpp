// Scheduling a long one-time hour list on the desktop scheduler, as the configuration's "timespan" can
// ask: milliseconds per SetOneTimeNotification call, schedule file writes and its size, for a few list
// lengths. The call runs on the main thread, within one frame.
//
//   bench_notification_schedule [--runs 5]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/DataDir.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/NotificationScheduler.h"
#include "services/notifications/NotificationManager.h"

int main(int argc, char** argv) {
    int runs = 5;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    engine::SetLogLevel(engine::LogLevel::Error);
    const auto dir =
        std::filesystem::temp_directory_path() / ("pelloria-bench-notify-" + std::to_string(getpid()));
    engine::SetDataDir(dir.string());
    engine::Engine eng;
    auto* manager = NotificationManager::Instance();
    std::printf("%8s %12s %8s %10s %8s\n", "pieces", "median ms", "writes", "file kB", "pending");
    for (int pieces : {100, 1000, 3000, 10000}) {
        std::string hours;
        for (int h = 1; h <= pieces; ++h) hours += std::to_string(h) + (h < pieces ? "," : "");
        std::vector<double> ms;
        int writes = 0;
        std::size_t pending = 0;
        for (int r = 0; r < runs; ++r) {
            const std::string file = engine::DataFile("notifications.json");
            std::filesystem::remove(file);
            auto scheduler = std::make_unique<engine::DesktopNotificationScheduler>(file);
            auto* desktop = scheduler.get();
            manager->configReady = [] { return false; };  // no pass of its own
            manager->Init(std::move(scheduler));
            const int before = desktop->Writes();
            const auto t0 = std::chrono::steady_clock::now();
            manager->SetOneTimeNotification(hours);
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            writes = desktop->Writes() - before;
            pending = desktop->Pending().size();
        }
        std::sort(ms.begin(), ms.end());
        const auto size = std::filesystem::file_size(engine::DataFile("notifications.json"));
        std::printf("%8d %12.3f %8d %10.1f %8zu\n", pieces, ms[ms.size() / 2], writes, double(size) / 1024,
                    pending);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
