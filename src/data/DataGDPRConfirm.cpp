/*
 * Holds the consent record in memory and stores it on each change; Awake loads it, or takes the
 * defaults, and saves at once.
 */
#include "data/DataGDPRConfirm.h"

#include "data/StoreRecords.h"

void DataGDPRConfirm::Awake() {
    mData = LoadStoreRecord<GDPRConfirm>(GDPRConfirmName).value_or(GDPRConfirm{});
    Save();
}

void DataGDPRConfirm::Save() { SaveStoreRecord(GDPRConfirmName, mData); }

void DataGDPRConfirm::SetGDPRFirstShow(bool first) {
    mData.firstShow = first;
    Save();
}

void DataGDPRConfirm::SetGDPRAgreeState(bool agree) {
    mData.agree = agree;
    Save();
}
