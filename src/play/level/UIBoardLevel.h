#pragma once
// The brick board of level mode: builds the level's rows of bricks and items floor by floor, moves them
// down one floor per turn, keeps the level score, applies the board props and finds the level won. The
// grid, the queries and the floor move are the shared board's (play/UIBoardBase.h).
//
// The board node starts each level at anchored (0, 835).
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "play/UIBoardBase.h"
#include "shell/Callback.h"

class UIGameLevel;

class UIBoardLevel : public UIBoardBase {
public:
    // At most this many floors come in at the start of a level.
    static constexpr int kStartFloors = 11;
    static constexpr float kStartY = 835.0f;

    // ---- state
    int mCurrentScore = 0;
    int mBreakBrickNumPerShoot = 0;
    std::vector<IntRow> mBoardAllBrickList;
    std::vector<IntRow> mBoardAllValueList;
    std::vector<std::vector<std::string>> mBoardAllColorHexList;
    engine::TaskHandle mFinishedGameCoroutine;
    bool mFinishedGame = false;

    // ---- called by the play screen
    void StartLevelNewGame(const std::vector<std::vector<int>>& allBrickList,
                           const std::vector<std::vector<int>>& allValueList,
                           const std::vector<std::vector<std::string>>& allLayoutColorhexList);
    // After a continued loss: clears floors rowFrom .. rowFrom + 2.
    void ContinueGame(int rowFrom) override;
    void BricksCutValue();
    void BricksCutRow();
    int GetLevelScore() const { return mCurrentScore; }
    int GetLevelStar() const;
    // Stars for a score against a target score (the three-star score), 1 to 3.
    static int StarsFor(int score, int targetScore);
    bool CheckFinishGame();
    void DestroyAllChild() override;
    bool GetFinishedGame() const { return mFinishedGame; }

    // ---- called by the shooter when the last ball of a turn is back
    void NextFloor();

    // ---- called by bricks and items
    // A brick leaves the board; scores it while its cell still holds it.
    void RemoveBrickItem(int row, int column) override;
    int GetCurrentBreakBrickScore() const { return mBreakBrickNumPerShoot * 10; }

    // ---- helpers
    // "Row <floor>/<rows>" while level rows are still to come, else empty.
    std::string GetRemainRow() const;
    int LevelRowCount() const { return int(mBoardAllBrickList.size()); }
    // Kills the live bricks of rowNum floors from rowFrom quietly (they still score), then checks the win.
    void RemoveRowBrick(int rowFrom, int rowNum);
    void CreateCurrentFloor(const std::vector<int>& floorList, const std::vector<int>& brickValueList,
                            const std::vector<std::string>& colorhexList);
    void DoCreateCurrentFloor();

    static void Describe(engine::ComponentType<UIBoardLevel>& t) {
        t.Field("mBrickParent", &UIBoardLevel::mBrickParent);
    }

protected:
    bool ScreenPaused() const override;
    bool ScreenFinished() const override;
    void OnMoveStarting() override { mBreakBrickNumPerShoot = 0; }

private:
    engine::Task FinishedGame();
    void StartFinishedGame();
    void ReportState(bool runProgress);
    static UIGameLevel* Screen();
};
