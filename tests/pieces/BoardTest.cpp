// The level board: floors and moves, remaining rows, scoring per shot, stars, queries, row clearing,
// props, continue and clearing, on packaged levels and hand-made grids.
#include <gtest/gtest.h>

#include <algorithm>

#include "BoardScene.h"
#include "play/pieces/NewAddBall.h"
#include "play/pieces/NewDoubleLife.h"

using namespace boardscene;

namespace {

// Counts the bricks the first `rows` floors should produce: the cell's code must map to a brick
// and its value must be at least 1, so item cells and bricks of value 0 don't count. `rows` must
// not exceed the number of type rows, and the value grid must have the same shape, since neither
// is checked here.
int BrickCells(const LevelGrids& g, int rows) {
    int n = 0;
    for (int r = 0; r < rows; ++r)
        for (size_t c = 0; c < g.types[size_t(r)].size(); ++c)
            if (PieceForLevelCode(g.types[size_t(r)][c]).kind == PieceKind::Brick && g.values[size_t(r)][c] >= 1) ++n;
    return n;
}

}  // namespace

TEST(Board, AFiveRowLevelComesInAtOnceAndIsWonOnTheFirstTurnWhenCleared) {
    BoardScene s;
    const LevelGrids level = PackagedLevel(0);
    ASSERT_EQ(level.types.size(), 5u);
    s.ctrl->mGameMaxValue = level.maxValue;
    s.boardArea->SetWorldPosition({0, 0});
    s.board->StartLevelNewGame(level.types, level.values, level.colours);
    // The index is that of the newest floor, counted from 0, so five floors in give 4. With no
    // floor left to come, the row text is empty from the start.
    EXPECT_EQ(s.board->mCurrentFloorIndex, 4);
    EXPECT_EQ(s.board->mAllBricks.size(), 5u);
    EXPECT_EQ(s.board->LiveBricks().size(), size_t(BrickCells(level, 5)));
    EXPECT_EQ(s.board->GetRemainRow(), "");
    EXPECT_TRUE(s.board->mMovingFloor);
    // 835 is the height before any move. Each floor lowers the board by 65, so five floors end at
    // 835 - 325 = 510.
    EXPECT_FLOAT_EQ(s.board->node()->AnchoredPosition().y, 835);

    s.Seconds(0.45);
    EXPECT_TRUE(s.board->mMovingFloor) << "the first move takes 0.5 s";
    s.Seconds(0.1);
    EXPECT_FALSE(s.board->mMovingFloor);
    EXPECT_FLOAT_EQ(s.board->node()->AnchoredPosition().y, 835 - 5 * 65);

    for (auto& brick : s.board->LiveBricks()) brick->BrickDead({}, false);
    s.Pause();  // the finish task waits while a pop-up is open
    // The bricks have to be gone before this call: the turn finds no floor left to bring in and an
    // empty board, which is what marks the game as won.
    s.board->NextFloor();
    EXPECT_EQ(s.board->mAllBricks.size(), 5u) << "no sixth floor";
    EXPECT_TRUE(s.board->mFinishedGame);
    EXPECT_TRUE(s.board->mFinishedGameCoroutine.IsRunning());
    s.Seconds(0.2);
    EXPECT_TRUE(s.board->mFinishedGameCoroutine.IsRunning());
    s.Resume();
    s.Frames(2);
    EXPECT_FALSE(s.board->mFinishedGameCoroutine.IsRunning());
}

TEST(Board, AFortyRowLevelCountsItsRowsAndNeverShowsTheLast) {
    BoardScene s;
    const LevelGrids level = PackagedLevel(999);
    ASSERT_EQ(level.types.size(), 40u);
    s.ctrl->mGameMaxValue = level.maxValue;
    s.board->StartLevelNewGame(level.types, level.values, level.colours);
    // A long level starts with 11 floors, hence index 10 and the text "Row 11/40", and its first
    // move ends at 835 - 715 = 120.
    EXPECT_EQ(s.board->mCurrentFloorIndex, 10);
    EXPECT_EQ(s.board->mAllBricks.size(), 11u);
    EXPECT_EQ(s.board->LiveBricks().size(), size_t(BrickCells(level, 11)));
    EXPECT_EQ(s.board->GetRemainRow(), "Row 11/40");
    s.Seconds(0.6);
    EXPECT_FLOAT_EQ(s.board->node()->AnchoredPosition().y, 835 - 11 * 65);

    std::vector<std::string> texts;
    // texts[i] is read after turn i + 1, when the newest row is 12 + i: texts[26] is row 38 and
    // texts[27] row 39. The 0.6 s wait lets each 0.5 s move end before the next turn.
    for (int turn = 0; turn < 30; ++turn) {
        s.board->NextFloor();
        texts.push_back(s.board->GetRemainRow());
        s.Seconds(0.6);
    }
    EXPECT_EQ(texts.front(), "Row 12/40");
    EXPECT_EQ(texts[26], "Row 38/40");
    EXPECT_EQ(texts[27], "Row 39/40");
    EXPECT_EQ(texts[28], "") << "floor 39 has arrived";
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Row 40/40"), 0);
    EXPECT_EQ(s.board->mAllBricks.size(), 40u) << "turns after the last row bring no floors";
    // The index still goes up on the turn after the last floor, so it ends one past the last valid
    // floor, 39. The board also moves on that turn: 11 floors at the start plus 30 turns make 41
    // steps.
    EXPECT_EQ(s.board->mCurrentFloorIndex, 40);
    EXPECT_FLOAT_EQ(s.board->node()->AnchoredPosition().y, 835 - 41 * 65);
}

