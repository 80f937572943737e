#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PlayScreenFixture.h"
#include "data/DataStatistics.h"
#include "menus/UITipPayConfirm.h"
#include "play/level/UIPause.h"
#include "play/level/UITipProp.h"
#include "services/analytics/AnalyticsManager.h"

using engine::Node;

namespace {
// Grids: rows separated by ",", nine cells by ";", row 0 first (it comes in first and sits lowest).
const char* kTwoRowsTypes = "1;1;1;1;1;1;1;1;1,0;1;0;1;0;1;0;1;0";
const char* kTwoRowsValues = "3;5;8;2;9;4;6;1;7,0;12;0;20;0;7;0;3;0";
// One strong brick out of the way of a shot fired straight up from the centre.
const char* kOneBrickTypes = "0;0;0;0;0;0;0;0;1";
const char* kOneBrickValues = "0;0;0;0;0;0;0;0;50";

bool HasEvent(const std::string& name, const std::string& value) {
    for (auto& [n, v] : AnalyticsManager::Instance()->sentEvents)
        if (n == name && v == value) return true;
    return false;
}

int LitStars(UIGameLevel* screen) {
    int lit = 0;
    for (auto& star : screen->mStars) lit += star && star->ActiveSelf();
    return lit;
}
}  // namespace

// The top text shows the overall level number, the banner the number within the pack; the banner comes
// in when the board has settled and leaves 1.5 s later. The drag hint shows on the first three levels
// of every pack until the first shot.
TEST_F(PlayScreenTest, StageTextsBannerAndDragHint) {
    struct Case {
        int pack, index;
        const char* stage;
        const char* banner;
        bool hint;
    };
    for (Case c : {Case{0, 0, "Stage 1", "Stage 1", true}, Case{2, 4, "Stage 205", "Stage 5", false},
                   Case{3, 2, "Stage 303", "Stage 3", true}}) {
        SCOPED_TRACE(c.stage);
        DataStatistics::Instance()->StartBattle();  // not the very first game
        SelectLevel(c.pack, c.index, kTwoRowsTypes, kTwoRowsValues, 5, 300);
        screen->Show(true);
        // While the board comes in, the recall button and the speed-up badge stay out of sight.
        for (int i = 0; i < 10; ++i) {
            Frames(1);
            EXPECT_LE(Find("Recall")->AnchoredPosition().y, -150.0f);
            EXPECT_NEAR(shooter->mSpeedUp->node()->LocalScale().x, 0.0f, 1e-3);
        }
        WaitForBoard();
        EXPECT_EQ(TextOf(Find("Hud/Stage")), c.stage);
        Node* banner = screen->mStartLevelChallengeAnim->node();
        Seconds(0.6);
        EXPECT_EQ(TextOf(Find("Field/Banner/Text")), c.banner);
        EXPECT_NEAR(banner->LocalScale().x, 1.0f, 1e-3);
        Seconds(1.5);
        EXPECT_NEAR(banner->LocalScale().x, 0.0f, 1e-3);
        EXPECT_EQ(Shown(screen->mDragGuide0.get()), c.hint);

        Shoot(FromGun(90, 300));
        EXPECT_FALSE(Shown(screen->mDragGuide0.get()));
        Recall();
        screen->GameGiveUp();
        screen->Close(false);
        Frames(2);
    }
}

// The very first game opens the how-to-play guide once the screen has appeared.
TEST_F(PlayScreenTest, FirstGameOpensTheGuide) {
    SelectLevel(0, 0, kTwoRowsTypes, kTwoRowsValues, 5, 300);
    StartLevel();
    EXPECT_EQ(DataStatistics::Instance()->playTimes(), 1);
    EXPECT_EQ(Popups(), std::vector<std::string>{"UITipGuide"});
    EXPECT_TRUE(screen->GetPauseState());
}

