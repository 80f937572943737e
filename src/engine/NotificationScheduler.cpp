/*
 * Keeps a list of pending notifications in memory and mirrors it to a JSON file. The scheduling
 * calls turn their arguments into entries with absolute times and hand them to Put, which merges
 * by id and writes the file once. Initialize reads the file back, picks out what fell due, moves
 * repeating entries on, saves, and then runs the callbacks. It has to come before the first
 * scheduling call: until the old entries are loaded, a write replaces the file with only what this
 * object holds.
 */
#include "engine/NotificationScheduler.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <system_error>

#include "engine/Log.h"
#include "engine/WallClock.h"

namespace engine {

namespace {
constexpr std::int64_t kMaxSeconds = std::int64_t(1) << 40;  // far beyond any schedule; keeps sums in range
std::int64_t Clamp(std::int64_t v) { return std::clamp<std::int64_t>(v, -kMaxSeconds, kMaxSeconds); }
}  // namespace

DesktopNotificationScheduler::DesktopNotificationScheduler(std::string path, std::function<std::int64_t()> now)
    : mPath(std::move(path)), mNow(std::move(now)) {}

std::int64_t DesktopNotificationScheduler::Now() const {
    return mNow ? mNow() : WallClock::Now();
}

void DesktopNotificationScheduler::Load() {
    mPending.clear();
    std::ifstream in(mPath, std::ios::binary);
    if (!in) return;
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions switched off a parse error gives a discarded value, and is_object is false
    // for it as for a valid document of another kind, such as a list. Both end with no entries and
    // the badge as it was.
    nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (!j.is_object()) {
        LogWarning("notifications: the schedule file is damaged; starting an empty schedule");
        return;
    }
    if (j.contains("badge") && j["badge"].is_number_integer()) mBadge = j["badge"].get<int>();
    if (!j.contains("pending") || !j["pending"].is_array()) return;
    for (const auto& e : j["pending"]) {
        if (!e.is_object()) continue;
        ScheduledNotification n;
        try {
            // at throws when the key is missing and get when the type is wrong, so an entry
            // without a usable id or fireAt is dropped. The value calls below accept a missing key
            // but still throw on a wrong type.
            n.id = e.at("id").get<int>();
            n.fireAt = Clamp(e.at("fireAt").get<std::int64_t>());
            n.interval = Clamp(e.value("interval", std::int64_t(0)));
            n.title = e.value("title", std::string());
            n.text = e.value("text", std::string());
            n.badge = e.value("badge", 1);
            if (e.contains("userData") && e["userData"].is_object())
                for (auto& [k, v] : e["userData"].items())
                    if (v.is_string()) n.userData[k] = v.get<std::string>();
        } catch (const nlohmann::json::exception&) {
            continue;  // one bad entry does not lose the others
        }
        // Initialize treats 0 as one-time, so a negative interval ends up as a single
        // notification.
        if (n.interval < 0) n.interval = 0;
        mPending.push_back(std::move(n));
    }
}

bool DesktopNotificationScheduler::Save() const {
    nlohmann::json j;
    j["badge"] = mBadge;
    j["pending"] = nlohmann::json::array();
    for (const auto& n : mPending)
        j["pending"].push_back({{"id", n.id},
                                {"fireAt", n.fireAt},
                                {"interval", n.interval},
                                {"title", n.title},
                                {"text", n.text},
                                {"badge", n.badge},
                                {"userData", n.userData}});
    std::error_code ec;
    const std::filesystem::path path(mPath);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // Written beside and renamed, so a kill mid-write keeps the old schedule.
    const std::string tmp = mPath + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        // Text that is not valid UTF-8 gets replacement characters here; the default handler would
        // throw instead.
        out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (!out) {
            LogWarning("notifications: cannot write the schedule");
            return false;
        }
    }
    ++mWrites;
    std::filesystem::rename(tmp, mPath, ec);
    if (ec) LogWarning("notifications: cannot replace the schedule: " + ec.message());
    return !ec;
}