TEST(Board, APauseHoldsTheFloorMoveUntilThePopUpCloses) {
    BoardScene s;
    s.Start(Filled(3, 1), Filled(3, 5));
    const float y = s.board->node()->AnchoredPosition().y;
    s.board->NextFloor();
    s.Seconds(0.1);
    s.Pause();
    s.Seconds(1.0);
    EXPECT_TRUE(s.board->mMovingFloor);
    // The height is still the starting one although 0.1 s ran before the pop-up opened, so the
    // board must not have shifted by then.
    EXPECT_FLOAT_EQ(s.board->node()->AnchoredPosition().y, y);
    s.Resume();
    s.Seconds(0.3);
    EXPECT_FALSE(s.board->mMovingFloor);
    EXPECT_FLOAT_EQ(s.board->node()->AnchoredPosition().y, y - 65);
}

TEST(Board, ShotScoreCountsUpAndStartsAgainWithTheNextMove) {
    BoardScene s;
    // Bricks of value 1 break on one hit. The row of fives stays, so the board is never empty
    // during the test.
    s.Start({{1, 1, 1, 1}, {1, 1, 1, 1}}, {{1, 1, 1, 1}, {5, 5, 5, 5}});
    for (int c = 0; c < 3; ++c) s.Brick(0, c)->BrickHit();
    // The nth brick broken in a shot scores 10n: 10 + 20 + 30 = 60. The second query gives the
    // worth of the latest brick alone, 30.
    EXPECT_EQ(s.board->GetLevelScore(), 60);
    EXPECT_EQ(s.board->GetCurrentBreakBrickScore(), 30);
    EXPECT_EQ(s.FlyTexts(), (std::vector<std::string>{"+10", "+20", "+30"}));

    s.board->NextFloor();
    s.Seconds(0.6);
    s.Brick(0, 3)->BrickHit();
    EXPECT_EQ(s.board->GetLevelScore(), 70) << "the first brick of the next shot scores 10 again";
}

// The cases fit a third of the target cut to a whole number: 1000 / 3 is 333, so 999 already earns
// three stars. A target of 2 has a whole third of 0 and must still give a result.
TEST(Board, StarsFromScoreAndTarget) {
    struct Case {
        int score, target, stars;
    } cases[] = {{0, 300, 1}, {0, 9000, 1}, {199, 300, 1}, {200, 300, 2}, {299, 300, 2},
                 {300, 300, 3}, {5000, 300, 3}, {999, 1000, 3}, {10, 2, 3}};
    for (const auto& k : cases)
        EXPECT_EQ(UIBoardLevel::StarsFor(k.score, k.target), k.stars) << k.score << " of " << k.target;

    BoardScene s;
    s.ctrl->mGameLevelTargetScore = 300;
    s.board->mCurrentScore = 200;
    EXPECT_EQ(s.board->GetLevelStar(), 2);
}

TEST(Board, ColumnAndCrossQueriesSeeOnlyTheLastThirteenFloors) {
    BoardScene s;
    Grid types = Filled(20, 1), values = Filled(20, 9);
    types[19][4] = 17;  // a column-breaking brick on the newest floor
    values[19][4] = 1;
    s.Start(types, values);
    // Eleven floors come in at the start and nine turns add the rest. Floors are added by the call
    // itself, so there is no need to wait for the moves.
    for (int i = 0; i < 9; ++i) s.board->NextFloor();
    ASSERT_EQ(s.board->mAllBricks.size(), 20u);

    auto column = s.board->GetColumnBricks(4);
    // With 20 floors the window covers floors 7 to 19.
    ASSERT_EQ(column.size(), 13u);
    for (size_t i = 0; i < column.size(); ++i) {
        EXPECT_EQ(column[i]->mRow, int(7 + i)) << "oldest first";
        EXPECT_EQ(column[i]->mColumn, 4);
    }
    auto cross = s.board->GetCrossBricks(10, 4);
    // Nine bricks of row 10 come first, by column, then the 12 others of column 4 inside the
    // window.
    ASSERT_EQ(cross.size(), 9u + 12u);
    for (int c = 0; c < 9; ++c) EXPECT_EQ(cross[size_t(c)]->mColumn, c);
    for (size_t i = 9; i < cross.size(); ++i) EXPECT_NE(cross[i]->mRow, 10) << "the row is not counted twice";

    // The column brick on floor 19 breaks only what the window holds.
    ASSERT_TRUE(s.Brick(19, 4)->isColumnBrick);
    // Its value is 1, so one hit sets it off, and the bricks of value 9 in its column break
    // outright.
    s.Brick(19, 4)->BrickHit();
    for (int r = 0; r < 20; ++r) EXPECT_EQ(s.Brick(r, 4) != nullptr, r < 7) << "floor " << r;
}

