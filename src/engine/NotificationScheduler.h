#pragma once
// The phone's local-notification scheduler. On the desktop the schedule is kept in a file of the data
// folder; notifications that fell due while the game was closed are reported ("received") at the next
// start and shown by whatever presenter the game installs (a click reports "clicked"). As on a phone, at
// most kMaxPending notifications stay pending, the soonest.
//
//     engine::DesktopNotificationScheduler s(engine::DataFile("notifications.json"));
//     s.onReceived = [](const std::vector<engine::ScheduledNotification>& due) { ... };
//     s.Initialize();                                       // reports what fell due since the last run
//     s.ScheduleOneTime(24 * 3600, "Pelloria", "Come back!", 24, {});
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

struct ScheduledNotification {
    int id = 0;
    std::int64_t fireAt = 0;    // seconds since the epoch
    std::int64_t interval = 0;  // seconds between repeats; 0 for a one-time notification
    std::string title, text;
    std::map<std::string, std::string> userData;
    int badge = 1;
};

// One one-time notification of a batch.
struct OneTimeNotification {
    std::int64_t secondsFromNow = 0;
    std::string title, text;
    int id = 0;
    std::map<std::string, std::string> userData;
};

class NotificationScheduler {
public:
    // Phones keep only so many notifications pending; the ones beyond would never fire.
    static constexpr std::size_t kMaxPending = 64;

    virtual ~NotificationScheduler() = default;
    // False when notifications cannot be used in this run.
    virtual bool Initialize() = 0;
    virtual void SetBadge(int number) = 0;
    // A notification with the same id replaces the earlier one.
    virtual void ScheduleOneTime(std::int64_t secondsFromNow, const std::string& title, const std::string& text, int id,
                                 const std::map<std::string, std::string>& userData) = 0;
    virtual void ScheduleRepeating(std::int64_t firstTime, std::int64_t intervalSeconds, const std::string& title,
                                   const std::string& text, int id,
                                   const std::map<std::string, std::string>& userData) = 0;
    // Several one-time notifications at once (an id twice: the first one counts). Schedulers that can
    // take them in one go override this.
    virtual void ScheduleOneTime(const std::vector<OneTimeNotification>& batch) {
        for (const auto& n : batch) ScheduleOneTime(n.secondsFromNow, n.title, n.text, n.id, n.userData);
    }
    virtual std::vector<ScheduledNotification> Pending() const = 0;

    std::function<void(const std::string& text)> onClicked;
    std::function<void(const std::vector<ScheduledNotification>&)> onReceived;
};

class DesktopNotificationScheduler : public NotificationScheduler {
public:
    // How a due notification is shown; call `clicked` when the player opens it.
    using Presenter = std::function<void(const ScheduledNotification&, std::function<void()> clicked)>;

    explicit DesktopNotificationScheduler(std::string path, std::function<std::int64_t()> now = {});

    bool Initialize() override;
    void SetBadge(int number) override;
    void ScheduleOneTime(std::int64_t secondsFromNow, const std::string& title, const std::string& text, int id,
                         const std::map<std::string, std::string>& userData) override;
    void ScheduleRepeating(std::int64_t firstTime, std::int64_t intervalSeconds, const std::string& title,
                           const std::string& text, int id, const std::map<std::string, std::string>& userData) override;
    // The whole batch with one write of the schedule file.
    void ScheduleOneTime(const std::vector<OneTimeNotification>& batch) override;
    using NotificationScheduler::ScheduleOneTime;
    std::vector<ScheduledNotification> Pending() const override { return mPending; }
    int Badge() const { return mBadge; }
    void SetPresenter(Presenter p) { mPresenter = std::move(p); }
    // How often the schedule file has been written by this object.
    int Writes() const { return mWrites; }

private:
    std::int64_t Now() const;
    void Load();
    bool Save() const;
    // Adds (or replaces by id) and keeps the soonest kMaxPending; then one write.
    void Put(std::vector<ScheduledNotification> list);

    std::string mPath;
    std::function<std::int64_t()> mNow;
    std::vector<ScheduledNotification> mPending;
    int mBadge = 0;
    Presenter mPresenter;
    mutable int mWrites = 0;
};

}  // namespace engine
