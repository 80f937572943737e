#pragma once
// Counters of games started and app starts (ad pacing and the first-play guides read them).
#include "shell/SaveRecords.h"
#include "shell/Singleton.h"

struct DataStatisticsSave {
    bool isRated = false;
    int playtimes = 0;
    int wintimes = 0;
    int apptimes = 0;
    static void DescribeRecord(RecordFields<DataStatisticsSave>& r) {
        r.Field("isRated", &DataStatisticsSave::isRated);
        r.Field("playtimes", &DataStatisticsSave::playtimes);
        r.Field("wintimes", &DataStatisticsSave::wintimes);
        r.Field("apptimes", &DataStatisticsSave::apptimes);
    }
};

class DataStatistics : public Singleton<DataStatistics> {
public:
    static constexpr const char* keyData = "DataStatistics";

    void Awake() override;

    int playTimes() const { return dataSave.playtimes; }
    // A level or an endless game starts.
    void StartBattle();
    // The app has started (last start-up step).
    void OpenApp();

    DataStatisticsSave dataSave;

private:
    void Save();
};