TEST(Board, CutRowClearsTheLowestRowWithABrickAndLeavesItems) {
    BoardScene s;
    // Rows 0 and 1 hold items only; row 2 a brick and an item; row 3 bricks.
    s.Start({{2, 0, 5, 0, 0, 0, 0, 0, 0}, {0, 3, 0, 0, 0, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0, 0, 0, 0},
             {1, 1, 0, 0, 0, 0, 0, 0, 0}},
            {{1, 0, 1, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0, 0}, {4, 1, 0, 0, 0, 0, 0, 0, 0},
             {4, 4, 0, 0, 0, 0, 0, 0, 0}});
    const size_t items = s.bricks->GetComponentsInChildren<NewItem>().size();
    ASSERT_EQ(items, 4u);
    s.board->BricksCutRow();
    EXPECT_EQ(s.Brick(2, 0), nullptr);
    EXPECT_NE(s.Brick(3, 0), nullptr);
    EXPECT_NE(s.Brick(3, 1), nullptr);
    EXPECT_EQ(s.board->GetLevelScore(), 10);
    // The count per shot is back at 0, so a cleared row doesn't raise what the next shot's bricks
    // score.
    EXPECT_EQ(s.board->mBreakBrickNumPerShoot, 0);
    // Destroyed nodes leave the tree only after a frame, so a wrongly removed item would still be
    // counted without this.
    s.Frames(1);
    EXPECT_EQ(s.bricks->GetComponentsInChildren<NewItem>().size(), items) << "items stay";
    EXPECT_EQ((*s.board->mBoardBrickList[2])[1], 2);
    EXPECT_EQ((*s.board->mBoardBrickList[0])[0], 2);
}

TEST(Board, ContinueClearsTheLosingFloorAndTheTwoAboveIt) {
    BoardScene s;
    s.Start(Filled(11, 1), Filled(11, 9));
    s.board->ContinueGame(7);
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 9; ++c) EXPECT_EQ(s.Brick(r, c) == nullptr, r >= 7 && r <= 9) << r << "," << c;
    // Three floors of nine bricks score 10, 20, up to 270, which is 3780 in all. Floor 10 keeps
    // its bricks, so the game isn't won.
    int sum = 0;
    for (int k = 1; k <= 27; ++k) sum += 10 * k;
    EXPECT_EQ(s.board->GetLevelScore(), sum) << "cleared bricks score like a shot";
    EXPECT_TRUE(s.FlyTexts().empty()) << "quiet breaks";
    EXPECT_FALSE(s.board->mFinishedGame);

    // Near the top only the floors that exist are cleared, and a board left empty is won.
    BoardScene t;
    t.Start(Filled(2, 1), Filled(2, 3));
    t.board->ContinueGame(0);
    EXPECT_TRUE(t.board->LiveBricks().empty());
    EXPECT_TRUE(t.board->mFinishedGame);
}

TEST(Board, HalvingEveryBrickAndClearingTheBoard) {
    BoardScene s;
    s.Start({{1, 1, 2, 5}}, {{9, 1, 1, 1}});
    s.board->BricksCutValue();
    // Halving rounds up: 9 becomes 5 and 1 stays 1, so it breaks no brick. The value grid is kept
    // in step with the brick.
    EXPECT_EQ(s.Brick(0, 0)->mRank, 5);
    EXPECT_EQ(s.Brick(0, 1)->mRank, 1);
    EXPECT_EQ((*s.board->mBoardAllValueList[0])[0], 5);

    s.board->DestroyAllChild();
    // The lists are emptied at once, while the nodes go with the next frame.
    EXPECT_TRUE(s.board->mAllBricks.empty());
    EXPECT_TRUE(s.board->mDoubleLifeList.empty());
    s.Frames(1);
    EXPECT_EQ(s.bricks->ChildCount(), 0u);
    EXPECT_EQ(s.board->GetLevelScore(), 30) << "two bricks broke quietly, scored as one clearing";
}

TEST(Board, ItemsAreListedAndEndTheirShotWithTheMove) {
    BoardScene s;
    s.Start({{5, 2, 1}}, {{1, 1, 3}});
    ASSERT_EQ(s.board->mDoubleLifeList.size(), 1u);
    NewDoubleLife* life = s.board->mDoubleLifeList[0].get();
    ASSERT_NE(life, nullptr);
    EXPECT_EQ(s.Brick(0, 0), nullptr) << "an item is an empty entry of the brick row";
    // Items keep their slot in the row, so an entry's index remains its column.
    EXPECT_EQ(s.board->mAllBricks[0].size(), 3u);
    bool ran = false;
    // Setting the callback by hand arms the item without a ball having to touch it.
    life->mUpdate = [&ran] { ran = true; };
    s.board->NextFloor();
    s.Seconds(0.6);
    EXPECT_TRUE(ran) << "the move ends the shot for armed items";
}
