#pragma once
// What the level board and the endless board share: the floor grid and its pieces, the neighbourhood
// queries, the cell updates the pieces report, the floor move and clearing the board. Each board adds
// where its rows come from and what a move, a break or a cleared row means in its mode.
//
// Piece geometry: the piece of floor r, column c sits at anchored position (c x 65, r x 65) under
// mBrickParent, so mBrickParent's origin is the centre of cell (0, 0). The board node goes down 65 per
// floor brought in.
#include <memory>
#include <vector>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Task.h"
#include "engine/Tween.h"
#include "play/PlayContract.h"
#include "play/pieces/NewBrick.h"
#include "shell/Callback.h"

class NewDoubleLife;
class NewFaker;
class NewShuffle;
class NewRowlaser;
class NewColumnLaser;
class NewCrossLaser;

class UIBoardBase : public engine::Component, public PlayBoard {
public:
    // Column and cross queries look at this many of the newest floors (the rows that can be on screen).
    static constexpr int MAXBRICKROWS = 13;

    // A grid row; the level board shares its rows between the whole-level list and the list of floors
    // brought in, so a cell cleared in one is cleared in the other.
    using IntRow = std::shared_ptr<std::vector<int>>;
    using BrickRow = std::vector<engine::Ref<NewBrick>>;
    using BrickList = PlayBoard::BrickList;
    using Grid = std::vector<std::vector<int>>;

    // ---- scene reference
    engine::Ref<engine::Node> mBrickParent;

    // ---- state
    int mCurrentFloorIndex = 0;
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
    bool mMovingFloor = false;

    // ---- PlayBoard
    BrickList GetRowBricks(int rowIndex) const override;
    BrickList GetColumnBricks(int columnIndex) const override;
    BrickList GetCrossBricks(int rowIndex, int columnIndex) const override;
    BrickList GetAroundBricks(int rowIndex, int columnIndex) const override;
    void RemoveBrickItem(int row, int column) override;
    void RemoveOtherItem(int row, int column) override;
    void UpdateBrickValue(int row, int column) override;
    void SetBrickValue(int row, int column, int value) override;

    // ---- shared operations
    void MoveToCurrentFloor(int floor, Callback<> finishCallback = {});
    bool GetMovingFloor() const { return mMovingFloor; }
    // Ends the shot for the listed items and starts the danger pulse where it is due.
    virtual void UpdateSituation();
    // Stops the floor move, breaks every brick quietly, destroys every item, forgets the grids.
    virtual void DestroyAllChild();
    // After a continued loss: clears the floors of the loss from rowFrom up, then refreshes.
    virtual void ContinueGame(int rowFrom) = 0;
    // The board's grids as plain rows, as they are saved.
    Grid TypeGrid() const;
    Grid ValueGrid() const;
    // Every live brick, row by row from row 0, each row from column 0.
    BrickList LiveBricks() const;
    NewBrick* BrickAt(int row, int column) const;
    // The lowest floor holding a live brick, or -1.
    int LowestFloorWithBrick() const;

protected:
    // Appends floor mCurrentFloorIndex from its type and value rows: the pieces the code table makes
    // (bricks only with a value above 0), the listed items into their lists. `prepare` runs on each
    // new brick before it is placed.
    void CreateFloorPieces(IntRow types, IntRow values, PieceCode (*codeTable)(int),
                           const std::function<void(NewBrick&, int column)>& prepare = {});
    void ClearLists();
    // Breaks the live bricks of rowNum floors from rowFrom quietly; one break sound when any broke.
    bool BreakRowsQuietly(int rowFrom, int rowNum);
    // Halves every live brick, with one break sound.
    void CutAllValues();

    // What the floor move asks of the play screen.
    virtual bool ScreenPaused() const = 0;
    virtual bool ScreenFinished() const = 0;
    // Runs when a move starts, before the pieces are refreshed.
    virtual void OnMoveStarting() {}

private:
    engine::Task MoveFloor(int floor, Callback<> finishCallback);
    void AppendLive(BrickList& out, int row, int column) const;

    engine::TweenPtr mMoveTween;
};
