// The endless play screen on its template: starting, resuming, checkpoints, saved data that cannot
// be rebuilt, the props, the drag aim, and the end of a game into the continue and lose pop-ups.
#include <string>
#include <vector>

#include "EndlessScreenFixture.h"
#include "engine/LineRenderer.h"
#include "engine/Resources.h"
#include "engine/Renderer.h"
#include "engine/PrefStore.h"
#include "play/endless/UIEndlessContinue.h"
#include "play/endless/UIEndlessLose.h"
#include "play/level/UIPause.h"
#include "play/pieces/NewAddBall.h"
#include "play/pieces/NewCrossLaser.h"
#include "play/pieces/NewDoubleLife.h"

namespace {

using Grid = std::vector<std::vector<int>>;

// With no saved game and no checkpoint, play begins at the bottom. mCurrentFloorIndex counts from
// 0 while the score, the ball count and the checkpoint count from 1, so index 0 goes with score 1
// here.
TEST_F(EndlessScreenTest, TheFirstGameStartsAtFloorOneWithOneBall) {
    StartGame();
    EXPECT_EQ(board->mCurrentFloorIndex, 0);
    EXPECT_EQ(screen->mCurrentBallsNum, 1);
    EXPECT_EQ(screen->mCurrentScore, 1);
    EXPECT_EQ(TextOf(screen->mScore), "1");
    EXPECT_GE(Record().endlessModeBestScore, 1);
    // RawText keeps the size tags that TextOf strips, so this pins the markup as well as the
    // number.
    EXPECT_EQ(RawText(screen->mBestScore), "Best Score\n<size=30>1</size>");
    // Floor 1: one brick of value 1 and an extra ball.
    ASSERT_EQ(board->mBoardBrickList.size(), 1u);
    const auto& row = *board->mBoardBrickList[0];
    EXPECT_EQ(std::count(row.begin(), row.end(), 1), 1);
    EXPECT_EQ(std::count(row.begin(), row.end(), 2), 1);
    EXPECT_EQ(board->LiveBricks().size(), 1u);
    EXPECT_EQ(board->LiveBricks()[0]->mRank, 1);
    // The start banner of checkpoint 1 carries no checkpoint text; the board is saved from the first move.
    EXPECT_EQ(TextOf(screen->mStartCheckpointText), "");
    EXPECT_FALSE(Record().endlessModePlayIsEmpty);
    // Comparing with the live grid shows that the save was taken after the first floor was in
    // place, not before it.
    EXPECT_EQ(Record().endlessModeBrickTypeList, board->TypeGrid());
    EXPECT_EQ(TextOf(shooter->mBallsNumText), "x1");
}

TEST_F(EndlessScreenTest, ACheckpointGameStartsOnItsFloorWithAsManyBallsAndUsesTheCheckpointOnce) {
    struct Case {
        int checkpoint;
        const char* banner;
    };
    for (const Case& c : {Case{9, "Level 9 Checkpoint"}, Case{17, "Level 17 Checkpoint"}}) {
        SCOPED_TRACE(c.checkpoint);
        DataUser::Instance()->ClearEndlessModeData();
        // The best score of 40 has to lie above both checkpoints: a start beyond the best is
        // clamped to it, and the cases would then begin on a lower floor.
        SetRecord(c.checkpoint, 40);
        // Show is called directly because StartGame waits until the board has settled, and the
        // climb checked below would already be over.
        screen->Show(false);
        Frames(1);
        const float startY = UIBoardEndless::kStartY;
        // The whole climb in 0.5 s.
        Seconds(0.45);
        // One frame plus 0.45 s still lies inside the climb; the further 0.1 s passes its end. The
        // two checks bracket its length without depending on an exact frame.
        EXPECT_TRUE(screen->GetBoardMoving());
        Seconds(0.1);
        EXPECT_FALSE(screen->GetBoardMoving());
        // The board moves down one SLIDELENGTH per floor number, not per index: checkpoint 9 ends
        // nine lengths below kStartY although its floor index is 8.
        EXPECT_FLOAT_EQ(board->node()->AnchoredPosition().y, startY - c.checkpoint * UIControl::SLIDELENGTH);
        EXPECT_EQ(board->mCurrentFloorIndex, c.checkpoint - 1);
        EXPECT_EQ(board->mBoardBrickList.size(), size_t(c.checkpoint));
        // The skipped floors are filled with all-zero rows so that a row's place in the list stays
        // equal to its floor index. For checkpoint 9, rows 0 to 7 are empty and row 8 is the
        // generated one.
        for (int r = 0; r < c.checkpoint - 1; ++r) EXPECT_EQ(*board->mBoardBrickList[size_t(r)], std::vector<int>(9, 0));
        EXPECT_EQ(screen->mCurrentBallsNum, c.checkpoint);
        EXPECT_EQ(screen->mCurrentScore, c.checkpoint);
        EXPECT_EQ(TextOf(screen->mStartCheckpointText), c.banner);
        EXPECT_TRUE(BannerUp(screen->mStartCheckpointAnim));
        // Used once: a retry after a loss without a cleared board starts at floor 1.
        EXPECT_EQ(Record().endlessModeCheckPoint, 1);
        // The floor below is empty, so the player counts as keeping up: two or three bricks at index >= 6.
        const int bricks = int(board->LiveBricks().size());
        // Floor indexes 8 and 16 normally draw one or two bricks; the bonus for keeping up raises
        // both ends by one, which gives two or three.
        EXPECT_GE(bricks, 2);
        EXPECT_LE(bricks, 3);
        // Each round must give up its game and close the screen, or the next Show would find the
        // old game still there.
        screen->GameGiveUp();
        screen->Close(false);
        Frames(2);
    }
}

TEST_F(EndlessScreenTest, ClearingTheBoardAtFloorSeventeenSavesCheckpointSeventeen) {
    // A checkpoint equal to the best score is still within range, so the game starts on floor 17
    // and is not clamped lower.
    SetRecord(17, 17);
    StartGame();
    ASSERT_EQ(board->mCurrentFloorIndex, 16);
    Seconds(2);
    EXPECT_FALSE(BannerUp(screen->mCheckpointAnim));
    // This is a copy of the list, so the indexes below keep their meaning while bricks break and
    // leave the board.
    auto bricks = board->LiveBricks();
    ASSERT_FALSE(bricks.empty());
    // Every brick but the last leaves the checkpoint alone.
    for (size_t i = 0; i + 1 < bricks.size(); ++i) {
        Break(bricks[i].get());
        // The value is 1 rather than 17 because starting the game has already used up the
        // checkpoint.
        EXPECT_EQ(Record().endlessModeCheckPoint, 1);
    }
    // The last brick empties the board, which stores the current floor number: index 16 plus one.
    Break(bricks.back().get());
    EXPECT_EQ(Record().endlessModeCheckPoint, 17);
    Frames(20);
    EXPECT_TRUE(BannerUp(screen->mCheckpointAnim));
    // Cleared by a break: the rest of a shot would fly at double speed.
    EXPECT_TRUE(shooter->isClickSpeedUp);
    Seconds(2.5);
    EXPECT_FALSE(BannerUp(screen->mCheckpointAnim));

    // The next new game starts there.
    screen->GameRetry();
    // GameRetry begins the new game on the open screen without another Show, so the test has only
    // the climb to wait for.
    Frames(2);
    WaitForBoard();
    EXPECT_EQ(board->mCurrentFloorIndex, 16);
    EXPECT_EQ(screen->mCurrentBallsNum, 17);
}

TEST_F(EndlessScreenTest, ClearingTheBoardWithTheBreakRowPropShowsTheBannerWithoutSpeedUp) {
    SetCoins(100);
    // Floor 3 of a saved game: one brick on the lowest floor, an item above.
    SaveGame(3, {{1, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 2, 0, 0, 0, 0, 0, 0}},
             {{5, 5, 5, 5, 5, 5, 5, 5, 5}, {2, 2, 2, 2, 2, 2, 2, 2, 2}, {3, 3, 3, 3, 3, 3, 3, 3, 3}});
    StartGame();
    // The prop has to be paid for first: this call leads to the payment pop-up, which gets 30
    // frames to open before ConfirmPayment looks for it.
    screen->BricksCutRow();
    Frames(30);
    ConfirmPayment();
    EXPECT_TRUE(board->LiveBricks().empty());
    // Three saved rows put the game on floor 3, and that floor number becomes the checkpoint.
    EXPECT_EQ(Record().endlessModeCheckPoint, 3);
    EXPECT_TRUE(BannerUp(screen->mCheckpointAnim));
    EXPECT_FALSE(shooter->isClickSpeedUp);
    // The prop costs 30 coins: 100 before, 70 after.
    EXPECT_EQ(DataUser::Instance()->GetUserData().coins, 70);
    // The saved board no longer holds the brick, but keeps the item.
    EXPECT_EQ(Record().endlessModeBrickTypeList[0], std::vector<int>(9, 0));
    EXPECT_EQ(Record().endlessModeBrickTypeList[2][2], 2);
}

TEST_F(EndlessScreenTest, ASavedGameIsRebuiltWithItsItemsAndTheResumeBanner) {
    // Row 0 is the lowest floor. In these rows 1, 19 and -1 are bricks, 2 is an extra ball, 5 a
    // double life and 10 a cross laser; 0 is an empty cell.
    const Grid types = {{1, 0, 0, 19, 0, 0, 0, 0, 0},
                        {0, 5, 0, 1, 0, 0, 2, 0, 0},
                        {-1, 0, 10, 0, 1, 0, 0, 1, 0}};
    const Grid values = {{4, 4, 4, 4, 4, 4, 4, 4, 4},
                         {0, 5, 5, 0, 5, 5, 5, 5, 5},  // the brick saved at 0 stays empty
                         {6, 6, 6, 6, 6, 6, 6, 6, 6}};
    SaveGame(8, types, values);
    screen->Show(false);
    Frames(2);
    // Two frames in, the board is still on its way to its place; the resume banner waits until it
    // has settled.
    EXPECT_FALSE(BannerUp(screen->mResumeChallengeAnim));
    WaitForBoard();
    Frames(20);
    EXPECT_TRUE(BannerUp(screen->mResumeChallengeAnim));
    EXPECT_EQ(screen->mCurrentBallsNum, 8);
    EXPECT_EQ(board->mCurrentFloorIndex, 2);
    // The score follows from the number of saved rows, three, while the ball count of 8 is read
    // from the save. The two are independent after a resume.
    EXPECT_EQ(screen->mCurrentScore, 3);
    // Six brick codes were saved but five cells are expected: the one at row 1, column 3 has the
    // value 0 and yields no brick.
    const std::vector<std::pair<int, int>> cells = {{0, 0}, {0, 3}, {2, 0}, {2, 4}, {2, 7}};
    EXPECT_EQ(BrickCells(), cells);
    EXPECT_EQ(board->mDoubleLifeList.size(), 1u);
    EXPECT_EQ(board->mCrossLaserList.size(), 1u);
    EXPECT_EQ(canvas->GetComponentsInChildren<NewAddBall>().size(), 1u);
    // Shaped bricks of the endless table: 19 makes template 9, -1 template 1 (neither is special).
    EXPECT_FALSE(board->BrickAt(0, 3)->isBombBrick);
    EXPECT_EQ(TextOf(shooter->mBallsNumText), "x8");
}

TEST_F(EndlessScreenTest, SavedDataThatCannotBeRebuiltStartsANewGameFromTheCheckpoint) {
    const std::vector<int> nine(9, 3);
    struct Case {
        const char* what;
        Grid types, values;
        int balls;
    };
    // Each case spoils a single thing and keeps the rest usable, so a failure points at one check:
    // row length, known codes, matching row counts, at least one row, at least one ball.
    const Case cases[] = {
        {"a ragged row", {{1, 0, 2}, {0, 1, 0, 0, 0, 0, 0, 0, 0}}, {nine, nine}, 4},
        {"an unknown code", {{1, 0, 42, 0, 0, 0, 0, 0, 0}}, {nine}, 4},
        {"fewer value rows than type rows", {{1, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0, 0}}, {nine}, 4},
        {"no rows at all", {}, {}, 4},
        {"no balls", {{1, 0, 0, 0, 0, 0, 0, 0, 0}}, {nine}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetCoins(77);
        SetRecord(5, 30);
        SaveGame(c.balls, c.types, c.values);
        // Read after the coins, record and save are set, so a later difference can only come from
        // the failed rebuild and the new start.
        const auto userBefore = engine::PrefStore::Instance().GetString("UserData", "");
        // The list belongs to the fixture and outlives a round; without clearing it, the count of
        // exactly one warning would fail from the second case on.
        warnings.clear();
        CaptureLog();
        StartGame();
        engine::SetLogSink(nullptr);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("checkpoint 5"), std::string::npos) << warnings[0];
        EXPECT_EQ(board->mCurrentFloorIndex, 4);
        EXPECT_EQ(screen->mCurrentBallsNum, 5);
        EXPECT_EQ(Record().endlessModeBestScore, 30);
        EXPECT_EQ(engine::PrefStore::Instance().GetString("UserData", ""), userBefore);
        screen->GameGiveUp();
        screen->Close(false);
        Frames(2);
    }
}

// The usable range runs from 1 to the best score, with 1 as the lower limit even when the best is
// 0. So 6 with best 0 gives floor 1, 0 and -3 give floor 1, and 500 with best 20 gives floor 20.
TEST_F(EndlessScreenTest, ACheckpointOutOfRangeIsClamped) {
    struct Case {
        int checkpoint, best, floors;
    };
    // In order of a rising best score (it never goes down).
    for (const Case& c : {Case{6, 0, 1}, Case{0, 10, 1}, Case{-3, 10, 1}, Case{500, 20, 20}}) {
        SCOPED_TRACE("checkpoint " + std::to_string(c.checkpoint) + ", best " + std::to_string(c.best));
        DataUser::Instance()->ClearEndlessModeData();
        SetRecord(c.checkpoint, c.best);
        StartGame();
        EXPECT_EQ(board->mCurrentFloorIndex + 1, c.floors);
        EXPECT_EQ(screen->mCurrentBallsNum, c.floors);
        screen->GameGiveUp();
        screen->Close(false);
        Frames(2);
    }
}

TEST_F(EndlessScreenTest, ExtraBallsForTheRestOfTheGame) {
    SetCoins(100);
    SaveGame(12, {{1, 0, 0, 0, 0, 0, 0, 0, 0}}, {std::vector<int>(9, 50)});
    StartGame();
    screen->AddBalls();
    Frames(30);
    ConfirmPayment();
    // The purchase adds 50 balls to the 12 saved ones. The label, the screen's count and the saved
    // record must agree, or a resumed game would lose the paid balls.
    EXPECT_EQ(TextOf(shooter->mBallsNumText), "x62");
    EXPECT_EQ(screen->mCurrentBallsNum, 62);
    EXPECT_EQ(Record().endlessModeBallNum, 62);
    EXPECT_TRUE(Shown(screen->mForbidAddBalls.get()));
    EXPECT_EQ(DataUser::Instance()->GetUserData().coins, 70);

    // A shot fires all 62, and the button stays blocked between shots.
    Shoot(FromGun(80, 300));
    Frames(2);
    EXPECT_EQ(shooter->BallsOut(), 62);
    EXPECT_TRUE(Shown(screen->mForbidBricksCutValue.get()));
    Seconds(1);
    // Calling the balls down ends the shot early, so RunTurn does not depend on how long 62 balls
    // keep bouncing.
    screen->FallDownBalls();
    RunTurn();
    EXPECT_EQ(TextOf(shooter->mBallsNumText), "x62");
    // The two blocks have different lifetimes: this one lasts for the shot, the one on extra balls
    // for the rest of the game.
    EXPECT_FALSE(Shown(screen->mForbidBricksCutValue.get()));
    EXPECT_TRUE(Shown(screen->mForbidAddBalls.get()));
    // A second purchase is not offered while the game lasts.
    Tap(Find("ToolBar/Props/AddBalls/Buy"));
    // The tap goes through the toolbar button as a player's would, and 30 frames are what the
    // pop-up was given when it did open.
    Frames(30);
    EXPECT_FALSE(control->uiPayConfirm);
}

TEST_F(EndlessScreenTest, InTheDragModeAShotNeedsEightyPixels) {
    // This replaces the point aiming chosen in SetUp and is set before the game starts.
    DataSetting::Instance()->SetGameDragMode(true);
    StartGame();
    struct Case {
        const char* what;
        engine::Vec2 drag;
        bool fires;
        float angle;
    };
    // The 60 by 60 drag is about 85 pixels long and still too short, so the threshold is not the
    // length of the drag. Angles count from the right: 90 is straight up, 135 up and to the left.
    const Case cases[] = {
        {"60 pixels up: no line, no shot", {0, 60}, false, 0},
        {"60 pixels in both x and y: still short", {60, 60}, false, 0},
        {"80 pixels straight up", {0, 80}, true, 90},
        {"80 pixels up and to the left", {-80, 80}, true, 135},
    };
    const engine::Vec2 from = {40, -250};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case can only aim when the previous shot is completely over; otherwise its drag would
        // be ignored and the result misleading.
        ASSERT_TRUE(TurnOver());
        // Press, moves and release each get a frame of their own so that the game sees them as
        // separate input. The drag arrives in quarters and reaches its full length at i = 4.
        eng.GetInput().InjectMouseButton(0, true, from);
        Frames(1);
        for (int i = 1; i <= 4; ++i) {
            eng.GetInput().InjectMouseMove(from + c.drag * (i / 4.0f));
            Frames(1);
        }
        // Checked while the button is still down: a valid aim draws a line of two points, and the
        // release below must remove it in either case.
        EXPECT_EQ(shooter->mLineRenderer->PositionCount(), c.fires ? 2 : 0);
        eng.GetInput().InjectMouseButton(0, false, from + c.drag);
        Frames(1);
        EXPECT_EQ(shooter->mLineRenderer->PositionCount(), 0);
        EXPECT_EQ(shooter->BallsOut() > 0, c.fires);
        if (!c.fires) continue;
        // BallsOut already counts the shot one frame after the release, but the first ball needs a
        // few more frames before its velocity can be read.
        Frames(12);
        ASSERT_FALSE(shooter->mShootedBalls.empty());
        const engine::Vec2 v = shooter->mShootedBalls[0]->Velocity();
        EXPECT_NEAR(NewBall::DirectionOf(v), c.angle, 0.5f);
        screen->FallDownBalls();
        RunTurn();
    }
}

