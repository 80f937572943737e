#include "data/DataUser.h"

#include <cstdint>
#include <ctime>

#include "data/StoreRecords.h"

namespace {

std::function<int()>& GiftClock() {
    static std::function<int()> clock;
    return clock;
}

}  // namespace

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
    if (GiftClock()) return GiftClock()();
    std::tm start{};
    start.tm_year = 2018 - 1900;
    start.tm_mon = 10;  // November
    start.tm_mday = 25;
    start.tm_isdst = -1;
    const std::time_t origin = std::mktime(&start);
    return static_cast<int>(std::difftime(std::time(nullptr), origin));
}

void DataUser::SetGiftClock(std::function<int()> clock) { GiftClock() = std::move(clock); }
