#pragma once
// The seven-day login counter. A day's reward belongs to the day after the last counted one; a day
// missed in between starts the run again at day 1. The day is counted (and its reward paid) only once
// the login pop-up has shown, so a start that never showed it loses nothing.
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

// The full date of the last counted login, kept beside the record above (which only knows the day of
// the month) so that a missed day or a month's gap is seen.
struct SevenDaysLoginDay {
    int lastLoginDay = -1;  // days since 1970-01-01 of the local date; -1: not known yet
    static void DescribeRecord(RecordFields<SevenDaysLoginDay>& r) {
        r.Field("lastLoginDay", &SevenDaysLoginDay::lastLoginDay);
    }
};

class DataLogin : public Singleton<DataLogin> {
public:
    static constexpr const char* SevenDaysLoginName = "SevenDaysLogin";
    static constexpr const char* SevenDaysLoginDayName = "SevenDaysLoginDay";

    void Awake() override;

    // The day of the run (1 to 7) whose reward today brings, or 0 when today is already counted.
    int PendingLoginDay();
    // Counts today as day `day` of the run and saves.
    void CountLoginDay(int day);
    // True on the first call of a new day, which also counts the day.
    bool isNewDay();
    int GetContinuousLoginDays() const { return mData.continuousLoginDays; }
    const SevenDaysLogin& GetSevenDaysLogin() const { return mData; }

    // Day of the month of the game's calendar clock.
    static int TodayDayOfMonth();

private:
    void Save();
    SevenDaysLogin mData;
    SevenDaysLoginDay mDay;
};
