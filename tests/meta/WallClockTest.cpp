/*
 * Checks the wall clock's three jobs: turning ISO text into seconds and back, keeping a settable
 * time that runs on a tick source, and numbering local calendar days. Expected values are mostly
 * built with LocalMoment, so they hold in whatever time zone the tests run. The clock is shared
 * state, so a test that moves it must put it back.
 */
#include <gtest/gtest.h>

#include "engine/WallClock.h"

namespace wc = engine::WallClock;

namespace {

// Restores the clock on scope exit, even when a failed assertion returns early, so a changed time
// cannot leak into later tests.
struct ClockReset {
    ~ClockReset() { wc::Reset(); }
};

TEST(WallClock, ReadsIsoLocalTimesAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
    };
    for (const Case& c : {Case{"2027-01-05T09:00:00", true}, Case{"2027-01-05 09:00:00", true},
                          Case{"2027-01-05T09:00:00Z", true}, Case{"2028-02-29T00:00:00", true},
                          Case{"2027-02-29T00:00:00", false}, Case{"2027-13-01T00:00:00", false},
                          Case{"2027-01-05", false}, Case{"2027-01-05T25:00:00", false},
                          Case{"2027-01-05T09:00:00+01", false}, Case{"", false}, Case{"tomorrow", false},
                          Case{"1969-12-31T23:59:59", false}}) {
        SCOPED_TRACE(c.text);
        int64_t t = -1;
        EXPECT_EQ(wc::ParseIso(c.text, t), c.ok);
    }
    int64_t t = 0;
    ASSERT_TRUE(wc::ParseIso("2027-01-05T09:00:00", t));
    EXPECT_EQ(wc::FormatIso(t), "2027-01-05T09:00:00");
    // LocalMoment counts months from 0, so 0 here is the 01 of the text.
    EXPECT_EQ(t, wc::LocalMoment(2027, 0, 5, 9));
    // The Z makes this UTC: one day after the epoch is 86400 in every zone.
    ASSERT_TRUE(wc::ParseIso("1970-01-02T00:00:00Z", t));
    EXPECT_EQ(t, 86400);
}

TEST(WallClock, SetAdvanceAndTheTickSourceMoveTheCalendar) {
    ClockReset reset;
    double tick = 100;
    wc::SetTickSource([&] { return tick; });
    const int64_t start = wc::LocalMoment(2027, 0, 5, 9);
    wc::Set(start);
    EXPECT_EQ(wc::Now(), start);
    tick += 10.5;  // the clock runs on at the pace of its source
    // Readings are whole seconds: 10.5 ticks add 10.
    EXPECT_EQ(wc::Now(), start + 10);
    wc::Advance(4 * 3600);
    EXPECT_EQ(wc::Now(), start + 10 + 4 * 3600);
    wc::Advance(-3600);
    EXPECT_EQ(wc::Now(), start + 10 + 3 * 3600);
    // A new source keeps the reading.
    const int64_t before = wc::Now();
    // The source drops from 110.5 to 0, yet the reading must not jump back with it.
    wc::SetTickSource([] { return 0.0; });
    EXPECT_EQ(wc::Now(), before);
    wc::Reset();
    EXPECT_GT(wc::Now(), wc::LocalMoment(2024, 10, 1));  // the system clock again
}

TEST(WallClock, DayNumbersCountCalendarDaysAcrossMonthsAndYears) {
    struct Case {
        int y0, m0, d0, y1, m1, d1, days;
    };
    // With months from 0, {2028, 1, 28} to {2028, 2, 1} is 28 February to 1 March, 2 days because
    // of the leap day.
    for (const Case& c : {Case{2027, 0, 5, 2027, 0, 6, 1}, Case{2027, 0, 31, 2027, 1, 1, 1},
                          Case{2026, 11, 31, 2027, 0, 1, 1}, Case{2028, 1, 28, 2028, 2, 1, 2},
                          Case{2027, 0, 5, 2027, 1, 5, 31}}) {
        SCOPED_TRACE(testing::Message() << c.y0 << "-" << c.m0 + 1 << "-" << c.d0);
        // Late evening and early morning: the local date counts, not the hours between.
        const int64_t a = wc::LocalMoment(c.y0, c.m0, c.d0, 23, 59);
        const int64_t b = wc::LocalMoment(c.y1, c.m1, c.d1, 0, 1);
        EXPECT_EQ(wc::LocalDayNumber(b) - wc::LocalDayNumber(a), c.days);
    }
    EXPECT_EQ(wc::LocalDayNumber(wc::LocalMoment(1970, 0, 1, 12)), 0);
}

}  // namespace
