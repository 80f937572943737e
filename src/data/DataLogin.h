#pragma once
// The seven-day login counter. Only the day of the month is compared: any change of date counts as one
// more login day.
#include <functional>

#include "shell/SaveRecords.h"
#include "shell/Singleton.h"

struct SevenDaysLogin {
    int currentLoginDate = 0;     // day of the month (1 to 31) of the last counted login
    int continuousLoginDays = 0;  // 1 to 7 once counting has begun
    SevenDaysLogin() = default;
    explicit SevenDaysLogin(int date) : currentLoginDate(date) {}
    static void DescribeRecord(RecordFields<SevenDaysLogin>& r) {
        r.Field("currentLoginDate", &SevenDaysLogin::currentLoginDate);
        r.Field("continuousLoginDays", &SevenDaysLogin::continuousLoginDays);
    }
};

class DataLogin : public Singleton<DataLogin> {
public:
    static constexpr const char* SevenDaysLoginName = "SevenDaysLogin";

    void Awake() override;

    // True on the first call of a new day, which also counts the day (1 to 7, then 1 again).
    bool isNewDay();
    int GetContinuousLoginDays() const { return mData.continuousLoginDays; }
    const SevenDaysLogin& GetSevenDaysLogin() const { return mData; }

    // Day of the month of the device's local date. A test can put another source in its place (an empty
    // function restores the real one); set it before the store is first used.
    static int TodayDayOfMonth();
    static void SetDayOfMonthSource(std::function<int()> source);

private:
    void Save();
    SevenDaysLogin mData;
};
