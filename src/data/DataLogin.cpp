#include "data/DataLogin.h"

#include <string>

#include "data/StoreRecords.h"
#include "engine/Log.h"
#include "engine/WallClock.h"
#include "shell/SaveRecords.h"

namespace {
int Today() { return static_cast<int>(engine::WallClock::LocalDayNumber(engine::WallClock::Now())); }
}  // namespace

int DataLogin::TodayDayOfMonth() { return engine::WallClock::Local().tm_mday; }

void DataLogin::Awake() {
    // Without a record, yesterday's date, so that the first check counts day 1.
    mData = LoadStoreRecord<SevenDaysLogin>(SevenDaysLoginName).value_or(SevenDaysLogin(TodayDayOfMonth() - 1));
    mDay = LoadStoreRecord<SevenDaysLoginDay>(SevenDaysLoginDayName).value_or(SevenDaysLoginDay{});
    if (mData.continuousLoginDays < 0 || mData.continuousLoginDays > 7) {
        engine::LogWarning("SevenDaysLogin: day count " + std::to_string(mData.continuousLoginDays) +
                           " repaired; the run starts again");
        mData.continuousLoginDays = 0;
    }
    const int today = Today();
    if (mDay.lastLoginDay > today) {
        // A login counted in the future (a clock set forward, then back) stays where it is: no day is
        // counted until the clock has passed it, so going back and forward again pays nothing twice.
        engine::LogWarning(
            "SevenDaysLogin: last login lies in the future; no login day until the clock passes it");
    } else if (mDay.lastLoginDay < -1) {
        mDay.lastLoginDay = -1;
    }
    Save();
}

void DataLogin::Save() {
    // The day of the month and the full date describe one login: they land together.
    RecordBatch batch;
    SaveStoreRecord(SevenDaysLoginName, mData);
    SaveStoreRecord(SevenDaysLoginDayName, mDay);
}

int DataLogin::PendingLoginDay() {
    const int today = Today();
    const int next = mData.continuousLoginDays >= 7 || mData.continuousLoginDays < 0 ? 1 : mData.continuousLoginDays + 1;
    if (mDay.lastLoginDay >= 0) {
        if (today <= mDay.lastLoginDay) return 0;  // counted already (or a clock moved back)
        return today == mDay.lastLoginDay + 1 ? next : 1;
    }
    // A record from before the full date was kept: only the day of the month is known.
    if (mData.currentLoginDate == TodayDayOfMonth()) return 0;
    return next;
}

void DataLogin::CountLoginDay(int day) {
    if (day < 1 || day > 7) return;
    mData.currentLoginDate = TodayDayOfMonth();
    mData.continuousLoginDays = day;
    mDay.lastLoginDay = Today();
    Save();
}

bool DataLogin::isNewDay() {
    const int day = PendingLoginDay();
    if (day == 0) return false;
    CountLoginDay(day);
    return true;
}
