/*
 * Loads the player's saved records at start, mends the endless one and keeps all of them in
 * memory. Awake fills the members, so it has to run before the other methods are used. After that,
 * each change is made to the copy in memory and the whole record is written at once. The gift
 * timer has no tick of its own: it advances only when GetTimeGetGift is called with the current
 * clock.
 */
#include "data/DataUser.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <ctime>

#include "data/Saturating.h"
#include "data/StoreRecords.h"
#include "engine/Log.h"
#include "engine/WallClock.h"

void DataUser::Awake() {
    mUserData = LoadStoreRecord<UserData>(UserDataName).value_or(UserData{});
    SaveUserData();
    // The level-mode record always starts empty, whatever an earlier run left.
    LoadStoreRecord<LevelModeData>(LevelModeDataName);
    mLevelModeData = LevelModeData{};
    SaveStoreRecord(LevelModeDataName, mLevelModeData);
    mEndlessModeData = LoadStoreRecord<EndlessModeData>(EndlessModeDataName).value_or(EndlessModeData{});
    // Mending comes before the save below, so the stored record is repaired as well and the same
    // repair is not logged at the next start.
    NormaliseEndlessModeData(mEndlessModeData);
    SaveEndlessModeData();
}

bool DataUser::NormaliseEndlessModeData(EndlessModeData& d) {
    std::string fixed;
    // Raises a value to its least allowed one and adds its name to `fixed`, which later serves as
    // both the log text and the result.
    auto atLeast = [&fixed](int& v, int low, const char* name) {
        if (v >= low) return;
        v = low;
        fixed += std::string(fixed.empty() ? "" : ", ") + name;
    };
    atLeast(d.endlessModeCheckPoint, 1, "checkpoint");
    atLeast(d.endlessModeBestScore, 0, "best score");
    atLeast(d.endlessModeBallNum, 1, "ball count");
    // The two saved grids describe one board: same rows, same widths, or no board at all.
    bool boardFits = d.endlessModeBrickTypeList.size() == d.endlessModeBrickValueList.size();
    // Testing boardFits in the loop condition stops at the first uneven row. It also keeps the
    // value grid from being indexed past its end: with 3 type rows and 2 value rows no row is
    // read.
    for (size_t r = 0; boardFits && r < d.endlessModeBrickTypeList.size(); ++r)
        boardFits = d.endlessModeBrickTypeList[r].size() == d.endlessModeBrickValueList[r].size();
    // A board marked as present but without rows counts as broken too. Setting the flag here makes
    // the next block clear both grids.
    if (!d.endlessModePlayIsEmpty && (!boardFits || d.endlessModeBrickTypeList.empty())) {
        d.endlessModePlayIsEmpty = true;
        fixed += std::string(fixed.empty() ? "" : ", ") + "saved board";
    }
    if (d.endlessModePlayIsEmpty && (!d.endlessModeBrickTypeList.empty() || !d.endlessModeBrickValueList.empty())) {
        d.endlessModeBrickTypeList.clear();
        d.endlessModeBrickValueList.clear();
    }
    if (fixed.empty()) return false;
    engine::LogError("DataUser: repaired the saved endless record (" + fixed + ")");
    return true;
}

void DataUser::SaveUserData() { SaveStoreRecord(UserDataName, mUserData); }
void DataUser::SaveEndlessModeData() { SaveStoreRecord(EndlessModeDataName, mEndlessModeData); }

void DataUser::AddUserCoins(int num) {
    mUserData.coins = SaturatingAdd(mUserData.coins, num);
    SaveUserData();
}

void DataUser::ReduceUserCoins(int num) {
    mUserData.coins = SaturatingSub(mUserData.coins, num);
    SaveUserData();
}