// Shown stars divide by the rounded-up third of the target; the stars stored at a win follow the
// board's truncated third, so just below the target the two differ.
TEST_F(PlayScreenTest, StarsShownAndStored) {
    DataStatistics::Instance()->StartBattle();
    struct Case {
        int target, score, shown, stored;
    };
    for (Case c : {Case{300, 0, 1, 1}, Case{300, 199, 1, 1}, Case{300, 200, 2, 2}, Case{300, 300, 3, 3},
                   Case{1000, 333, 1, 1}, Case{1000, 999, 2, 3}, Case{1000, 1000, 2, 3}, Case{1000, 1002, 3, 3}}) {
        SCOPED_TRACE(testing::Message() << "target " << c.target << " score " << c.score);
        SelectLevel(0, 7, kTwoRowsTypes, kTwoRowsValues, 5, c.target);
        StartLevel();
        screen->UpdateState(c.score, "", false);
        EXPECT_EQ(screen->GetLevelStar(), c.shown);
        EXPECT_EQ(LitStars(screen), c.shown);
        float full = Find("Hud/StarBar")->Size().x;
        EXPECT_NEAR(Find("Hud/StarBar/Fill")->Size().x, full * std::min(1.0f, float(c.score) / c.target), 0.01);

        board->mCurrentScore = c.score;
        screen->GameWin();
        EXPECT_EQ(DataProgress::Instance()->GetDataGameLevel(0, 7)->level_star, c.stored);
        // The next case starts from a level that has no stars yet.
        DataProgress::Instance()->mDataGameModes[0].mode_levels[7].level_star = 0;
        screen->GameGiveUp();
        screen->Close(false);
        Frames(2);
        if (control->uiLevelWin) control->uiLevelWin->Close(false);
        Frames(2);
    }
}

// A score jump counts up in about fifty ticks of 0.02 s; a new report restarts from the shown value.
// The star sounds are due at 200 and 300 of a 300 target, once per run: a retry does not repeat them.
TEST_F(PlayScreenTest, ScoreCountsUp) {
    DataStatistics::Instance()->StartBattle();
    SelectLevel(0, 5, kTwoRowsTypes, kTwoRowsValues, 5, 300);
    StartLevel();
    screen->UpdateState(450, "Row 3/40", true);
    EXPECT_EQ(TextOf(Find("Hud/RemainRow")), "Row 3/40");
    std::vector<int> shown{std::stoi(TextOf(Find("Hud/Score")))};
    for (int i = 0; i < 130; ++i) {
        Frames(1);
        int v = std::stoi(TextOf(Find("Hud/Score")));
        if (shown.empty() || shown.back() != v) shown.push_back(v);
    }
    ASSERT_GE(shown.size(), 40u);
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown[1], 9);
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_EQ(shown[i] - shown[i - 1], 9) << "at " << i;
    EXPECT_EQ(shown.back(), 450);
    EXPECT_EQ(screen->mStarSound, 3);
    EXPECT_EQ(LitStars(screen), 3);

    screen->GameRetry();
    EXPECT_EQ(TextOf(Find("Hud/Score")), "0");
    EXPECT_EQ(LitStars(screen), 1);
    EXPECT_EQ(screen->mStarSound, 3);
}

// Buying extra balls on a 20-ball level shows x70 at once, survives a pause, fires 70 balls in the
// next shot only, and charges the price.
TEST_F(PlayScreenTest, ExtraBallsForOneShot) {
    DataStatistics::Instance()->StartBattle();
    CompleteLevels(25);
    SetCoins(50);
    SelectLevel(0, 3, kOneBrickTypes, kOneBrickValues, 20, 300);
    StartLevel();
    Tap(Find("ToolBar/Props/AddBalls/Buy"));
    ASSERT_TRUE(control->uiPayConfirm);
    EXPECT_EQ(control->uiPayConfirm->mPrice, 50);
    EXPECT_EQ(control->uiPayConfirm->mGoodsDesc->PlainText(), "Extra 50 Balls!");
    Seconds(0.4);
    control->uiPayConfirm->PayConfirm();
    Seconds(0.5);
    EXPECT_FALSE(control->uiPayConfirm);
    EXPECT_EQ(DataUser::Instance()->GetUserData().coins, 0);
    EXPECT_TRUE(HasEvent("BuyExtraBalls", "4"));
    EXPECT_EQ(TextOf(shooter->mBallsNumText->node()), "x70");
    EXPECT_TRUE(Shown(screen->mBricksAddBallsProp->mForbidGameObject.get()));

    screen->PauseGame();
    Seconds(0.4);
    ASSERT_TRUE(control->uiPause);
    dynamic_cast<UIPause*>(control->uiPause.get())->ContinueGame();
    Seconds(0.5);
    EXPECT_TRUE(screen->isAddedBalls);
    EXPECT_EQ(TextOf(shooter->mBallsNumText->node()), "x70");

    Shoot(FromGun(90, 300));
    EXPECT_EQ(shooter->BallsOut(), 70);
    EXPECT_FALSE(screen->isAddedBalls);
    Recall();
    EXPECT_EQ(TextOf(shooter->mBallsNumText->node()), "x20");
    EXPECT_FALSE(Shown(screen->mBricksAddBallsProp->mForbidGameObject.get()));
    Shoot(FromGun(90, 300));
    EXPECT_EQ(shooter->BallsOut(), 20);
}

