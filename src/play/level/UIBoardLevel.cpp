/*
 * Runs the brick grid of a level from its first floors to the win. StartLevelNewGame copies the
 * level's grids into shared rows and builds the opening floors; each later turn enters through
 * NextFloor, which adds a row while some remain and moves the board. Removed bricks raise the
 * score here, and ReportState passes it to the screen. CheckFinishGame sets a lasting finished
 * flag, and a task then waits out any pause before announcing the win.
 */
#include "play/level/UIBoardLevel.h"

#include <algorithm>

#include "engine/Log.h"
#include "play/level/UIGameLevel.h"
#include "play/pieces/NewBrick.h"
#include "shell/UIControl.h"

using engine::Node;
using engine::Ref;

namespace {

// Each row is copied into its own shared vector, so the board and its pieces can hold the same row
// while the caller's grid stays untouched.
std::vector<UIBoardLevel::IntRow> SharedRows(const std::vector<std::vector<int>>& grid) {
    std::vector<UIBoardLevel::IntRow> rows;
    rows.reserve(grid.size());
    for (const auto& row : grid) rows.push_back(std::make_shared<std::vector<int>>(row));
    return rows;
}

}  // namespace

// ---------------------------------------------------------------- the play screen

UIGameLevel* UIBoardLevel::Screen() { return gUIControl ? gUIControl->uiGameLevel.get() : nullptr; }

// Without a screen the board counts as neither paused nor finished, so the wait in FinishedGame
// cannot hang on a missing screen.
bool UIBoardLevel::ScreenPaused() const {
    UIGameLevel* screen = Screen();
    return screen && screen->GetPauseState();
}

bool UIBoardLevel::ScreenFinished() const {
    UIGameLevel* screen = Screen();
    return screen && screen->mFinishedGame;
}

void UIBoardLevel::ReportState(bool runProgress) {
    if (UIGameLevel* screen = Screen()) screen->UpdateState(mCurrentScore, GetRemainRow(), runProgress);
}

// ---------------------------------------------------------------- start of a level

void UIBoardLevel::StartLevelNewGame(const std::vector<std::vector<int>>& allBrickList,
                                     const std::vector<std::vector<int>>& allValueList,
                                     const std::vector<std::vector<std::string>>& allLayoutColorhexList) {
    mFinishedGame = false;
    mBoardAllBrickList = SharedRows(allBrickList);
    mBoardAllValueList = SharedRows(allValueList);
    mBoardAllColorHexList = allLayoutColorhexList;
    if (allValueList.size() < allBrickList.size() || allLayoutColorhexList.size() < allBrickList.size())
        engine::LogWarning("UIBoardLevel: the level's value or colour grid has fewer rows than its type grid (" +
                           std::to_string(allBrickList.size()) + " type rows); the missing cells stay empty");
    node()->SetAnchoredPosition({0, kStartY});
    ClearLists();
    mCurrentFloorIndex = 0;
    // The index ends on the last floor built: 20 rows leave it at 10 and the move below covers 11
    // floors, 4 rows leave it at 3 and move 4.
    for (int i = 0; i < LevelRowCount() && i < kStartFloors; ++i) {
        mCurrentFloorIndex = i;
        DoCreateCurrentFloor();
    }
    mCurrentScore = 0;
    mBreakBrickNumPerShoot = 0;
    // The banner runs when the move completes. gUIControl needs no test of its own there, because
    // Screen() returns null without it.
    MoveToCurrentFloor(mCurrentFloorIndex + 1, [] {
        if (UIGameLevel* screen = Screen()) screen->ShowStartLevelChallenge(gUIControl->mGameLevelId + 1);
    });
    // Sent without the count-up, after the score is zeroed, so the screen sets its score at once.
    ReportState(false);
}

// ---------------------------------------------------------------- floors

void UIBoardLevel::DoCreateCurrentFloor() {
    const size_t i = size_t(mCurrentFloorIndex);
    // Past the last row there is nothing to build.
    if (i >= mBoardAllBrickList.size()) return;
    IntRow types = mBoardAllBrickList[i];
    // A value row missing from a short grid is a row of empty cells, shared like the others.
    while (mBoardAllValueList.size() <= i)
        mBoardAllValueList.push_back(std::make_shared<std::vector<int>>(types->size(), 0));
    IntRow values = mBoardAllValueList[i];
    static const std::vector<std::string> kNoColours;
    const auto& colours = i < mBoardAllColorHexList.size() ? mBoardAllColorHexList[i] : kNoColours;

    const int maxValue = gUIControl ? gUIControl->mGameMaxValue : 0;
    const int colorful = gUIControl ? gUIControl->mGameColorful : 0;
    CreateFloorPieces(types, values, PieceForLevelCode, [&](NewBrick& brick, int column) {
        const size_t c = size_t(column);
        brick.InitColorBrick(maxValue, colorful, c < colours.size() ? colours[c] : std::string());
    });
}

