#pragma once
// The brick board of level mode: builds the level's rows of bricks and items floor by floor, moves them
// down one floor per turn, answers the neighbourhood queries of special bricks and lasers, keeps the
// level score, applies the board props and finds the level won.
//
// Piece geometry: the piece of floor r, column c sits at anchored position (c x 65, r x 65) under
// mBrickParent, so mBrickParent's origin is the centre of cell (0, 0). The board node itself starts each
// level at anchored (0, 835) and goes down 65 per floor brought in.
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "engine/Tween.h"
#include "shell/Callback.h"

class NewBrick;
class NewDoubleLife;
class NewFaker;
class NewShuffle;
class NewRowlaser;
class NewColumnLaser;
class NewCrossLaser;
class UIGameLevel;

class UIBoardLevel : public engine::Component {
public:
    // Column and cross queries look at this many of the newest floors (the rows that can be on screen).
    static constexpr int MAXBRICKROWS = 13;
    // At most this many floors come in at the start of a level.
    static constexpr int kStartFloors = 11;
    static constexpr float kStartY = 835.0f;

    // A grid row shared between the whole-level list and the list of floors brought in, so a cell
    // cleared in one is cleared in the other.
    using IntRow = std::shared_ptr<std::vector<int>>;
    using BrickRow = std::vector<engine::Ref<NewBrick>>;
    using BrickList = std::vector<engine::Ref<NewBrick>>;

    // ---- scene reference
    engine::Ref<engine::Node> mBrickParent;

    // ---- state
    int mCurrentFloorIndex = 0;
    int mCurrentScore = 0;
    int mBreakBrickNumPerShoot = 0;
    std::vector<IntRow> mBoardAllBrickList;
    std::vector<IntRow> mBoardAllValueList;
    std::vector<std::vector<std::string>> mBoardAllColorHexList;
    std::vector<IntRow> mBoardBrickList;
    std::vector<IntRow> mBoardValueList;
    std::vector<BrickRow> mAllBricks;
    std::vector<engine::Ref<NewDoubleLife>> mDoubleLifeList;
    std::vector<engine::Ref<NewFaker>> mFakerList;
    std::vector<engine::Ref<NewShuffle>> mShuffleList;
    std::vector<engine::Ref<NewRowlaser>> mRowLaserList;
    std::vector<engine::Ref<NewColumnLaser>> mColumnLaserList;
    std::vector<engine::Ref<NewCrossLaser>> mCrossLaserList;
    engine::TaskHandle mMoveFloorCoroutine;
    engine::TaskHandle mFinishedGameCoroutine;
    bool mFinishedGame = false;
    bool mMovingFloor = false;

    // ---- called by the play screen
    void StartLevelNewGame(const std::vector<std::vector<int>>& allBrickList,
                           const std::vector<std::vector<int>>& allValueList,
                           const std::vector<std::vector<std::string>>& allLayoutColorhexList);
    // After a continued loss: clears floors rowFrom .. rowFrom + 2.
    void ContinueGame(int rowFrom);
    void BricksCutValue();
    void BricksCutRow();
    int GetLevelScore() const { return mCurrentScore; }
    int GetLevelStar() const;
    // Stars for a score against a target score (the three-star score), 1 to 3.
    static int StarsFor(int score, int targetScore);
    bool CheckFinishGame();
    void DestroyAllChild();
    void MoveToCurrentFloor(int floor, Callback<> finishCallback = {});
    bool GetFinishedGame() const { return mFinishedGame; }
    bool GetMovingFloor() const { return mMovingFloor; }

    // ---- called by the shooter when the last ball of a turn is back
    void NextFloor();

    // ---- called by bricks and items
    BrickList GetRowBricks(int rowIndex) const;
    BrickList GetColumnBricks(int columnIndex) const;
    BrickList GetCrossBricks(int rowIndex, int columnIndex) const;
    BrickList GetAroundBricks(int rowIndex, int columnIndex) const;
    // A brick leaves the board; scores it while its cell still holds it.
    void RemoveBrickItem(int row, int column);
    void RemoveOtherItem(int row, int column);
    void UpdateBrickValue(int row, int column);
    void SetBrickValue(int row, int column, int value);
    int GetCurrentBreakBrickScore() const { return mBreakBrickNumPerShoot * 10; }

    // ---- helpers
    // "Row <floor>/<rows>" while level rows are still to come, else empty.
    std::string GetRemainRow() const;
    int LevelRowCount() const { return int(mBoardAllBrickList.size()); }
    // Kills the live bricks of rowNum floors from rowFrom quietly (they still score), then checks the win.
    void RemoveRowBrick(int rowFrom, int rowNum);
    // Ends the shot for the listed items and starts the danger pulse where it is due.
    void UpdateSituation();
    void CreateCurrentFloor(const std::vector<int>& floorList, const std::vector<int>& brickValueList,
                            const std::vector<std::string>& colorhexList);
    void DoCreateCurrentFloor();
    // Every live brick, row by row from row 0, each row from column 0.
    BrickList LiveBricks() const;
    NewBrick* BrickAt(int row, int column) const;

    static void Describe(engine::ComponentType<UIBoardLevel>& t) {
        t.Field("mBrickParent", &UIBoardLevel::mBrickParent);
    }

private:
    engine::Task MoveFloor(int floor, Callback<> finishCallback);
    engine::Task FinishedGame();
    void StartFinishedGame();
    void ReportState(bool runProgress);
    static UIGameLevel* Screen();
    bool ScreenPaused() const;
    bool ScreenFinished() const;
    void ClearLists();
    void AppendLive(BrickList& out, int row, int column) const;

    engine::TweenPtr mMoveTween;
};
