/*
 * Loads the counters in Awake, from zero without a record, and raises one by 1 per game or app
 * start, saving the whole record each time.
 */
#include "data/DataStatistics.h"

#include "data/Saturating.h"
#include "data/StoreRecords.h"

void DataStatistics::Awake() {
    dataSave = LoadStoreRecord<DataStatisticsSave>(keyData).value_or(DataStatisticsSave{});
    Save();
}

void DataStatistics::Save() { SaveStoreRecord(keyData, dataSave); }

void DataStatistics::StartBattle() {
    dataSave.playtimes = SaturatingAdd(dataSave.playtimes, 1);
    Save();
}

void DataStatistics::OpenApp() {
    dataSave.apptimes = SaturatingAdd(dataSave.apptimes, 1);
    Save();
}