void UIBoardLevel::CreateCurrentFloor(const std::vector<int>& floorList, const std::vector<int>& brickValueList,
                                      const std::vector<std::string>& colorhexList) {
    // Builds the floor from rows given by hand: they become the level's rows of this floor.
    const size_t i = size_t(mCurrentFloorIndex);
    // Growing the type list also raises LevelRowCount, so the win test and the row label take this
    // floor into account.
    if (mBoardAllBrickList.size() <= i) mBoardAllBrickList.resize(i + 1);
    if (mBoardAllValueList.size() <= i) mBoardAllValueList.resize(i + 1);
    if (mBoardAllColorHexList.size() <= i) mBoardAllColorHexList.resize(i + 1);
    mBoardAllBrickList[i] = std::make_shared<std::vector<int>>(floorList);
    mBoardAllValueList[i] = std::make_shared<std::vector<int>>(brickValueList);
    mBoardAllColorHexList[i] = colorhexList;
    DoCreateCurrentFloor();
}

void UIBoardLevel::NextFloor() {
    if (!mFinishedGame) {
        // The index may run past the last row. With 5 rows, the turn after index 4 gives 5: no
        // floor is built, but the board still moves down. The win is tested from the last row on.
        // A level already marked finished during the shot skips all this and goes straight to the
        // win.
        mCurrentFloorIndex += 1;
        if (mCurrentFloorIndex < LevelRowCount()) DoCreateCurrentFloor();
        MoveToCurrentFloor(1);
        ReportState(true);
        if (mCurrentFloorIndex < LevelRowCount() - 1 || !CheckFinishGame()) return;
    }
    StartFinishedGame();
}

// ---------------------------------------------------------------- winning

bool UIBoardLevel::CheckFinishGame() {
    // The flag stays set once the level is won, so later calls answer true without scanning.
    // Before that, the last row must have come in and every cell of mAllBricks must be empty.
    if (mFinishedGame) return true;
    if (mCurrentFloorIndex < LevelRowCount() - 1) return false;
    for (const auto& row : mAllBricks)
        for (const auto& brick : row)
            if (brick) return false;
    mFinishedGame = true;
    return true;
}

void UIBoardLevel::StartFinishedGame() { mFinishedGameCoroutine = StartTask(FinishedGame()); }

engine::Task UIBoardLevel::FinishedGame() {
    while (ScreenPaused()) co_await engine::NextFrame();
    // Checked after the pause, since the screen may have finished while this task waited.
    if (ScreenFinished()) co_return;
    ReportState(true);
    if (UIGameLevel* screen = Screen()) screen->ShowGameWin();
}

int UIBoardLevel::StarsFor(int score, int targetScore) {
    const int third = targetScore / 3;
    // A target below 3 has no third to divide by: any score reaches it.
    if (third <= 0) return 3;
    // With a target of 900 a third is 300: 599 gives one star, 600 two and 900 three. A score
    // below a third still earns one.
    const int q = score / third;
    return q <= 0 ? 1 : q >= 3 ? 3 : q;
}

int UIBoardLevel::GetLevelStar() const {
    return StarsFor(mCurrentScore, gUIControl ? gUIControl->mGameLevelTargetScore : 0);
}

std::string UIBoardLevel::GetRemainRow() const {
    const int rows = LevelRowCount();
    // With 20 rows, index 10 reads "Row 11/20" and index 19 gives an empty string.
    if (mCurrentFloorIndex + 1 >= rows) return {};
    return "Row " + std::to_string(mCurrentFloorIndex + 1) + "/" + std::to_string(rows);
}

// ---------------------------------------------------------------- cells

void UIBoardLevel::RemoveBrickItem(int row, int column) {
    if (BrickAt(row, column)) {
        // Bricks broken in one turn are worth 10, 20, 30 and so on, so three give 60. The cell is
        // tested before the base call takes the brick out, and once the counter is raised
        // GetCurrentBreakBrickScore equals the points just added.
        mCurrentScore += 10 * (mBreakBrickNumPerShoot + 1);
        mBreakBrickNumPerShoot += 1;
        ReportState(true);
    }
    UIBoardBase::RemoveBrickItem(row, column);
}

// ---------------------------------------------------------------- clearing and props

void UIBoardLevel::RemoveRowBrick(int rowFrom, int rowNum) {
    if (rowNum > 0) BreakRowsQuietly(rowFrom, rowNum);
    // Cleared so that bricks killed by a prop do not raise the value of the next shot's bricks.
    mBreakBrickNumPerShoot = 0;
    ReportState(true);
    if (CheckFinishGame()) StartFinishedGame();
}

void UIBoardLevel::BricksCutValue() { CutAllValues(); }

void UIBoardLevel::BricksCutRow() {
    // A negative floor means no brick was found, and the prop then changes nothing.
    if (const int r = LowestFloorWithBrick(); r >= 0) RemoveRowBrick(r, 1);
}

void UIBoardLevel::ContinueGame(int rowFrom) {
    RemoveRowBrick(rowFrom, 3);
    UpdateSituation();
}

void UIBoardLevel::DestroyAllChild() {
    // Stopped before the pieces go, so a win still waiting on a pause cannot be announced for a
    // board being torn down.
    StopTask(mFinishedGameCoroutine);
    mFinishedGameCoroutine.Reset();
    UIBoardBase::DestroyAllChild();
}

PELLORIA_COMPONENT(UIBoardLevel);
