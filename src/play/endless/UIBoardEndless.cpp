/*
 * Generates and keeps the floors of the endless board. For each new floor, GetFloorList picks
 * bricks and then items as a row of codes, GetFloorValueList gives the matching values, and
 * CreateCurrentFloor turns both into pieces through the endless code table. A game starts from a
 * checkpoint or from saved grids, and NextFloor then adds one floor per turn. mCurrentFloorIndex
 * counts from 0, while floor numbers and checkpoints count from 1. Changes are reported to the
 * play screen and progress is saved through DataUser.
 */
#include "play/endless/UIBoardEndless.h"

#include <algorithm>
#include <string>

#include "data/DataUser.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "play/endless/UIGameEndless.h"
#include "play/pieces/NewBrick.h"
#include "shell/UIControl.h"

namespace {

// Codes of the extra-ball, coin, double-life, decoy, shuffle and laser items.
constexpr int kAddBall = 2, kCoin = 3, kDoubleLife = 5, kFaker = 6, kShuffle = 7, kRowLaser = 8,
              kColumnLaser = 9, kCrossLaser = 10;
// The two brick shapes generation makes besides the plain one (templates 1 and 9).
constexpr int kShapeSmall = -1, kShapeLarge = 19;
constexpr int kMaxSpecialPerRow = 3;

// A random column of `row` whose cell meets `pred` (drawn again and again, as the row is always small).
template <class Pred>
int RandomCell(const std::vector<int>& row, Pred pred) {
    // Without this test the loop below would never end on a row where no cell matches.
    if (std::none_of(row.begin(), row.end(), pred)) return -1;
    for (;;) {
        const int c = engine::Random::Range(0, int(row.size()));
        if (pred(row[size_t(c)])) return c;
    }
}

bool IsBrickCell(int code) { return code == 1 || (code <= -1 && code >= -4); }

std::shared_ptr<std::vector<int>> RowOf(const std::vector<int>& cells) {
    return std::make_shared<std::vector<int>>(cells);
}

}  // namespace

// ---------------------------------------------------------------- the play screen

UIGameEndless* UIBoardEndless::Screen() { return gUIControl ? gUIControl->uiGameEndless.get() : nullptr; }

// Without a play screen the board counts as not paused.
bool UIBoardEndless::ScreenPaused() const {
    UIGameEndless* screen = Screen();
    return screen && screen->GetPauseState();
}

bool UIBoardEndless::ScreenFinished() const {
    UIGameEndless* screen = Screen();
    return screen && screen->mFinishedGame;
}

void UIBoardEndless::ReportState() {
    if (UIGameEndless* screen = Screen()) screen->UpdateState(mCurrentFloorIndex);
}

// ---------------------------------------------------------------- floor generation

int UIBoardEndless::CountPlainBricks(const std::vector<int>& row) { return int(std::count(row.begin(), row.end(), 1)); }

bool UIBoardEndless::IsKnownCode(int code) {
    // 0 is a valid empty cell, whereas another code that yields no piece is unknown.
    return code == 0 || PieceForEndlessCode(code).kind != PieceKind::Empty;
}

int UIBoardEndless::GetRandomBrickNum(int floorIndex, int newestFloorBricks, int lastFloorBrickNum) {
    const int f = floorIndex;
    if (f < 6) return 1;
    // Bounds (upper excluded) grow with the floor: one or two bricks low down, four to seven past 200.
    struct Band {
        int upTo, lower, upper;
    };
    // The first band whose upTo is not below the index applies: index 30 gives 1 or 2 bricks,
    // index 31 exactly 2.
    static constexpr Band kBands[] = {{30, 1, 3},   {50, 2, 3},   {80, 2, 4},  {100, 3, 4},
                                      {120, 3, 5},  {150, 4, 6},  {200, 4, 7}};
    int lower = 4, upper = 8;
    for (const Band& b : kBands)
        if (f <= b.upTo) {
            lower = b.lower;
            upper = b.upper;
            break;
        }
    // The player keeping up (fewer than half of the newest floor's bricks left) gets one more; an empty
    // floor over an empty start (0 / 0) counts as keeping up, a positive count over 0 does not.
    const bool keepingUp = lastFloorBrickNum > 0 ? double(newestFloorBricks) / lastFloorBrickNum < 0.5
                                                 : newestFloorBricks == 0;
    if (keepingUp) {
        lower += 1;
        upper += 1;
    }
    return engine::Random::Range(lower, upper);
}

void UIBoardEndless::AddBricks(std::vector<int>& floorList, int floorNumber, int count) {
    int specials = 0;
    for (int i = 0; i < count; ++i) {
        const int c = RandomCell(floorList, [](int v) { return v == 0; });
        // The row is full, so any bricks still to be placed are dropped.
        if (c < 0) return;
        const int d = engine::Random::Range(0, 10);
        // Three draws in ten make a special shape, until the row has kMaxSpecialPerRow of them;
        // after that the same draws give plain bricks.
        if ((d == 3 || d == 6 || d == 9) && specials < kMaxSpecialPerRow && floorNumber >= 3) {
            // Draws -4 to -1, so one special in four is small and the others are large.
            const int s = engine::Random::Range(-4, 0);
            floorList[size_t(c)] = s == -1 ? kShapeSmall : kShapeLarge;
            ++specials;
        } else {
            floorList[size_t(c)] = 1;
        }
    }
}

