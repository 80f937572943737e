// The daily login and the free gift against a device clock a player moves: back never pays, forward
// again up to where it was pays nothing twice, and a real new day (or four real hours) still pays.
#include <gtest/gtest.h>

#include <string>

#include "../common/RecordStore.h"
#include "data/DataLogin.h"
#include "data/DataUser.h"
#include "data/Payments.h"
#include "engine/WallClock.h"
#include "menus/UITipDailyLogin.h"

namespace wc = engine::WallClock;

namespace {

class RewardClockTest : public testing_support::RecordStore {
protected:
    // What a start of the game on that date pays: the login pop-up's day, if one is due.
    int StartOn(int year, int month0, int day, int hour = 12) {
        wc::Set(wc::LocalMoment(year, month0, day, hour));
        Restart();
        const int due = DataLogin::Instance()->PendingLoginDay();
        if (due > 0) payments::CollectLoginReward(due, UITipDailyLogin::mRewardCount[size_t(due - 1)]);
        return due;
    }
    static int Coins() { return DataUser::Instance()->GetUserData().coins; }
};

TEST_F(RewardClockTest, ALoginDayIsPaidOnceHoweverTheClockIsMovedBackAndForth) {
    ASSERT_EQ(StartOn(2027, 0, 5), 1);
    ASSERT_EQ(Coins(), 25);
    // The farming loop: a day back, then forward to today again, many times over.
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(StartOn(2027, 0, 4), 0) << "a clock moved back opens no reward";
        EXPECT_EQ(StartOn(2027, 0, 5), 0) << "today was paid already";
        EXPECT_EQ(StartOn(2027, 0, 5, 23), 0);
    }
    EXPECT_EQ(Coins(), 25);
    EXPECT_EQ(Text("SevenDaysLoginDay"),
              "{\"lastLoginDay\":" + std::to_string(wc::LocalDayNumber(wc::Now())) + "}");
    // The next real day goes on with the run.
    EXPECT_EQ(StartOn(2027, 0, 6), 2);
    EXPECT_EQ(Coins(), 75);

    // A clock put a week ahead pays that day as the date says, then nothing until the clock passes it.
    EXPECT_EQ(StartOn(2027, 0, 13), 1) << "days were missed: the run starts again";
    EXPECT_EQ(Coins(), 100);
    for (int day : {6, 7, 12, 13}) EXPECT_EQ(StartOn(2027, 0, day), 0) << day;
    EXPECT_EQ(StartOn(2027, 0, 14), 2);
    EXPECT_EQ(Coins(), 150);
}

// The run counts calendar days by their number, not by the day of the month: a month's end goes on
// with the run, and the same day of the next month is a new day after a gap. (Comparing the day of the
// month alone would pay nothing on 5 February after a login on 5 January, and "yesterday's day of the
// month plus one" would break the run at every month's end.)
TEST_F(RewardClockTest, TheRunGoesOnAcrossMonthAndYearEnds) {
    struct Case {
        int y0, m0, d0, y1, m1, d1;
        int second;  // the day of the run the second login pays
    } cases[] = {
        {2027, 0, 31, 2027, 1, 1, 2},   // 31 January -> 1 February
        {2027, 1, 28, 2027, 2, 1, 2},   // 28 February -> 1 March (not a leap year)
        {2028, 1, 28, 2028, 1, 29, 2},  // leap day
        {2028, 1, 28, 2028, 2, 1, 1},   // over the leap day: one missed
        {2027, 11, 31, 2028, 0, 1, 2},  // New Year
        {2027, 0, 5, 2027, 1, 5, 1},    // a month later, same day of the month
        {2027, 3, 30, 2027, 4, 1, 2},   // 30 April -> 1 May
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.y1) + "-" + std::to_string(c.m1 + 1) + "-" + std::to_string(c.d1));
        Put("SevenDaysLogin", "");
        Put("SevenDaysLoginDay", "");
        ASSERT_EQ(StartOn(c.y0, c.m0, c.d0), 1);
        EXPECT_EQ(StartOn(c.y1, c.m1, c.d1), c.second);
        EXPECT_EQ(DataLogin::Instance()->GetSevenDaysLogin().currentLoginDate, c.d1);
    }
}

TEST_F(RewardClockTest, TheGiftWaitCountsEveryRealSecondOnceWhateverTheClockDoes) {
    DataUser& user = *DataUser::Instance();
    ASSERT_EQ(user.GetTimeGetGift(1000), DataUser::FreeGiftWait);
    ASSERT_EQ(user.GetTimeGetGift(1100), DataUser::FreeGiftWait - 100);
    // The farming loop: an hour back, then forward again to where it was.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(user.GetTimeGetGift(1100 - 3600), DataUser::FreeGiftWait - 100);
        EXPECT_EQ(user.GetTimeGetGift(1100), DataUser::FreeGiftWait - 100);
    }
    // Also across a restart, and with the clock behind the mark by more than the whole wait.
    Restart();
    EXPECT_EQ(DataUser::Instance()->GetTimeGetGift(1100 - 2 * DataUser::FreeGiftWait),
              DataUser::FreeGiftWait - 100);
    EXPECT_EQ(DataUser::Instance()->GetTimeGetGift(1150), DataUser::FreeGiftWait - 150);
    // Forward as far as the wait: ready, and collecting starts the four hours again.
    EXPECT_EQ(DataUser::Instance()->GetTimeGetGift(1150 + DataUser::FreeGiftWait), 0);
    payments::CollectFreeGift(30);
    EXPECT_EQ(Text("UserData"), R"({"coins":30,"timeToGetFreeGift":14400,"lastDateTime":-1})");
    EXPECT_EQ(DataUser::Instance()->GetTimeGetGift(100), DataUser::FreeGiftWait);
}

}  // namespace
