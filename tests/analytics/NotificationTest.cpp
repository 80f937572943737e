// The local notifications: what the configuration schedules, and what the desktop scheduler reports at
// the next start.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../shell/TempDataDir.h"
#include "engine/DataDir.h"
#include "engine/Engine.h"
#include "engine/NotificationScheduler.h"
#include "engine/Random.h"
#include "engine/WallClock.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/notifications/NotificationManager.h"

namespace {

using UserData = NotificationManager::UserData;

// Takes the month as 1 to 12 and hands LocalMoment a count from zero, so January goes in as 0.
std::int64_t LocalTime(int year, int month, int day, int hour, int minute) {
    return engine::WallClock::LocalMoment(year, month - 1, day, hour, minute);
}

// Each test moves time by changing `clock`, which the manager and every scheduler built here read
// through a lambda. A second scheduler on the same notifications.json plays the next start of the
// game.
class NotificationTest : public ::testing::Test {
protected:
    // A fixed seed makes whatever draws from engine::Random repeat from run to run.
    void SetUp() override { engine::Random::InitState(7); }

    // Runs the manager's scheduling pass with the given "notification" options (none: no entry at all).
    std::vector<engine::ScheduledNotification> Schedule(const UserData* options) {
        // The manager is a shared instance, so its hooks are set anew on every call. The
        // configEntry hook keeps the pointer and not a copy: the options must outlive any later
        // question to it.
        auto* m = NotificationManager::Instance();
        m->configReady = [] { return true; };
        m->configEntry = [options](const std::string& entry) {
            return entry == "notification" && options ? *options : UserData{};
        };
        m->now = [this] { return clock; };
        auto scheduler = std::make_unique<engine::DesktopNotificationScheduler>(engine::DataFile("notifications.json"),
                                                                                [this] { return clock; });
        m->Init(std::move(scheduler));
        // The scheduling pass gets two frames to run before its result is read.
        eng.RunFrames(2);
        auto pending = m->Scheduler()->Pending();
        // The tests compare by index, so the list is put in id order and does not depend on how
        // the scheduler stores it.
        std::sort(pending.begin(), pending.end(), [](auto& a, auto& b) { return a.id < b.id; });
        return pending;
    }

