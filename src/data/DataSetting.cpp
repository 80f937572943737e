/*
 * Loads the settings in Awake, or stores the defaults when there is no record; each setter then
 * saves the whole record, so callers need no save step of their own.
 */
#include "data/DataSetting.h"

#include "data/StoreRecords.h"

void DataSetting::Awake() {
    if (auto loaded = LoadStoreRecord<DataSettingSave>(SaveName)) {
        mData = *loaded;  // a loaded record is not written again
    } else {
        mData = DataSettingSave{};
        Save();
    }
}

void DataSetting::Save() { SaveStoreRecord(SaveName, mData); }

void DataSetting::SetGameSound(bool on) {
    mData.sound = on;
    Save();
}

void DataSetting::SetGameMusic(bool on) {
    mData.music = on;
    Save();
}

void DataSetting::SetGameDragMode(bool on) {
    mData.dragForward = on;
    Save();
}
