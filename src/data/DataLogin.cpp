#include "data/DataLogin.h"

#include <ctime>

#include "data/StoreRecords.h"

namespace {

std::function<int()>& DaySource() {
    static std::function<int()> source;
    return source;
}

}  // namespace

int DataLogin::TodayDayOfMonth() {
    if (DaySource()) return DaySource()();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_mday;
}

void DataLogin::SetDayOfMonthSource(std::function<int()> source) { DaySource() = std::move(source); }

void DataLogin::Awake() {
    // Without a record, yesterday's date, so that the first check counts day 1.
    mData = LoadStoreRecord<SevenDaysLogin>(SevenDaysLoginName).value_or(SevenDaysLogin(TodayDayOfMonth() - 1));
    Save();
}

void DataLogin::Save() { SaveStoreRecord(SevenDaysLoginName, mData); }

bool DataLogin::isNewDay() {
    const int today = TodayDayOfMonth();
    if (mData.currentLoginDate == today) return false;
    mData.currentLoginDate = today;
    if (++mData.continuousLoginDays > 7) mData.continuousLoginDays = 1;
    Save();
    return true;
}