    // Declared before the engine, so the data directory is set up first and is still there while
    // the engine is torn down.
    TempDataDir dir;
    engine::Engine eng;
    // Half past nine in the morning: a daily notice counted from the next midnight then differs
    // from one counted from now.
    std::int64_t clock = LocalTime(2027, 1, 5, 9, 30);
};

TEST_F(NotificationTest, WithoutAnEntryTheDefaultHoursAreScheduledWithOneText) {
    const auto pending = Schedule(nullptr);
    const std::vector<int> hours = {24, 72, 120, 360, 480, 600};
    ASSERT_EQ(pending.size(), hours.size());
    std::set<std::string> texts;
    for (size_t i = 0; i < hours.size(); ++i) {
        // A one-time notice has its hour count as its id, and the same number gives its time: id
        // 72 fires 72 * 3600 = 259200 seconds after the clock.
        EXPECT_EQ(pending[i].id, hours[i]);
        EXPECT_EQ(pending[i].fireAt, clock + hours[i] * 3600);
        EXPECT_EQ(pending[i].interval, 0);
        EXPECT_EQ(pending[i].title, "Pelloria");
        texts.insert(pending[i].text);
    }
    // One entry in the set means all six notices carry the same text. Which one was picked is left
    // open; it only has to come from the manager's list.
    ASSERT_EQ(texts.size(), 1u);
    const auto& all = NotificationManager::notificationText;
    EXPECT_NE(std::find(all.begin(), all.end(), *texts.begin()), all.end());
}

TEST_F(NotificationTest, TheEntryChoosesOneTimeDailyOrNothing) {
    const std::int64_t tomorrow = LocalTime(2027, 1, 6, 0, 0);
    // ids and fireAt pair up by index and must be in id order, as Schedule returns them; the
    // interval holds for all notices of the case.
    struct Case {
        UserData options;
        std::vector<int> ids;
        std::vector<std::int64_t> fireAt;
        std::int64_t interval;
    };
    // With "exe" 1 the timespan lists hours from now, and a piece that is no number is skipped.
    // With 2 it is the hour of a daily notice with id 1, starting tomorrow: 20 gives 20:00, 30 is
    // past the day and gives midnight, while a word or a negative number gives 18:00. Without a
    // timespan the daily one starts 24 hours from now. The values 0 and 3 schedule nothing.
    const std::vector<Case> cases = {
        {{{"exe", "1"}, {"timespan", "12,x,48"}}, {12, 48}, {clock + 12 * 3600, clock + 48 * 3600}, 0},
        {{{"exe", "2"}, {"timespan", "20"}}, {1}, {tomorrow + 20 * 3600}, 86400},
        {{{"exe", "2"}, {"timespan", "30"}}, {1}, {tomorrow}, 86400},
        {{{"exe", "2"}, {"timespan", "evening"}}, {1}, {tomorrow + 18 * 3600}, 86400},
        {{{"exe", "2"}, {"timespan", "-3"}}, {1}, {tomorrow + 18 * 3600}, 86400},
        {{{"exe", "2"}}, {1}, {clock + 86400}, 86400},
        {{{"exe", "3"}, {"timespan", "12"}}, {}, {}, 0},
        {{{"exe", "0"}}, {}, {}, 0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // All cases share one file, so it is removed first; otherwise notices saved by the case
        // before could turn up in this one.
        std::filesystem::remove(engine::DataFile("notifications.json"));
        const auto pending = Schedule(&cases[i].options);
        ASSERT_EQ(pending.size(), cases[i].ids.size());
        for (size_t k = 0; k < pending.size(); ++k) {
            EXPECT_EQ(pending[k].id, cases[i].ids[k]);
            EXPECT_EQ(pending[k].fireAt, cases[i].fireAt[k]);
            EXPECT_EQ(pending[k].interval, cases[i].interval);
        }
    }
}

TEST_F(NotificationTest, ImageAndOpenLinksTravelAsUserData) {
    const UserData options = {{"exe", "1"}, {"timespan", "5"}, {"img", "https://example.invalid/p.png"},
                              {"open", "https://example.invalid/"}};
    const auto pending = Schedule(&options);
    ASSERT_EQ(pending.size(), 1u);
    // The entry's "img" and "open" arrive under other keys, image_url and open_url. A missing key
    // makes at() throw, which fails the test.
    EXPECT_EQ(pending[0].userData.at("image_url"), "https://example.invalid/p.png");
    EXPECT_EQ(pending[0].userData.at("open_url"), "https://example.invalid/");
}

TEST_F(NotificationTest, WhatFellDueWhileAwayIsReportedShownAndClickedOnce) {
    Schedule(nullptr);  // one-time notices at 24 ... 600 hours
    // Adds the daily notice with id 1, first due on 6 January at 20:00. By 9 January at 9:30 it
    // has come due on three evenings, yet it must be reported once.
    NotificationManager::Instance()->SetRepeatNotification("20", {});
    // Four days later the game starts again.
    clock += 4 * 86400;
    engine::DesktopNotificationScheduler next(engine::DataFile("notifications.json"), [this] { return clock; });
    std::vector<int> received;
    std::vector<std::string> clicked;
    std::vector<std::function<void()>> shown;
    // The callbacks and the presenter are set before Initialize, because that call is what reports
    // the notices that fell due.
    next.onReceived = [&](const std::vector<engine::ScheduledNotification>& due) {
        for (auto& n : due) received.push_back(n.id);
    };
    next.onClicked = [&](const std::string& text) { clicked.push_back(text); };
    next.SetPresenter([&](const engine::ScheduledNotification&, std::function<void()> click) { shown.push_back(click); });
    ASSERT_TRUE(next.Initialize());
    std::sort(received.begin(), received.end());
    // 24 and 72 hours have passed, and the daily one (which fired once for the whole time away).
    EXPECT_EQ(received, (std::vector<int>{1, 24, 72}));
    // Stops the test here if nothing was shown, since the next line calls the first click
    // function.
    ASSERT_EQ(shown.size(), 3u);
    shown[0]();
    EXPECT_EQ(clicked.size(), 1u);
    // The badge counts the three notices shown, and the one click has not lowered it.
    EXPECT_EQ(next.Badge(), 3);
    // The one-time ones are gone, the daily one moved past now, the later ones wait.
    std::vector<int> left;
    for (auto& n : next.Pending()) {
        left.push_back(n.id);
        EXPECT_GT(n.fireAt, clock);
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<int>{1, 120, 360, 480, 600}));

    // A second start at the same moment reports nothing again.
    engine::DesktopNotificationScheduler again(engine::DataFile("notifications.json"), [this] { return clock; });
    // The first start must have saved the schedule with the reported notices removed or moved on,
    // or this one would report them again.
    int reports = 0;
    again.onReceived = [&](auto&) { ++reports; };
    again.Initialize();
    EXPECT_EQ(reports, 0);
}

TEST_F(NotificationTest, ReceivingAndClickingSendTheirAnalyticsEvents) {
    const UserData options = {{"exe", "1"}, {"timespan", "1"}};
    Schedule(&options);
    // Two hours on, the notice set for one hour is due.
    clock += 2 * 3600;
    auto* m = NotificationManager::Instance();
    // The cast holds because Schedule gave the manager a DesktopNotificationScheduler.
    auto* scheduler = static_cast<engine::DesktopNotificationScheduler*>(m->Scheduler());
    std::function<void()> click;
    scheduler->SetPresenter([&](const engine::ScheduledNotification&, std::function<void()> c) { click = c; });
    // Initialize on the manager's own scheduler, with the clock moved on, reports the due notice
    // through the callbacks the manager installed and hands the presenter its click.
    ASSERT_TRUE(scheduler->Initialize());
    ASSERT_TRUE(click);
    click();
    std::vector<std::string> values;
    // Other events may have been sent as well, so only those named "Notification" are compared, in
    // the order they were sent.
    for (auto& [name, value] : AnalyticsManager::Instance()->sentEvents)
        if (name == "Notification") values.push_back(value);
    EXPECT_EQ(values, (std::vector<std::string>{"OnNotificationsReceived", "OnNotificationClicked"}));
}

// A long hour list: one write of the schedule for the whole call, each hour once, and only as many
// pending as a phone keeps, the soonest; what was pending before and is later than those goes too.
TEST_F(NotificationTest, ALongHourListIsOneWriteOfTheSoonestWithoutRepeats) {
    std::string hours;
    // The hours run downwards from 3000, so keeping the first ones read would not pass for keeping
    // the soonest.
    for (int h = 3000; h >= 1; --h) hours += std::to_string(h) + ",";
    hours += "5,7,005,x,-2";  // repeats (005 is hour 5) and pieces that are no hours
    const UserData none = {{"exe", "0"}};
    Schedule(&none);  // the manager and its scheduler, nothing scheduled yet
    auto* m = NotificationManager::Instance();
    auto* scheduler = static_cast<engine::DesktopNotificationScheduler*>(m->Scheduler());
    // Due in 30 days, which is hour 720 and later than the hours that are kept, so this notice
    // must give way. Its id 9999 lies outside the listed hours and cannot be mistaken for one.
    scheduler->ScheduleRepeating(clock + 30 * 86400, 86400, "Pelloria", "daily", 9999, {});
    // Setting up may already have written the file, so only the difference counts.
    const int writesBefore = scheduler->Writes();
    m->SetOneTimeNotification(hours);
    EXPECT_EQ(scheduler->Writes(), writesBefore + 1);
    auto pending = scheduler->Pending();
    ASSERT_EQ(pending.size(), engine::NotificationScheduler::kMaxPending);
    std::sort(pending.begin(), pending.end(), [](auto& a, auto& b) { return a.fireAt < b.fireAt; });
    // Sorted by time, index 0 must be hour 1, index 1 hour 2 and so on without a gap, which also
    // shows that the daily notice is gone.
    for (size_t i = 0; i < pending.size(); ++i) {
        EXPECT_EQ(pending[i].id, int(i) + 1);
        EXPECT_EQ(pending[i].fireAt, clock + std::int64_t(i + 1) * 3600);
    }
    // The file holds the same, and a restart reads it back.
    engine::DesktopNotificationScheduler next(engine::DataFile("notifications.json"), [this] { return clock; });
    ASSERT_TRUE(next.Initialize());
    EXPECT_EQ(next.Pending().size(), engine::NotificationScheduler::kMaxPending);
    EXPECT_LT(std::filesystem::file_size(engine::DataFile("notifications.json")), 16u * 1024);

    // Scheduled again (the next start): ids replace their earlier notification, nothing doubles.
    m->SetOneTimeNotification("2,1,2");
    pending = scheduler->Pending();
    // Hours 1 and 2 were already pending, so the count stays at the limit; as many distinct ids as
    // notices means that none is there twice.
    EXPECT_EQ(pending.size(), engine::NotificationScheduler::kMaxPending);
    std::set<int> ids;
    for (auto& n : pending) ids.insert(n.id);
    EXPECT_EQ(ids.size(), pending.size());
}

TEST(NotificationFile, ADamagedScheduleStartsEmptyAndKeepsGoodEntries) {
    TempDataDir dir;
    const std::string path = engine::DataFile("notifications.json");
    struct Case {
        const char* text;
        size_t pending;
    };
    // Text that does not parse and a "pending" that is no list both give an empty schedule. An
    // entry with a word for its time is dropped without its neighbour, and one with a negative
    // interval is kept with the interval raised to at least 0.
    const Case cases[] = {
        {"{{{{", 0},
        {R"({"pending":[{"id":1,"fireAt":"soon"},{"id":2,"fireAt":9999999999}]})", 1},
        {R"({"pending":[{"id":3,"fireAt":9999999999,"interval":-5}]})", 1},
        {R"({"pending":7})", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before the scheduler opens the file.
        std::ofstream(path, std::ios::trunc) << c.text;
        // The clock stands before 9999999999, so the good entries are still pending and do not
        // fall due during Initialize.
        engine::DesktopNotificationScheduler s(path, [] { return std::int64_t(1'800'000'000); });
        EXPECT_TRUE(s.Initialize());
        EXPECT_EQ(s.Pending().size(), c.pending);
        for (auto& n : s.Pending()) EXPECT_GE(n.interval, 0);
    }
}

}  // namespace

#include "engine/Button.h"
#include "engine/Text.h"
#include "services/notifications/UINotificationToast.h"

namespace {

// Both posts go to the same canvas and are served by one toast, which holds the second notice back
// until the first has gone.
TEST(NotificationToast, NoticesShowOneAfterAnotherAndATapOpensOnlyTheShownOne) {
    TempDataDir dir;
    engine::Engine eng;
    engine::Node* canvas = eng.SceneRoot()->CreateChild("Canvas");
    canvas->SetAnchors({0, 0}, {1, 1});
    std::vector<std::string> opened;
    UINotificationToast::Post(canvas, "Pelloria", "first", [&] { opened.push_back("first"); });
    UINotificationToast::Post(canvas, "Pelloria", "second", [&] { opened.push_back("second"); });
    eng.RunFrames(2);
    auto* toast = canvas->GetComponentInChildren<UINotificationToast>();
    ASSERT_TRUE(toast);
    EXPECT_TRUE(toast->mStrip->ActiveSelf());
    EXPECT_EQ(toast->mText->text, "first");
    toast->mButton->Click();
    // A second tap on the same notice must neither run its action again nor reach the one waiting
    // behind it.
    toast->mButton->Click();
    eng.RunFrames(40);  // the tapped notice goes, the next one comes
    EXPECT_EQ(toast->mText->text, "second");
    EXPECT_TRUE(toast->mStrip->ActiveSelf());
    eng.RunFrames(60 * 5);  // not tapped: it goes by itself
    EXPECT_FALSE(toast->mStrip->ActiveSelf());
    // The second notice left without a tap, so its action never ran.
    EXPECT_EQ(opened, (std::vector<std::string>{"first"}));
    EXPECT_EQ(toast->Waiting(), 0u);
}

}  // namespace
