#include "data/DataUser.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <ctime>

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
    SaveEndlessModeData();
}

void DataUser::SaveUserData() { SaveStoreRecord(UserDataName, mUserData); }
void DataUser::SaveEndlessModeData() { SaveStoreRecord(EndlessModeDataName, mEndlessModeData); }

void DataUser::AddUserCoins(int num) {
    mUserData.coins += num;
    SaveUserData();
}

void DataUser::ReduceUserCoins(int num) {
    mUserData.coins -= num;
    SaveUserData();
}

int DataUser::GetTimeGetGift(int currentDateTime) {
    // A damaged record never waits longer than one interval, nor less than nothing.
    if (mUserData.timeToGetFreeGift > FreeGiftWait || mUserData.timeToGetFreeGift < 0) {
        engine::LogWarning("UserData: free-gift wait " + std::to_string(mUserData.timeToGetFreeGift) +
                           " s repaired to the range 0 to " + std::to_string(FreeGiftWait));
        mUserData.timeToGetFreeGift = std::clamp(mUserData.timeToGetFreeGift, 0, FreeGiftWait);
    }
    if (mUserData.lastDateTime != -1 && currentDateTime < mUserData.lastDateTime) {
        // The clock was moved back (or the record holds a mark in the future): no time has passed.
        engine::LogWarning("UserData: the free-gift mark lies in the future; no waiting time counted");
        mUserData.lastDateTime = currentDateTime;
    }
    if (mUserData.lastDateTime == -1) {
        mUserData.lastDateTime = currentDateTime;
    } else {
        const std::int64_t elapsed = std::int64_t{currentDateTime} - mUserData.lastDateTime;
        if (elapsed < mUserData.timeToGetFreeGift) {
            mUserData.timeToGetFreeGift -= static_cast<int>(elapsed);
            mUserData.lastDateTime = currentDateTime;
        } else {
            mUserData.timeToGetFreeGift = 0;
            mUserData.lastDateTime = -1;
        }
    }
    SaveUserData();
    return mUserData.timeToGetFreeGift;
}

void DataUser::SetTimeGetGift(int time) {
    mUserData.timeToGetFreeGift = time;
    SaveUserData();
}

void DataUser::ResetTimeGetGift() {
    mUserData.timeToGetFreeGift = FreeGiftWait;
    mUserData.lastDateTime = -1;
    SaveUserData();
}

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
    mEndlessModeData.endlessModeBallNum = 1;
    mEndlessModeData.endlessModeBrickTypeList.clear();
    mEndlessModeData.endlessModeBrickValueList.clear();
    SaveEndlessModeData();
}

int DataUser::GiftClockNow() {
    const int64_t origin = engine::WallClock::LocalMoment(2018, 10, 25);  // 25 November 2018, local midnight
    return static_cast<int>(engine::WallClock::Now() - origin);
}