bool DesktopNotificationScheduler::Initialize() {
    Load();
    const std::int64_t now = Now();
    std::vector<ScheduledNotification> due;
    std::vector<ScheduledNotification> keep;
    for (auto& n : mPending) {
        if (n.fireAt > now) {
            keep.push_back(n);
            continue;
        }
        due.push_back(n);
        // The copy in due keeps the time that was missed; n moves on. With fireAt 100, interval 60
        // and now 250, missed is 150 / 60 + 1 = 3 and the next time is 280, which lies past now.
        if (n.interval > 0) {
            // A repeating one fires once for the whole time away, then keeps its rhythm.
            const std::int64_t missed = (now - n.fireAt) / n.interval + 1;
            n.fireAt = Clamp(n.fireAt + missed * n.interval);
            keep.push_back(n);
        }
    }
    mPending = std::move(keep);
    if (!due.empty()) {
        mBadge = std::min<std::int64_t>(std::int64_t(mBadge) + std::int64_t(due.size()), 99);
        // Saved before the handlers run, so once the write has succeeded a crash in one of them
        // does not report the same entries again at the next start. Handlers may also schedule,
        // since mPending is already complete.
        Save();
        if (onReceived) onReceived(due);
        if (mPresenter) {
            for (const auto& n : due) {
                const std::string text = n.text;
                auto clicked = onClicked;
                mPresenter(n, [clicked, text] {
                    if (clicked) clicked(text);
                });
            }
        }
    }
    return true;
}

void DesktopNotificationScheduler::SetBadge(int number) {
    mBadge = std::max(0, number);
    Save();
}

void DesktopNotificationScheduler::Put(std::vector<ScheduledNotification> list) {
    std::set<int> ids;
    std::vector<ScheduledNotification> added;
    added.reserve(list.size());
    for (auto& n : list)
        if (ids.insert(n.id).second) added.push_back(std::move(n));
    // Earlier ones with an id scheduled now are replaced; the rest stay.
    std::vector<ScheduledNotification> all;
    all.reserve(mPending.size() + added.size());
    for (auto& p : mPending)
        if (!ids.count(p.id)) all.push_back(std::move(p));
    for (auto& n : added) all.push_back(std::move(n));
    if (all.size() > kMaxPending) {
        // Sorting is needed only over the limit; a shorter list keeps its order. Being stable, the
        // sort lets entries that were pending before win over new ones with the same time when the
        // tail is cut.
        std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.fireAt < b.fireAt; });
        all.resize(kMaxPending);
    }
    mPending = std::move(all);
    Save();
}

void DesktopNotificationScheduler::ScheduleOneTime(std::int64_t secondsFromNow, const std::string& title,
                                                   const std::string& text, int id,
                                                   const std::map<std::string, std::string>& userData) {
    ScheduledNotification n;
    n.id = id;
    // A negative delay gives a time in the past, which the next Initialize reports as due.
    n.fireAt = Clamp(Now() + Clamp(secondsFromNow));
    n.title = title;
    n.text = text;
    n.userData = userData;
    Put({std::move(n)});
}

void DesktopNotificationScheduler::ScheduleOneTime(const std::vector<OneTimeNotification>& batch) {
    const std::int64_t now = Now();
    std::vector<ScheduledNotification> list;
    list.reserve(batch.size());
    for (const auto& b : batch) {
        ScheduledNotification n;
        n.id = b.id;
        n.fireAt = Clamp(now + Clamp(b.secondsFromNow));
        n.title = b.title;
        n.text = b.text;
        n.userData = b.userData;
        list.push_back(std::move(n));
    }
    Put(std::move(list));
}

void DesktopNotificationScheduler::ScheduleRepeating(std::int64_t firstTime, std::int64_t intervalSeconds,
                                                     const std::string& title, const std::string& text, int id,
                                                     const std::map<std::string, std::string>& userData) {
    ScheduledNotification n;
    n.id = id;
    // firstTime is a point in time, not a delay as in ScheduleOneTime. An interval of 10 is raised
    // to 60, and one of 0 or less as well, so the entry does repeat.
    n.fireAt = Clamp(firstTime);
    n.interval = std::max<std::int64_t>(60, Clamp(intervalSeconds));
    n.title = title;
    n.text = text;
    n.userData = userData;
    Put({std::move(n)});
}

}  // namespace engine