// Example: with a wait of 14400 and no mark, a call at 1000 only sets the mark. A call at 1600
// leaves 13800 with the mark at 1600, and one at 15400 finds 13800 elapsed, so the wait becomes 0
// and the mark -1.
int DataUser::GetTimeGetGift(int currentDateTime) {
    // A damaged record never waits longer than one interval, nor less than nothing.
    if (mUserData.timeToGetFreeGift > FreeGiftWait || mUserData.timeToGetFreeGift < 0) {
        engine::LogWarning("UserData: free-gift wait " + std::to_string(mUserData.timeToGetFreeGift) +
                           " s repaired to the range 0 to " + std::to_string(FreeGiftWait));
        mUserData.timeToGetFreeGift = std::clamp(mUserData.timeToGetFreeGift, 0, FreeGiftWait);
    }
    if (mUserData.lastDateTime != -1 && currentDateTime < mUserData.lastDateTime) {
        // The clock was moved back (or the record holds a mark in the future): no time has passed, and
        // the mark stays where it is, so the time up to it is not counted again once the clock is put
        // forward. The wait goes on when the clock passes the mark.
        engine::LogWarning("UserData: the free-gift mark lies in the future; no waiting time counted");
    } else if (mUserData.lastDateTime == -1) {
        mUserData.lastDateTime = currentDateTime;
    } else {
        // Widened before subtracting, since the difference of two ints may not fit an int.
        const std::int64_t elapsed = std::int64_t{currentDateTime} - mUserData.lastDateTime;
        if (elapsed < mUserData.timeToGetFreeGift) {
            mUserData.timeToGetFreeGift = SaturatingSub(mUserData.timeToGetFreeGift, elapsed);
            // The mark moves along with the deduction; otherwise the next call would count the
            // same seconds again.
            mUserData.lastDateTime = currentDateTime;
        } else {
            mUserData.timeToGetFreeGift = 0;
            mUserData.lastDateTime = -1;
        }
    }
    SaveUserData();
    return mUserData.timeToGetFreeGift;
}

// Leaves the mark alone, so a running countdown continues from its last check. A value outside 0
// to FreeGiftWait is clamped by the next GetTimeGetGift.
void DataUser::SetTimeGetGift(int time) {
    mUserData.timeToGetFreeGift = time;
    SaveUserData();
}

void DataUser::ResetTimeGetGift() {
    mUserData.timeToGetFreeGift = FreeGiftWait;
    // With no mark, the new wait starts at the next GetTimeGetGift, not at this call.
    mUserData.lastDateTime = -1;
    SaveUserData();
}

// Both grids must have the same rows and widths, or the board is dropped when the record is next
// loaded.
void DataUser::SetEndlessModeData(int num, const std::vector<std::vector<int>>& brickTypeList,
                                 const std::vector<std::vector<int>>& brickValueList) {
    mEndlessModeData.endlessModeBallNum = num;
    mEndlessModeData.endlessModePlayIsEmpty = false;
    mEndlessModeData.endlessModeBrickTypeList = brickTypeList;
    mEndlessModeData.endlessModeBrickValueList = brickValueList;
    SaveEndlessModeData();
}

void DataUser::SetEndlessModeCheckPoint(int checkPoint) {
    mEndlessModeData.endlessModeCheckPoint = checkPoint;
    SaveEndlessModeData();
}

void DataUser::SetEndlessModeBestScore(int score) {
    if (score > mEndlessModeData.endlessModeBestScore) mEndlessModeData.endlessModeBestScore = score;
    SaveEndlessModeData();
}

void DataUser::SetEndlessModeBallNum(int num) {
    mEndlessModeData.endlessModeBallNum = num;
    SaveEndlessModeData();
}

void DataUser::ClearEndlessModeData() {
    mEndlessModeData.endlessModePlayIsEmpty = true;
    // 1 is the least count NormaliseEndlessModeData accepts.
    mEndlessModeData.endlessModeBallNum = 1;
    mEndlessModeData.endlessModeBrickTypeList.clear();
    mEndlessModeData.endlessModeBrickValueList.clear();
    SaveEndlessModeData();
}

int DataUser::GiftClockNow() {
    // The month counts from 0, so 10 is November.
    const int64_t origin = engine::WallClock::LocalMoment(2018, 10, 25);  // 25 November 2018, local midnight
    return static_cast<int>(engine::WallClock::Now() - origin);
}