TEST_F(EndlessScreenTest, AimClampOfFiveTo175Degrees) {
    struct Case {
        float pointer;
        bool aims;
        float shown;
    };
    // Angles below the horizontal snap to the nearer limit as long as they lie to the side: 240
    // becomes 175 and 320 becomes 5. Near straight down, as at 250, there is no aim at all.
    const Case cases[] = {{3, true, 5}, {320, true, 5}, {5.5f, true, 5.5f}, {178, true, 175},
                          {240, true, 175}, {250, false, 0}, {90, true, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        float aimed = -1;
        EXPECT_EQ(UIShooterEndless::ClampAim(c.pointer, aimed), c.aims);
        if (c.aims) EXPECT_FLOAT_EQ(aimed, c.shown);
    }
    // Unlike ClampAim, ClampLaunch cannot refuse and returns an angle in either case: straight
    // down passes unchanged, while 200 is pulled back to 175.
    EXPECT_FLOAT_EQ(UIShooterEndless::ClampLaunch(270), 270);
    EXPECT_FLOAT_EQ(UIShooterEndless::ClampLaunch(200), 175);
}

TEST_F(EndlessScreenTest, ABrickAtTheDeadLineLeadsToTheContinueOfferAndDropsTheSavedGame) {
    // Eleven floors below the newest: the lowest brick reaches the line with the next move.
    Grid types(12, std::vector<int>(9, 0)), values(12, std::vector<int>(9, 9));
    // Row 0 is the lowest and row 11 the newest, so this brick is the one that reaches the line.
    // The brick on row 11 lies outside the three floors that continuing clears.
    types[0][4] = 1;
    types[11][2] = 1;
    SaveGame(12, types, values);
    StartGame();
    EXPECT_FALSE(screen->mGameOver);
    Shoot(FromGun(60, 300));
    // The balls are called down early because the loss needs the brick in row 0, of value 9, to
    // survive the shot.
    Seconds(0.3);
    screen->FallDownBalls();
    RunTurn();
    // The offer does not open at a fixed frame after the turn, so the loop polls for it, with 60
    // frames as the limit.
    for (int i = 0; i < 60 && !control->uiEndlessContinue; ++i) Frames(1);
    EXPECT_TRUE(screen->mGameOver);
    // The field holds the row that lost the game and goes back to -1 once no loss is pending; 0 is
    // therefore a real floor.
    EXPECT_EQ(screen->gameOverFloorIndex, 0);
    ASSERT_TRUE(control->uiEndlessContinue);
    // The save is dropped as soon as the offer is up, so leaving at this point cannot bring back a
    // lost board.
    EXPECT_TRUE(Record().endlessModePlayIsEmpty);
    EXPECT_TRUE(shooter->AimBlocked());
    // The props are not sold while the loss is pending.
    screen->BricksCutValue();
    Frames(2);
    EXPECT_FALSE(control->uiPayConfirm);

    // Continuing clears the losing floor and the two above it; the game is saved again.
    screen->GameContinue();
    EXPECT_FALSE(screen->mGameOver);
    EXPECT_EQ(screen->gameOverFloorIndex, -1);
    EXPECT_EQ(board->BrickAt(0, 4), nullptr);
    EXPECT_FALSE(Record().endlessModePlayIsEmpty);
}

TEST_F(EndlessScreenTest, TheLoseDialogMarksOnlyABetterScoreAndPaysFiveCoins) {
    struct Case {
        int bestBefore, score;
        bool record;
        bool viaHome;
    };
    // A score equal to the best, 35 against 35, is no record. Both ways out are covered with and
    // without a record or its reward.
    const Case cases[] = {{35, 40, true, false}, {35, 35, false, false}, {35, 40, true, true}, {50, 12, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("best " + std::to_string(c.bestBefore) + ", score " + std::to_string(c.score) +
                     (c.viaHome ? ", home" : ", retry"));
        SetCoins(10);
        StartGame();
        // Set after StartGame, which gives the game its own values. The dialog judges a record by
        // these two fields, so no game has to be played up to 40.
        screen->mLastBestScore = c.bestBefore;
        screen->mCurrentScore = c.score;
        control->ShowEndlessLose();
        ASSERT_TRUE(control->uiEndlessLose);
        auto* lose = dynamic_cast<UIEndlessLose*>(control->uiEndlessLose.get());
        ASSERT_TRUE(lose);
        Frames(40);
        EXPECT_EQ(TextOf(lose->mEndlessScoreText), std::to_string(c.score));
        EXPECT_EQ(Shown(lose->mNewRecordRewards[0].get()), c.record);
        EXPECT_EQ(Shown(lose->mNewRecordRewards[1].get()), !c.record);
        // Nothing is paid while the dialog is open; the coins come with the button that leaves it.
        EXPECT_EQ(DataUser::Instance()->GetUserData().coins, 10);
        if (c.viaHome) {
            lose->BackHome();
            lose->BackHome();  // one press wins
            Frames(60);
            EXPECT_TRUE(home->IsShow());
            EXPECT_EQ(control->mGameMode, 1);
            // Going home switched the controller to mode 1; the next round needs the endless mode
            // again, as SetUp left it.
            control->mGameMode = 0;
        } else {
            // The second call stands for a double press. It must not pay again: a record ends at
            // 15 coins, not 20.
            lose->Retry();
            lose->Retry();
            Frames(60);
            EXPECT_TRUE(screen->IsShow());
            WaitForBoard();
        }
        EXPECT_FALSE(control->uiEndlessLose);
        EXPECT_EQ(DataUser::Instance()->GetUserData().coins, c.record ? 15 : 10);
        screen->GameGiveUp();
        screen->Close(false);
        home->Close(false);
        Frames(2);
    }
}

TEST_F(EndlessScreenTest, TheCountDownWaitsForTheNoVideoTip) {
    // TearDown resets the platform, so the profile does not carry over into other tests.
    engine::Platform::SetProfile(engine::PlatformProfile::Android);
    StartGame();
    control->ShowContinue();
    auto* offer = dynamic_cast<UIEndlessContinue*>(control->uiEndlessContinue.get());
    ASSERT_TRUE(offer);
    Seconds(2.2);  // the opening, 0.5 s before it starts, then over a second
    EXPECT_EQ(offer->mSeconds, 4);
    // No video is ready here: the tip opens over the offer, and the count-down holds.
    offer->WatchVideo();
    Frames(2);
    ASSERT_TRUE(control->uiVideoUnavailable);
    // Eight seconds is twice what the count-down has left; if it did not hold, the lose dialog
    // would be open by now.
    Seconds(8);
    EXPECT_EQ(offer->mSeconds, 4);
    EXPECT_TRUE(control->uiEndlessContinue);
    EXPECT_FALSE(control->uiEndlessLose);
    // The back key closes the tip, not the offer; the count-down goes on to the lose dialog.
    eng.GetInput().InjectBackKey();
    Frames(30);
    EXPECT_FALSE(control->uiVideoUnavailable);
    ASSERT_TRUE(control->uiEndlessContinue);
    // With the tip gone the offer is on top, and this second press must leave it open.
    eng.GetInput().InjectBackKey();
    Frames(2);
    EXPECT_TRUE(control->uiEndlessContinue);
    // Four seconds were left when the tip opened, so 4.5 s runs the count-down out and the offer
    // gives way to the lose dialog.
    Seconds(4.5);
    EXPECT_FALSE(control->uiEndlessContinue);
    EXPECT_TRUE(control->uiEndlessLose);
    EXPECT_EQ(Popups(), std::vector<std::string>{"UIEndlessLose"});
}

TEST_F(EndlessScreenTest, PauseRetryHomeAndQuit) {
    struct Case {
        const char* button;
        bool savedAfter;
        bool onHome;
    };
    // BackHome keeps the game for later, Quit drops it. The savedAfter value of Retry is not read,
    // since the new game saves a board of its own.
    const Case cases[] = {{"Retry", false, false}, {"BackHome", true, true}, {"Quit", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        control->mGameMode = 0;
        DataUser::Instance()->ClearEndlessModeData();
        StartGame();
        // Taken before leaving, because going home removes the bricks and there would be nothing
        // left to compare the save with.
        const auto typesBefore = board->TypeGrid();
        control->ShowPause();
        Frames(30);
        auto* pause = dynamic_cast<UIPause*>(control->uiPause.get());
        ASSERT_TRUE(pause);
        EXPECT_TRUE(screen->GetPauseState());
        if (std::string(c.button) == "Retry") pause->Retry();
        else if (std::string(c.button) == "BackHome") pause->BackHome();
        else pause->Quit();
        Frames(60);
        EXPECT_EQ(home->IsShow(), c.onHome);
        EXPECT_EQ(screen->IsShow(), !c.onHome);
        if (c.onHome) {
            EXPECT_EQ(control->mGameMode, 1);
            EXPECT_EQ(!Record().endlessModePlayIsEmpty, c.savedAfter);
            if (c.savedAfter) EXPECT_EQ(Record().endlessModeBrickTypeList, typesBefore);
            EXPECT_TRUE(board->LiveBricks().empty());
            home->Close(false);
        } else {
            // Retry: a new game at once.
            WaitForBoard();
            // The data was cleared and no board was emptied in this round, so there is no
            // checkpoint and the retry begins on the first floor.
            EXPECT_EQ(board->mCurrentFloorIndex, 0);
            EXPECT_FALSE(screen->mFinishedGame);
            screen->GameGiveUp();
            screen->Close(false);
        }
        Frames(2);
    }
}

TEST_F(EndlessScreenTest, TheBackKeyPausesOnceOnThePhone) {
    // The Android profile is set before the game starts, so the back key is handled as on a phone.
    engine::Platform::SetProfile(engine::PlatformProfile::Android);
    StartGame();
    eng.GetInput().InjectBackKey();
    Frames(30);
    EXPECT_EQ(Popups(), std::vector<std::string>{"UIPause"});
    // With the pause open, back closes it rather than opening a second one.
    eng.GetInput().InjectBackKey();
    Frames(30);
    EXPECT_TRUE(Popups().empty());
    EXPECT_FALSE(screen->GetPauseState());
    EXPECT_TRUE(screen->IsShow());
}

}  // namespace

namespace {

// The screens as a player sees them, rendered: a shot in flight, the checkpoint banner, the continue
// offer and the lose dialog with a new record. The pictures go to $PELLORIA_RENDER_SHOTS (or the test
// temp folder).
TEST_F(EndlessScreenTest, Screenshots) {
    SetCoins(140);
    // A best of 6 is below both the seven floors of the saved board and the score of 9 set further
    // down, so the lose dialog shows the record.
    DataUser::Instance()->SetEndlessModeBestScore(6);
    Grid types = {{1, 0, 19, 0, 1, 0, 0, 1, 0}, {0, 1, 0, 0, 2, 0, -1, 0, 0}, {0, 0, 1, 5, 0, 1, 0, 0, 0},
                  {1, 0, 0, 0, 1, 0, 2, 0, 1}, {0, 0, 10, 1, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 2, 0, 0, 1},
                  {0, 1, 0, 3, 1, 0, 0, 19, 0}};
    Grid values;
    // Each row gets its floor number as the value, 1 to 7, just as generated floors do.
    for (int r = 0; r < int(types.size()); ++r) values.push_back(std::vector<int>(9, r + 1));
    SaveGame(14, types, values);
    StartGame();
    auto renderer = engine::Renderer::CreateOffscreen(720, 1280);
    ASSERT_TRUE(renderer);
    renderer->Attach(eng);
    auto shot = [&](const std::string& name) {
        std::string error;
        EXPECT_TRUE(renderer->Screenshot(ShotPath(name), &error)) << error;
    };
    Seconds(2);
    Shoot(FromGun(68, 300));
    Seconds(1.1);
    // Guards the picture: of the 14 balls, more than five must be in the air for it to show a shot
    // in flight.
    EXPECT_GT(shooter->mShootedBalls.size(), 5u);
    shot("play");

    // Every brick broken while the shot flies: the checkpoint banner and the speed-up.
    for (auto& brick : board->LiveBricks()) Break(brick.get());
    Seconds(0.5);
    EXPECT_TRUE(BannerUp(screen->mCheckpointAnim));
    // Seven saved rows put the game on floor 7, which the emptied board stores as the checkpoint.
    EXPECT_EQ(Record().endlessModeCheckPoint, 7);
    shot("checkpoint");
    screen->FallDownBalls();
    RunTurn();

    control->ShowContinue();
    Seconds(1.5);
    ASSERT_TRUE(control->uiEndlessContinue);
    shot("continue");
    // The offer is closed by hand before its count-down ends, so the lose dialog appears where the
    // test asks for it.
    control->uiEndlessContinue->Close(false);
    Frames(2);

    // Written straight into the field, as no game is played to floor 9 here.
    screen->mCurrentScore = 9;
    control->ShowEndlessLose();
    Seconds(1.2);
    auto* lose = dynamic_cast<UIEndlessLose*>(control->uiEndlessLose.get());
    ASSERT_TRUE(lose);
    EXPECT_TRUE(Shown(lose->mNewRecordRewards[0].get()));
    shot("lose_record");
}

}  // namespace
