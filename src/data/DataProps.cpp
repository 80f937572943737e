/*
 * Keeps the four prop counts in one record, loaded and mended by Awake. The public add and spend
 * methods pass a reference to their own count to Add or Decrease, which change it inside mData and
 * then save the whole record.
 */
#include "data/DataProps.h"

#include "data/Saturating.h"
#include "data/StoreRecords.h"
#include "engine/Log.h"

void DataProps::Awake() {
    mData = LoadStoreRecord<PropLevelBallData>(PropLevelBallDataname).value_or(PropLevelBallData{});
    // A count is never below 0.
    bool mended = false;
    // Pointers let one loop mend the counts in place; a copy of the values would leave mData
    // unchanged.
    for (int* count : {&mData.cutValue, &mData.cutRow, &mData.addBall, &mData.doubleLife}) {
        if (*count < 0) {
            *count = 0;
            mended = true;
        }
    }
    if (mended) engine::LogError("DataProps: repaired negative prop counts in the saved record");
    Save();
}

void DataProps::Save() { SaveStoreRecord(PropLevelBallDataname, mData); }

void DataProps::Add(int& count) {
    count = SaturatingAdd(count, 1);
    Save();
}

// A free use returns before the count is touched or saved. Otherwise 3 becomes 2, while 1 and 0
// both end at 0, so a result of 0 does not tell whether a prop was there to spend.
int DataProps::Decrease(int& count, bool isForFree) {
    if (isForFree) return 1;
    --count;
    if (count < 0) count = 0;
    Save();
    return count;
}

void DataProps::AddBricksCutValue() { Add(mData.cutValue); }
void DataProps::AddBricksCutRow() { Add(mData.cutRow); }
void DataProps::AddBricksAddBalls() { Add(mData.addBall); }
void DataProps::AddBricksDoubleLife() { Add(mData.doubleLife); }
int DataProps::DecreaseBrickCutValue(bool isForFree) { return Decrease(mData.cutValue, isForFree); }
int DataProps::DecreaseBrickCutRow(bool isForFree) { return Decrease(mData.cutRow, isForFree); }
int DataProps::DecreaseBrickAddballs(bool isForFree) { return Decrease(mData.addBall, isForFree); }
int DataProps::DecreaseBrickDoubleLife(bool isForFree) { return Decrease(mData.doubleLife, isForFree); }
