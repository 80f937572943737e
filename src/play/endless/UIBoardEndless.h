#pragma once
// The brick board of endless mode: every new floor is generated when a turn ends, with more and
// harder bricks the higher the floor; the board is saved into the endless record after every move so
// an interrupted game resumes, and clearing it saves a checkpoint. It neither scores nor colours
// bricks (the score is the floor number). The grid, the queries and the floor move are the shared
// board's (play/UIBoardBase.h).
//
// The board node starts every game at anchored (0, 825).
#include <vector>

#include "engine/Object.h"
#include "engine/Registry.h"
#include "play/UIBoardBase.h"
#include "shell/Callback.h"

class UIGameEndless;

class UIBoardEndless : public UIBoardBase {
public:
    static constexpr float kStartY = 825.0f;
    static constexpr int kColumns = 9;
    // Floors cleared by a continue after a loss.
    static constexpr int kContinueFloors = 3;

    int mLastFloorBrickNum = 0;

    // ---- called by the play screen
    // Resumes a saved game from its type and value grids.
    void StartNewGame(const Grid& boardBrickList, const Grid& boardValueList);
    // A new game at floor number `checkpoint` (1 = from the bottom).
    void StartCheckPointNewGame(int checkpoint);
    // After a continued loss: clears three floors from rowFrom up, then refreshes (and saves).
    void ContinueGame(int rowFrom) override;
    void BricksCutValue();
    void BricksCutRow();
    // Refreshes items and warning pulses, then saves.
    void UpdateSituation() override;
    void SaveProgress();
    // True (and the checkpoint saved) when floors exist above the first and no brick is left.
    bool ShowCheckpoint();

    // ---- called by the shooter when the last ball of a turn is back
    void NextFloor();

    // Kills the live bricks of rowNum floors from rowFrom quietly, then updates the score and checks
    // for a cleared board (without speed-up).
    void RemoveRowBrick(int rowFrom, int rowNum);

    // ---- floor generation (floor index f; n = f + 1 is the floor number the player sees)
    // Bricks of a new row: 1 below floor index 6, then the table's bounds, one more at both ends when the
    // newest floor has kept fewer than half the code-1 bricks it started with.
    static int GetRandomBrickNum(int floorIndex, int newestFloorBricks, int lastFloorBrickNum);
    // Puts `count` bricks into empty cells: code 1, or from floor 3 up and at most three per row, 19 or -1.
    static void AddBricks(std::vector<int>& floorList, int floorNumber, int count);
    // The extra ball, then the item the floor number is due.
    static void AddTools(std::vector<int>& floorList, int floorNumber);
    // An item into a random empty cell, else in place of a plain or shaped brick (never a last one).
    static void InsertIntoFloorList(std::vector<int>& floorList, int toolId);
    // Every cell gets the floor number; from floor 20 every fifth floor doubles some code-1 bricks.
    static std::vector<int> GetFloorValueList(int floorIndex, const std::vector<int>& floorList);
    static std::vector<int> GetFloorList(int floorIndex, int newestFloorBricks, int lastFloorBrickNum);
    static int CountPlainBricks(const std::vector<int>& row);
    // Only codes a generated or saved endless row may hold.
    static bool IsKnownCode(int code);

    static void Describe(engine::ComponentType<UIBoardEndless>& t) {
        t.Field("mBrickParent", &UIBoardEndless::mBrickParent);
    }

protected:
    bool ScreenPaused() const override;
    bool ScreenFinished() const override;

private:
    static UIGameEndless* Screen();
    void ReportState();
    void ClearBoard();
    void DoCreateCurrentFloor();
    void CreateCurrentFloor(const std::vector<int>& floorList, const std::vector<int>& brickValueList);
    int NewestFloorBricks() const;
};