void UIBoardEndless::InsertIntoFloorList(std::vector<int>& floorList, int toolId) {
    const int bricks = int(std::count_if(floorList.begin(), floorList.end(), IsBrickCell));
    const bool anyEmpty = std::find(floorList.begin(), floorList.end(), 0) != floorList.end();
    // In a full row the item replaces a brick, but only if at least two are counted, so that one
    // remains.
    if (!anyEmpty && bricks <= 1) return;
    const int c = anyEmpty ? RandomCell(floorList, [](int v) { return v == 0; }) : RandomCell(floorList, IsBrickCell);
    if (c >= 0) floorList[size_t(c)] = toolId;
}

void UIBoardEndless::AddTools(std::vector<int>& floorList, int floorNumber) {
    const int n = floorNumber;
    // Every floor gets a try at an extra ball, and it goes first while the row has the most room.
    InsertIntoFloorList(floorList, kAddBall);
    // Tested in this order: floor 12 gets only the double-life chance, floor 20 only the decoy branch.
    if (n % 3 == 0) {
        if (engine::Random::Range(0, 2) == 0) InsertIntoFloorList(floorList, kDoubleLife);
    } else if (n % 4 == 0) {
        if (engine::Random::Range(0, 3) == 0) InsertIntoFloorList(floorList, kFaker);
        // Of the floors in this branch, only floor 4 is too low. From 8 on, each of the three
        // items has one chance in ten.
        if (n >= 8) {
            const int d = engine::Random::Range(0, 10);
            if (d == 3) InsertIntoFloorList(floorList, kShuffle);
            else if (d == 6) InsertIntoFloorList(floorList, kRowLaser);
            else if (d == 9) InsertIntoFloorList(floorList, kColumnLaser);
        }
    } else if (n % 5 == 0) {
        InsertIntoFloorList(floorList, kCoin);
        // Floors 5 and 10 get just the coin. 15 and 20 are taken by the branches above, so 25 is
        // the first floor that can draw one of these, each with one chance in five.
        if (n >= 15) {
            const int d = engine::Random::Range(0, 5);
            if (d == 0) InsertIntoFloorList(floorList, kShuffle);
            else if (d == 2) InsertIntoFloorList(floorList, kRowLaser);
            else if (d == 4) InsertIntoFloorList(floorList, kColumnLaser);
        }
    } else if (n % 7 == 0) {
        InsertIntoFloorList(floorList, kCrossLaser);
    }
}

std::vector<int> UIBoardEndless::GetFloorValueList(int floorIndex, const std::vector<int>& floorList) {
    const int n = floorIndex + 1;
    std::vector<int> values(floorList.size(), n);
    // Every value starts as the floor number. Only numbers divisible by 5 go further, the first
    // being 20, as the index must be at least 16.
    if (floorIndex < 16 || n % 5 != 0) return values;
    std::vector<int> plain;
    for (size_t c = 0; c < floorList.size(); ++c)
        if (floorList[c] == 1) plain.push_back(int(c));
    if (plain.empty()) return values;
    // On floor 20 one plain brick gets 40 instead of 20. From 55 on half of them are doubled,
    // rounded down: with 5 plain bricks on floor 60, two get 120. A single plain brick there is
    // not doubled.
    if (n <= 50) {
        values[size_t(plain[size_t(engine::Random::Range(0, int(plain.size())))])] *= 2;
    } else if (n >= 55 && plain.size() >= 2) {
        // Half of them, drawn without repetition.
        for (size_t k = 0; k < plain.size() / 2; ++k) {
            // Picks from position k onwards and swaps the pick to the front, so a brick already
            // doubled cannot be drawn again.
            const size_t pick = size_t(engine::Random::Range(int(k), int(plain.size())));
            std::swap(plain[k], plain[pick]);
            values[size_t(plain[k])] *= 2;
        }
    }
    return values;
}

std::vector<int> UIBoardEndless::GetFloorList(int floorIndex, int newestFloorBricks, int lastFloorBrickNum) {
    std::vector<int> floorList(kColumns, 0);
    // Bricks go in before items, because InsertIntoFloorList looks at the free cells and bricks
    // already in the row. The brick count takes the index from 0, the other two calls the floor
    // number from 1.
    AddBricks(floorList, floorIndex + 1, GetRandomBrickNum(floorIndex, newestFloorBricks, lastFloorBrickNum));
    AddTools(floorList, floorIndex + 1);
    return floorList;
}

// ---------------------------------------------------------------- floors

int UIBoardEndless::NewestFloorBricks() const {
    if (mBoardBrickList.empty() || !mBoardBrickList.back()) return 0;
    return CountPlainBricks(*mBoardBrickList.back());
}

