#pragma once
// The player's coin purse, the free-gift timer and the endless-mode record.
#include <functional>
#include <vector>

#include "shell/SaveRecords.h"
#include "shell/Singleton.h"

struct UserData {
    int coins = 0;
    int timeToGetFreeGift = 14400;  // seconds still to wait
    int lastDateTime = -1;          // clock of the last timer check; -1: the timer is not running
    static void DescribeRecord(RecordFields<UserData>& r) {
        r.Field("coins", &UserData::coins);
        r.Field("timeToGetFreeGift", &UserData::timeToGetFreeGift);
        r.Field("lastDateTime", &UserData::lastDateTime);
    }
};

struct LevelModeData {
    bool levelModePlayIsEmpty = true;
    int levelModeLevelId = 0;
    int levelModeCurrentFloor = 0;
    int levelModeCurrentScore = 0;
    int levelModeBallNum = 1;
    std::vector<std::vector<int>> levelModeBrickTypeList;
    std::vector<std::vector<int>> levelModeBrickValueList;
    static void DescribeRecord(RecordFields<LevelModeData>& r) {
        r.Field("levelModePlayIsEmpty", &LevelModeData::levelModePlayIsEmpty);
        r.Field("levelModeLevelId", &LevelModeData::levelModeLevelId);
        r.Field("levelModeCurrentFloor", &LevelModeData::levelModeCurrentFloor);
        r.Field("levelModeCurrentScore", &LevelModeData::levelModeCurrentScore);
        r.Field("levelModeBallNum", &LevelModeData::levelModeBallNum);
        r.Field("levelModeBrickTypeList", &LevelModeData::levelModeBrickTypeList);
        r.Field("levelModeBrickValueList", &LevelModeData::levelModeBrickValueList);
    }
};

struct EndlessModeData {
    bool endlessModePlayIsEmpty = true;
    int endlessModeCheckPoint = 1;
    int endlessModeBestScore = 0;
    int endlessModeBallNum = 1;
    std::vector<std::vector<int>> endlessModeBrickTypeList;
    std::vector<std::vector<int>> endlessModeBrickValueList;
    static void DescribeRecord(RecordFields<EndlessModeData>& r) {
        r.Field("endlessModePlayIsEmpty", &EndlessModeData::endlessModePlayIsEmpty);
        r.Field("endlessModeCheckPoint", &EndlessModeData::endlessModeCheckPoint);
        r.Field("endlessModeBestScore", &EndlessModeData::endlessModeBestScore);
        r.Field("endlessModeBallNum", &EndlessModeData::endlessModeBallNum);
        r.Field("endlessModeBrickTypeList", &EndlessModeData::endlessModeBrickTypeList);
        r.Field("endlessModeBrickValueList", &EndlessModeData::endlessModeBrickValueList);
    }
};

class DataUser : public Singleton<DataUser> {
public:
    static constexpr const char* UserDataName = "UserData";
    static constexpr const char* LevelModeDataName = "LevelModeData";
    static constexpr const char* EndlessModeDataName = "EndlessModeData";
    static constexpr int FreeGiftWait = 14400;  // 4 h

    void Awake() override;

    const UserData& GetUserData() const { return mUserData; }
    void AddUserCoins(int num);
    // No balance test here: whether the player can pay is the caller's test.
    void ReduceUserCoins(int num);

    // Advances the free-gift timer to `currentDateTime` (whole seconds) and returns the seconds still to
    // wait; 0 or less means the gift is ready (the timer then stops). A clock behind the last check
    // counts no time and keeps that check's mark, and the wait never exceeds FreeGiftWait.
    int GetTimeGetGift(int currentDateTime);
    void SetTimeGetGift(int time);
    void ResetTimeGetGift();

    const EndlessModeData& GetEndlessModeData() const { return mEndlessModeData; }
    void SetEndlessModeData(int num, const std::vector<std::vector<int>>& brickTypeList,
                           const std::vector<std::vector<int>>& brickValueList);
    void SetEndlessModeCheckPoint(int checkPoint);
    // Raises the best score if `score` is greater; saves either way.
    void SetEndlessModeBestScore(int score);
    void SetEndlessModeBallNum(int num);
    // Forgets the saved board; the checkpoint and the best score stay.
    void ClearEndlessModeData();

    // The level-mode record, reset at every start; nothing else uses it.
    const LevelModeData& GetLevelModeData() const { return mLevelModeData; }

    // The free-gift clock: whole seconds since 25 November 2018 00:00 local time, on the game's
    // calendar clock (engine/WallClock.h).
    static int GiftClockNow();

    // Mends a saved endless record that no build writes (counts below their least value, a saved board
    // whose two grids do not match); true (and one log line) when something was mended.
    static bool NormaliseEndlessModeData(EndlessModeData& data);

private:
    void SaveUserData();
    void SaveEndlessModeData();

    UserData mUserData;
    LevelModeData mLevelModeData;
    EndlessModeData mEndlessModeData;
};