// A shot still flying 8 s after the release runs at double speed; a pause sets the time scale back to
// 1, resuming restores 2, and the last ball in returns it to 1.
TEST_F(PlayScreenTest, SpeedUpAfterEightSecondsAndPause) {
    DataStatistics::Instance()->StartBattle();
    SelectLevel(0, 3, kOneBrickTypes, kOneBrickValues, 1, 300);
    StartLevel();
    Shoot(FromGun(3, 250));  // aims at 6 degrees: a long zig-zag between the walls
    Seconds(7.5);
    ASSERT_EQ(shooter->BallsOut(), 1);
    EXPECT_EQ(eng.TimeScale(), 1.0f);
    Seconds(1.0);
    ASSERT_EQ(shooter->BallsOut(), 1);
    EXPECT_EQ(eng.TimeScale(), 2.0f);
    EXPECT_NEAR(shooter->mSpeedUp->node()->LocalScale().x, 1.0f, 1e-3);

    screen->PauseGame();
    Frames(2);
    EXPECT_EQ(eng.TimeScale(), 1.0f);
    control->uiPause->Close(false);
    Frames(2);
    EXPECT_EQ(eng.TimeScale(), 2.0f);

    Recall();
    EXPECT_EQ(eng.TimeScale(), 1.0f);
}

// Faces of the prop buttons at level start, by the frontier (first level not completed) and stock.
TEST_F(PlayScreenTest, PropFaces) {
    DataStatistics::Instance()->StartBattle();
    auto faces = [](UIPropManage* p) {
        std::string f;
        if (Shown(p->mForbidOpen.get())) f += "locked";
        if (Shown(p->mBuyGameObject.get())) f += "buy";
        if (Shown(p->mExchangeGameObject.get())) f += "stock:" + TextOf(p->mExchangeText->node());
        return f;
    };

    // Frontier 10: everything locked; a tap on a lock only plays its feedback.
    CompleteLevels(9);
    SelectLevel(0, 0, kTwoRowsTypes, kTwoRowsValues, 5, 300);
    StartLevel();
    for (UIPropManage* p : {screen->mBricksCutValueProp.get(), screen->mBricksCutRowProp.get(),
                            screen->mBricksAddBallsProp.get(), screen->mBricksDoubleLifeProp.get()})
        EXPECT_EQ(faces(p), "locked");
    Tap(Find("ToolBar/Props/CutValue/Locked"));
    EXPECT_TRUE(Shown(screen->mBricksCutValueProp->mForbidTipAnimation->node()));
    EXPECT_FALSE(control->uiPayConfirm);
    EXPECT_EQ(board->mBoardValueList[0]->at(2), 8);
    screen->GameGiveUp();
    screen->Close(false);
    Frames(2);

    // Frontier 26, three extra-ball props in stock: "x 3", then "X2" after one use.
    CompleteLevels(25);
    for (int i = 0; i < 3; ++i) DataProps::Instance()->AddBricksAddBalls();
    StartLevel();
    EXPECT_EQ(faces(screen->mBricksCutValueProp.get()), "buy");
    EXPECT_EQ(faces(screen->mBricksAddBallsProp.get()), "stock:x 3");
    EXPECT_EQ(faces(screen->mBricksCutRowProp.get()), "locked");
    Tap(Find("ToolBar/Props/AddBalls/Exchange"));
    EXPECT_EQ(faces(screen->mBricksAddBallsProp.get()), "stock:X2");
    EXPECT_EQ(DataProps::Instance()->GetAddBalls(), 2);
    EXPECT_TRUE(screen->isAddedBalls);
    EXPECT_EQ(TextOf(shooter->mBallsNumText->node()), "x55");
    screen->GameGiveUp();
    screen->Close(false);
    Frames(2);
}