void UIBoardEndless::DoCreateCurrentFloor() {
    // NewestFloorBricks is read before the new row is created, so it still describes the previous
    // floor.
    std::vector<int> floorList = GetFloorList(mCurrentFloorIndex, NewestFloorBricks(), mLastFloorBrickNum);
    std::vector<int> values = GetFloorValueList(mCurrentFloorIndex, floorList);
    CreateCurrentFloor(floorList, values);
}

void UIBoardEndless::CreateCurrentFloor(const std::vector<int>& floorList, const std::vector<int>& brickValueList) {
    // Endless bricks keep the light end of the colour ramp whatever their value.
    CreateFloorPieces(RowOf(floorList), RowOf(brickValueList), PieceForEndlessCode);
}

void UIBoardEndless::ClearBoard() {
    node()->SetAnchoredPosition({0, kStartY});
    ClearLists();
}

void UIBoardEndless::StartCheckPointNewGame(int checkpoint) {
    checkpoint = std::max(checkpoint, 1);
    ClearBoard();
    // Empty floors fill the place below the checkpoint, so a row's position still matches its
    // floor index. Checkpoint 5 creates four empty rows, then generates the floor with index 4.
    for (int i = 0; i < checkpoint - 1; ++i) {
        mCurrentFloorIndex = i;
        CreateCurrentFloor(std::vector<int>(kColumns, 0), std::vector<int>(kColumns, 0));
    }
    mCurrentFloorIndex = checkpoint - 1;
    DoCreateCurrentFloor();
    mLastFloorBrickNum = NewestFloorBricks();
    MoveToCurrentFloor(checkpoint, [checkpoint] {
        // The screen is looked up when the move ends instead of being captured, so one that has
        // gone by then is skipped.
        if (UIGameEndless* screen = Screen()) screen->ShowStartCheckpoint(checkpoint);
    });
    ReportState();
}

void UIBoardEndless::StartNewGame(const Grid& boardBrickList, const Grid& boardValueList) {
    ClearBoard();
    mCurrentFloorIndex = 0;
    for (size_t i = 0; i < boardBrickList.size(); ++i) {
        mCurrentFloorIndex = int(i);
        // A brick saved with no value left stays empty (the piece table skips it).
        const std::vector<int> values = i < boardValueList.size() ? boardValueList[i] : std::vector<int>();
        CreateCurrentFloor(boardBrickList[i], values);
    }
    mLastFloorBrickNum = NewestFloorBricks();
    // Moves by the number of restored floors; with empty grids the index stays 0 and the board
    // moves by one.
    MoveToCurrentFloor(mCurrentFloorIndex + 1, [] {
        if (UIGameEndless* screen = Screen()) screen->ShowResumeChallenge();
    });
    ReportState();
}

void UIBoardEndless::NextFloor() {
    mCurrentFloorIndex += 1;
    DoCreateCurrentFloor();
    MoveToCurrentFloor(1);
    ReportState();
}

void UIBoardEndless::UpdateSituation() {
    UIBoardBase::UpdateSituation();
    // Saved after the base update, so the grids stored are the updated ones.
    SaveProgress();
}

// ---------------------------------------------------------------- saving and checkpoints

void UIBoardEndless::SaveProgress() {
    UIGameEndless* screen = Screen();
    // Without a play screen the ball count is saved as 1.
    if (auto* user = DataUser::Instance())
        user->SetEndlessModeData(screen ? screen->mCurrentBallsNum : 1, TypeGrid(), ValueGrid());
}

bool UIBoardEndless::ShowCheckpoint() {
    if (mCurrentFloorIndex == 0) return false;
    // Items left on the board do not count.
    if (!LiveBricks().empty()) return false;
    // Stored counting from 1, as StartCheckPointNewGame expects: index 7 is saved as 8, and a
    // start from 8 leads back to index 7.
    const int checkpoint = mCurrentFloorIndex + 1;
    if (auto* user = DataUser::Instance()) user->SetEndlessModeCheckPoint(checkpoint);
    engine::LogDebug("New CheckPoint = " + std::to_string(checkpoint));
    return true;
}

// ---------------------------------------------------------------- clearing, props and continue

void UIBoardEndless::RemoveRowBrick(int rowFrom, int rowNum) {
    // With rowNum at 0 or below nothing breaks, but the state and the checkpoint display are still
    // refreshed.
    if (rowNum > 0) BreakRowsQuietly(rowFrom, rowNum);
    ReportState();
    if (UIGameEndless* screen = Screen()) screen->ShowCheckpoint(false);
}

void UIBoardEndless::BricksCutValue() {
    CutAllValues();
    SaveProgress();
}

void UIBoardEndless::BricksCutRow() {
    const int r = LowestFloorWithBrick();
    // With no brick on the board the prop changes nothing and nothing is saved.
    if (r < 0) return;
    RemoveRowBrick(r, 1);
    SaveProgress();
}

void UIBoardEndless::ContinueGame(int rowFrom) {
    RemoveRowBrick(rowFrom, kContinueFloors);
    // Through the override above, this also saves the board as it stands after the continue.
    UpdateSituation();
}

PELLORIA_COMPONENT(UIBoardEndless);
