#pragma once
// How many of each of the four props the player owns, and the level numbers from which each is offered.
#include "shell/SaveRecords.h"
#include "shell/Singleton.h"

struct PropLevelBallData {
    int cutValue = 0;    // halves brick values
    int cutRow = 0;      // breaks the bottom row
    int addBall = 0;     // extra balls
    int doubleLife = 0;  // a second life for every ball
    static void DescribeRecord(RecordFields<PropLevelBallData>& r) {
        r.Field("cutValue", &PropLevelBallData::cutValue);
        r.Field("cutRow", &PropLevelBallData::cutRow);
        r.Field("addBall", &PropLevelBallData::addBall);
        r.Field("doubleLife", &PropLevelBallData::doubleLife);
    }
};

class DataProps : public Singleton<DataProps> {
public:
    static constexpr const char* PropLevelBallDataname = "PropLevelBallData";
    // Level numbers as shown to the player (1-based) from which each prop can be used.
    static constexpr int cutvalueLevelOpen = 15;
    static constexpr int cutrowLevelOpen = 30;
    static constexpr int addballLevelOpen = 20;
    static constexpr int doublelifeLevelOpen = 35;

    void Awake() override;

    void AddBricksCutValue();
    void AddBricksCutRow();
    void AddBricksAddBalls();
    void AddBricksDoubleLife();
    // Spend one: the new count (never below 0). A free use changes nothing and returns 1.
    int DecreaseBrickCutValue(bool isForFree = false);
    int DecreaseBrickCutRow(bool isForFree = false);
    int DecreaseBrickAddballs(bool isForFree = false);
    int DecreaseBrickDoubleLife(bool isForFree = false);

    int GetBrickCutValue() const { return mData.cutValue; }
    int GetBrickCutRow() const { return mData.cutRow; }
    int GetAddBalls() const { return mData.addBall; }
    int GetDoubleLife() const { return mData.doubleLife; }
    const PropLevelBallData& GetPropLevelBallData() const { return mData; }

private:
    void Add(int& count);
    int Decrease(int& count, bool isForFree);
    void Save();

    PropLevelBallData mData;
};
