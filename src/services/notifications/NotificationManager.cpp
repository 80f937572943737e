/*
 * Plans the local notifications of a run and reports taps and arrivals to the log and analytics.
 * Init takes ownership of the scheduler, hooks its events and starts SetNotification, a coroutine
 * that waits for the configuration and then hands its timespan to the one-time or the daily
 * planner. Both planners return at once while no scheduler is held, so Init has to come first. An
 * unset configReady means no waiting, and an unset configEntry means empty options.
 */
#include "services/notifications/NotificationManager.h"

#include <charconv>
#include <ctime>
#include <set>
#include <vector>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/WallClock.h"
#include "services/Utils.h"
#include "services/analytics/AnalyticsManager.h"

namespace {
void Debug(const std::string& line) { engine::LogDebug("[qz] " + line); }

void Analytics(const std::string& value) {
    if (auto* a = AnalyticsManager::Instance()) a->OnEvent("Notification", value);
}

// A whole number (optionally signed) and nothing else.
bool WholeNumber(const std::string& text, long long& out) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes a minus sign but no plus sign or leading blank, and p == last rejects
    // trailing text. It may store a value before the call fails: "12h" puts 12 in out and returns
    // false, so out must not be used after a failure.
    auto [p, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && p == last;
}


std::string Entry(const NotificationManager::UserData& d, const char* key) {
    auto it = d.find(key);
    return it == d.end() ? std::string() : it->second;
}
}  // namespace


std::int64_t NotificationManager::Now() const { return now ? now() : engine::WallClock::Now(); }

std::string NotificationManager::PickText() const {
    return notificationText[engine::Random::Range(0, int(notificationText.size()))];
}

void NotificationManager::Init(std::unique_ptr<engine::NotificationScheduler> scheduler) {
    mScheduler = std::move(scheduler);
    if (!mScheduler) return;
    mScheduler->onClicked = [](const std::string& text) {
        Analytics("OnNotificationClicked");
        Debug("NotificationManager " + text + " clicked");
    };
    mScheduler->onReceived = [](const std::vector<engine::ScheduledNotification>& list) {
        Debug("NotificationManager OnNotificationsReceived");
        Analytics("OnNotificationsReceived");
        for (const auto& n : list) Debug(n.text + " received/triggered");
    };
    if (!mScheduler->Initialize()) {
        Debug("NotificationManager init failed.");
        return;
    }
    mScheduler->SetBadge(0);
    StartTask(SetNotification());
}

engine::Task NotificationManager::SetNotification() {
    while (configReady && !configReady()) co_await engine::WaitSeconds(0.1f);
    const UserData options = configEntry ? configEntry("notification") : UserData{};
    long long exe = 1;
    if (auto it = options.find("exe"); it != options.end() && !WholeNumber(it->second, exe)) {
        engine::LogWarning("notification: exe \"" + it->second + "\" is not a number; using 1");
        // WholeNumber may have left leading digits here, as with "2x", so the default is put back.
        exe = 1;
    }
    if (exe == 0) co_return;
    UserData userData;
    if (const std::string img = Entry(options, "img"); !img.empty()) {
        userData["image_url"] = img;
        Debug("SetLocalNotification image url: " + img);
    }
    if (const std::string open = Entry(options, "open"); !open.empty()) {
        userData["open_url"] = open;
        Debug("SetLocalNotification open url: " + open);
    }
    const std::string timespan = Entry(options, "timespan");
    // Values other than 1 and 2, such as 3 or -1, schedule nothing.
    if (exe == 2) SetRepeatNotification(timespan, userData);
    else if (exe == 1) SetOneTimeNotification(timespan, userData);
}

void NotificationManager::SetOneTimeNotification(std::string timeSpan, const UserData& userData) {
    if (!mScheduler) return;
    if (timeSpan.empty()) timeSpan = notificationStr;
    const std::string text = PickText();
    // One batch for the whole list: one write of the schedule, each hour once; the scheduler keeps the
    // soonest it can hold.
    std::vector<engine::OneTimeNotification> batch;
    std::set<long long> seen;
    for (const std::string& piece : Utils::Split(timeSpan, ',')) {
        long long hours = 0;
        // Accepts 0 to 87600 hours, ten years of 365 days, which also keeps int(hours) in range. A
        // bad piece is dropped alone: "24,x,72" still gives 24 and 72.
        if (!WholeNumber(piece, hours) || hours < 0 || hours > 24LL * 365 * 10) continue;
        // The hour doubles as the notification id, so a repeated hour would produce two entries
        // with one id.
        if (!seen.insert(hours).second) continue;
        batch.push_back({.secondsFromNow = hours * 3600, .title = kTitle, .text = text, .id = int(hours),
                         .userData = userData});
    }
    if (!batch.empty()) mScheduler->ScheduleOneTime(batch);
    mScheduled = true;
}

void NotificationManager::SetRepeatNotification(const std::string& timeSpan, const UserData& userData) {
    if (!mScheduler) return;
    const std::string text = PickText();
    const std::int64_t now = Now();
    if (timeSpan.empty()) {
        mScheduler->ScheduleRepeating(now + 86400, 86400, kTitle, text, 1, userData);
        mScheduled = true;
        return;
    }
    Debug("SetRepeatNotification timespan: " + timeSpan);
    long long hour = 18;
    // A negative hour is no hour of the day: the default evening time.
    if (!WholeNumber(Utils::Split(timeSpan, ',').front(), hour) || hour < 0) hour = 18;
    // Only the first piece counts: "8,20" gives 8, "x" gives 18, and 24 or more gives midnight.
    if (hour >= 24) hour = 0;
    // Tomorrow at hour:00:00, local time.
    const std::tm today = engine::WallClock::Local(now);
    // tm_year counts from 1900 and is converted, while tm_mon stays zero-based. On the 31st the
    // day passed is 32, which LocalMoment has to carry into the next month.
    const std::int64_t first =
        engine::WallClock::LocalMoment(today.tm_year + 1900, today.tm_mon, today.tm_mday + 1, int(hour));
    mScheduler->ScheduleRepeating(first, 86400, kTitle, text, 1, userData);
    mScheduled = true;
}