// The level that opens a prop, played for the first time: the prop is free for the whole level and
// the new-prop tip shows its picture.
TEST_F(PlayScreenTest, PropOpeningLevelIsFree) {
    DataStatistics::Instance()->StartBattle();
    CompleteLevels(14);
    SelectLevel(0, 14, kTwoRowsTypes, kTwoRowsValues, 5, 300);
    screen->Show(true);
    Frames(3);
    // The tip is a pop-up like any other: the board waits for it.
    ASSERT_TRUE(control->uiTipProp);
    EXPECT_TRUE(screen->GetBoardMoving());
    UITipProp* tip = control->uiTipProp.get();
    EXPECT_TRUE(tip->mCutValue->ActiveSelf());
    EXPECT_FALSE(tip->mCutRow->ActiveSelf() || tip->mAddBall->ActiveSelf() || tip->mDoubleLife->ActiveSelf());
    UIPropManage* prop = screen->mBricksCutValueProp.get();
    EXPECT_TRUE(prop->isForFree);
    EXPECT_EQ(TextOf(prop->mExchangeText->node()), "Free");
    EXPECT_TRUE(Shown(screen->mBricksAddBallsProp->mForbidOpen.get()));
    Seconds(0.4);
    tip->CloseForBtn();
    Seconds(0.5);
    EXPECT_FALSE(screen->GetPauseState());
    WaitForBoard();

    Tap(Find("ToolBar/Props/CutValue/Exchange"));
    EXPECT_EQ(board->mBoardValueList[0]->at(2), 4);  // 8 halved
    EXPECT_EQ(board->mBoardValueList[0]->at(4), 5);  // 9 halved, rounded up
    EXPECT_EQ(DataProps::Instance()->GetBrickCutValue(), 0);
    EXPECT_EQ(TextOf(prop->mExchangeText->node()), "Free");
    EXPECT_TRUE(Shown(prop->mForbidGameObject.get()));
}

// Paying exactly the price buys the prop; one coin short opens the no-coins tip and changes nothing.
// A bought prop stays covered until the next turn.
TEST_F(PlayScreenTest, PaymentExactAndOneCoinShort) {
    DataStatistics::Instance()->StartBattle();
    CompleteLevels(39);
    for (int coins : {99, 100}) {
        SCOPED_TRACE(coins);
        SetCoins(coins);
        SelectLevel(0, 9, kTwoRowsTypes, kTwoRowsValues, 3, 300);
        StartLevel();
        UIPropManage* prop = screen->mBricksCutRowProp.get();
        ASSERT_TRUE(Shown(prop->mBuyGameObject.get()));
        Tap(Find("ToolBar/Props/CutRow/Buy"));
        ASSERT_TRUE(control->uiPayConfirm);
        EXPECT_EQ(control->uiPayConfirm->mPrice, 100);
        Seconds(0.4);
        control->uiPayConfirm->PayConfirm();
        Seconds(0.5);
        const bool paid = coins == 100;
        EXPECT_EQ(bool(control->uiPayConfirm), !paid);
        EXPECT_EQ(bool(control->uiNoStars), !paid);
        EXPECT_EQ(DataUser::Instance()->GetUserData().coins, paid ? 0 : 99);
        EXPECT_EQ(board->mBoardBrickList[0]->at(0), paid ? 0 : 1);  // the bottom row
        EXPECT_EQ(Shown(prop->mForbidGameObject.get()), paid);
        if (!paid) {
            control->uiNoStars->Close(false);
            Frames(2);
            control->uiPayConfirm->Close(false);
            Frames(2);
            screen->GameGiveUp();
            screen->Close(false);
            Frames(2);
            continue;
        }
        EXPECT_TRUE(HasEvent("BuyBricksCutRow", "10"));
        // Covered: a second tap cannot buy again this turn.
        Tap(Find("ToolBar/Props/CutRow/Buy"));
        EXPECT_FALSE(control->uiPayConfirm);
        Shoot(FromGun(90, 300));
        Recall();
        EXPECT_FALSE(Shown(prop->mForbidGameObject.get()));
        EXPECT_TRUE(Shown(prop->mBuyGameObject.get()));
    }
}

// The board's finish task opens the win dialog 0.5 s after the win and records stars and best score.
TEST_F(PlayScreenTest, WinSequence) {
    DataStatistics::Instance()->StartBattle();
    DataProgress::Instance()->CompleteGameLevel(0, 6, 1, 70);
    SelectLevel(0, 6, "0;0;0;0;1;0;0;0;0", "0;0;0;0;1;0;0;0;0", 3, 30);
    StartLevel();
    board->BricksCutRow();  // the only brick: 10 points, the level is won
    EXPECT_TRUE(board->mFinishedGame);
    Seconds(0.3);
    EXPECT_FALSE(control->uiLevelWin);
    Seconds(0.4);
    ASSERT_TRUE(control->uiLevelWin);
    EXPECT_EQ(screen->mBestScore, 70);
    const DataGameLevel* stored = DataProgress::Instance()->GetDataGameLevel(0, 6);
    EXPECT_EQ(stored->level_state, Define::isFinish);
    EXPECT_EQ(stored->level_score, 70);
    EXPECT_EQ(stored->level_star, 1);
    EXPECT_TRUE(screen->GetPauseState());
    // Props do nothing once the level is won.
    SetCoins(500);
    screen->BricksCutValueBuy();
    EXPECT_FALSE(control->uiPayConfirm);
}

