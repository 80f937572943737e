#include "data/DataStatistics.h"

#include "data/StoreRecords.h"

void DataStatistics::Awake() {
    dataSave = LoadStoreRecord<DataStatisticsSave>(keyData).value_or(DataStatisticsSave{});
    Save();
}

void DataStatistics::Save() { SaveStoreRecord(keyData, dataSave); }

void DataStatistics::StartBattle() {
    ++dataSave.playtimes;
    Save();
}

void DataStatistics::OpenApp() {
    ++dataSave.apptimes;
    Save();
}
