#pragma once
// What the play pieces and the pause pop-up may ask of "the board" and "the play screen", whichever
// mode is being played. Both boards and both play screens implement these; the game controller hands
// out the current ones (UIControl::CurrentBoard / CurrentGameScreen), so no piece asks which mode is on.
//
//   if (PlayBoard* board = UIControl::CurrentBoard()) board->UpdateBrickValue(mRow, mColumn);
//   if (GameScreen* screen = UIControl::CurrentGameScreen()) screen->BrickBroken(*this);
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/Object.h"

class NewBall;
class NewBrick;
class QZView;

class PlayBoard {
public:
    using BrickList = std::vector<engine::Ref<NewBrick>>;

    // Fresh lists of the live bricks of a pattern, in the board's order (column queries see only the
    // newest floors that can be on screen).
    virtual BrickList GetRowBricks(int rowIndex) const = 0;
    virtual BrickList GetColumnBricks(int columnIndex) const = 0;
    virtual BrickList GetCrossBricks(int rowIndex, int columnIndex) const = 0;
    virtual BrickList GetAroundBricks(int rowIndex, int columnIndex) const = 0;
    // A brick leaves its cell (type and value 0).
    virtual void RemoveBrickItem(int row, int column) = 0;
    // An item leaves its cell (type 0).
    virtual void RemoveOtherItem(int row, int column) = 0;
    // A hit: the cell's value goes down by one.
    virtual void UpdateBrickValue(int row, int column) = 0;
    virtual void SetBrickValue(int row, int column, int value) = 0;

protected:
    ~PlayBoard() = default;
};

class GameScreen {
public:
    virtual PlayBoard* GetBoard() const = 0;

    // ---- for the pieces
    // An extra-ball item was taken: one more ball from the next shot on.
    virtual void AddBallForNextShot() = 0;
    virtual void UpdateCoinsNum() = 0;
    // After a brick broke from a hit or a special effect; `brick` is the one whose break set it off.
    virtual void BrickBroken(NewBrick& brick) = 0;
    // A decoy item splits `ball` through this screen's shooter.
    virtual void CreateFakerBall(NewBall* ball) = 0;

    // ---- for the pause pop-up
    // The game is being left: the board stops moving and closing the last pop-up does not resume.
    virtual void SetFinishedGame() = 0;
    virtual void GameRetry() = 0;
    // Leaves the game; `saveProgress` keeps it for a later resume where the mode can resume.
    virtual void GameBackHome(bool saveProgress) = 0;
    // Where the pause pop-up's quit button goes.
    virtual QZView* QuitView() const = 0;
    virtual void ShowDragGuide() = 0;

    // The automation's `play` part while this screen is shown.
    virtual nlohmann::json StateAnswer() const = 0;

protected:
    ~GameScreen() = default;
};
