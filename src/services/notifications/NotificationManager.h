#pragma once
// Schedules the local notifications that bring the player back: once per run, after the configuration
// is ready, from its "notification" entry (exe 0 none, 1 one-time at hour offsets, 2 daily).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/NotificationScheduler.h"
#include "engine/Task.h"
#include "shell/Singleton.h"

class NotificationManager : public Singleton<NotificationManager> {
public:
    using UserData = std::map<std::string, std::string>;

    static constexpr std::array<const char*, 5> notificationText = {
        "There is new game mode unlocked, come to play!",
        "I miss you so much. Please come back.",
        "Time to restart your daily challenge, good luck!",
        "Daily spin is ready! Good luck!",
        "Got tired? Now is the time to relax!",
    };
    static constexpr const char* notificationStr = "24,72,120,360,480,600";
    static constexpr const char* kTitle = "Pelloria";

    // Where the configuration comes from (set by the start-up wiring): ready, and one entry's options.
    std::function<bool()> configReady;
    std::function<UserData(const std::string& entry)> configEntry;
    // Calendar time (seconds since the epoch); the game's calendar clock when unset.
    std::function<std::int64_t()> now;

    // Subscribes to the scheduler's events, initialises it, clears the badge and starts SetNotification.
    void Init(std::unique_ptr<engine::NotificationScheduler> scheduler);
    engine::Task SetNotification();
    void SetOneTimeNotification(std::string timeSpan, const UserData& userData = {});
    void SetRepeatNotification(const std::string& timeSpan, const UserData& userData = {});
    void SubscribeTopic(const std::string&) {}

    engine::NotificationScheduler* Scheduler() const { return mScheduler.get(); }
    bool Scheduled() const { return mScheduled; }

private:
    std::int64_t Now() const;
    std::string PickText() const;

    std::unique_ptr<engine::NotificationScheduler> mScheduler;
    bool mScheduled = false;
};