// A brick at the dead line: the aim stops at once, the continue offer opens 0.5 s later (once, however
// many bricks report, in whatever order), and continuing clears the lowest floor that reached the line
// and the two above it.
TEST_F(PlayScreenTest, LossAndContinue) {
    DataStatistics::Instance()->StartBattle();
    SelectLevel(0, 8, "1;1;1;1;1;1;1;1;1,1;1;1;1;1;1;1;1;1,1;1;1;1;1;1;1;1;1,1;1;1;1;1;1;1;1;1",
                "5;5;5;5;5;5;5;5;5,5;5;5;5;5;5;5;5;5,5;5;5;5;5;5;5;5;5,5;5;5;5;5;5;5;5;5", 3, 300);
    StartLevel();
    const size_t levelEventsBefore = AnalyticsManager::Instance()->sentLevelEvents.size();
    screen->ShowGameOver(2);
    screen->ShowGameOver(1);
    screen->ShowGameOver(2);
    EXPECT_TRUE(screen->mGameOver);
    EXPECT_TRUE(shooter->AimBlocked());
    Seconds(0.3);
    EXPECT_FALSE(control->uiLevelContinue);
    Seconds(0.4);
    ASSERT_TRUE(control->uiLevelContinue);
    EXPECT_EQ(screen->gameOverFloorIndex, 1);
    // One loss for the analytics.
    const auto& levelEvents = AnalyticsManager::Instance()->sentLevelEvents;
    ASSERT_EQ(levelEvents.size(), levelEventsBefore + 1);
    EXPECT_EQ(levelEvents.back().kind, "fail");
    // Props wait while the loss is pending.
    SetCoins(500);
    screen->BricksCutValueBuy();
    EXPECT_FALSE(control->uiPayConfirm);

    control->uiLevelContinue->Close(false);
    screen->GameContinue();
    Frames(2);
    EXPECT_FALSE(screen->mGameOver);
    EXPECT_EQ(screen->gameOverFloorIndex, -1);
    EXPECT_TRUE(HasEvent("LevelModeGameContinue", "9"));
    for (int row : {1, 2, 3})
        for (int c = 0; c < 9; ++c) EXPECT_EQ(board->mBoardBrickList[row]->at(c), 0) << row << "," << c;
    EXPECT_EQ(board->mBoardBrickList[0]->at(0), 1);
}

// What a player sees: the play screen in a level, and the pop-ups of the prop bar over it.
TEST_F(PlayScreenTest, Screenshots) {
    DataStatistics::Instance()->StartBattle();
    CompleteLevels(25);
    DataProps::Instance()->AddBricksCutValue();
    SetCoins(260);
    SelectLevel(0, 25, kTwoRowsTypes, kTwoRowsValues, 20, 300);
    StartLevel();
    Seconds(0.6);
    auto renderer = engine::Renderer::CreateOffscreen(720, 1280);
    ASSERT_TRUE(renderer);
    renderer->Attach(eng);
    EXPECT_TRUE(renderer->Screenshot(ShotPath("screen")));
    // The field is drawn where the layout puts it: a dark board inside a lighter frame.
    engine::PixelBuffer px = renderer->CaptureFrame();
    auto brightness = [&](engine::Vec2 canvas) {
        engine::Vec2 p = renderer->CanvasToPixel(canvas);
        uint32_t c = px.At(int(p.x), int(p.y));
        return engine::PixelBuffer::R(c) + engine::PixelBuffer::G(c) + engine::PixelBuffer::B(c);
    };
    EXPECT_LT(brightness({0, 0}), 200);

    control->ShowPropsGuide();
    Seconds(0.5);
    EXPECT_TRUE(renderer->Screenshot(ShotPath("props_guide")));
    px = renderer->CaptureFrame();
    EXPECT_GT(brightness({0, -100}), 600);  // the white panel over the field
    control->uiPropsGuide->Close(false);
    Frames(2);
    control->ShowTipProp(20);
    Seconds(0.5);
    EXPECT_TRUE(renderer->Screenshot(ShotPath("tip_prop")));
    control->uiTipProp->Close(false);
    Frames(2);
    screen->PauseGame();
    Seconds(0.5);
    EXPECT_TRUE(renderer->Screenshot(ShotPath("pause")));
    px = renderer->CaptureFrame();
    EXPECT_GT(brightness({255, 0}), 600);  // the white panel beside the buttons
}
