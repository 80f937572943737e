#include <gtest/gtest.h>

#include <algorithm>

#include "../pieces/BallScene.h"
#include "play/pieces/NewItem.h"

using ballscene::BallScene;
using ballscene::Direction;
using engine::Vec2;

namespace {

float UpDirection(engine::Node* n) { return Direction(n->LocalToWorld().ApplyVector({0, 1})); }

// Angle difference folded into [-180, 180).
float AngleGap(float a, float b) {
    float d = std::fmod(a - b + 540.0f, 360.0f) - 180.0f;
    return std::fabs(d);
}

bool InPool(NewBall* ball) {
    auto& idle = WidgetPool::Instance()->balls;
    return std::find(idle.begin(), idle.end(), ball) != idle.end();
}

bool TurnOver(BallScene& s) { return s.shooter->BallsOut() == 0 && s.shooter->mRecycleBalls.empty(); }

}  // namespace

// Pointing just above the right-hand horizontal aims at 6 degrees, pointing down-left at 174, and
// pointing straight down shows no line and fires nothing. The line ends at the wall it meets and
// its second segment shows the mirror image of the aim in that wall.
TEST(Shooter, AimClamp) {
    struct Case {
        float pointAt, distance;
        bool aims;
        float aimed;
    };
    for (Case c : {Case{3, 250, true, 6}, Case{200, 200, true, 174}, Case{270, 80, false, 0}}) {
        SCOPED_TRACE(testing::Message() << "pointing at " << c.pointAt);
        BallScene s;
        s.screen->mCurrentBallsNum = 2;
        s.shooter->StartNewGame();
        Vec2 p = s.Towards(c.pointAt, c.distance);
        s.Press(p);
        s.Move(p);
        ASSERT_EQ(s.line->GetActiveSelf(), c.aims);
        if (c.aims) {
            engine::Node* first = s.line->mFirstLineRectTransform.get();
            engine::Node* second = s.line->mSecondLineRectTransform.get();
            EXPECT_NEAR(first->LocalRotation(), c.aimed - 90, 1e-3);
            // From the gun to the inner face of the side wall.
            float wallDistance = ballscene::kWallInner / std::fabs(std::cos(c.aimed * engine::kDeg2Rad));
            EXPECT_NEAR(first->Size().y, wallDistance, 0.5);
            EXPECT_NEAR(AngleGap(UpDirection(second), 180 - c.aimed), 0, 1e-2);
            Vec2 bend = first->TransformPoint({0, first->Size().y});
            EXPECT_NEAR(std::fabs(bend.x), ballscene::kWallInner, 0.5);
        }
        s.Release(p);
        EXPECT_FALSE(s.line->GetActiveSelf());
        if (!c.aims) {
            EXPECT_EQ(s.shooter->BallsOut(), 0);
            s.Seconds(0.5);
            EXPECT_EQ(s.shooter->BallsOut(), 0);
            continue;
        }
        ASSERT_EQ(s.shooter->mBalls.size(), 2u);
        for (auto& ball : s.shooter->mBalls) {
            EXPECT_NEAR(Direction(ball->mVelocity), c.aimed, 1e-3);
            EXPECT_NEAR(ball->mVelocity.Length(), 12, 1e-3);
        }
    }
}

// Releasing above the aim zone fires nothing, even after a valid aim during the same press.
TEST(Shooter, ReleaseOutsideZoneFiresNothing) {
    BallScene s;
    s.screen->mCurrentBallsNum = 1;
    s.shooter->StartNewGame();
    s.Press(s.Towards(60, 300));
    ASSERT_TRUE(s.line->GetActiveSelf());
    Vec2 above{0, ballscene::kZoneTop + 10};
    s.Move(above);
    EXPECT_FALSE(s.line->GetActiveSelf());
    s.Release(above);
    s.Seconds(0.3);
    EXPECT_EQ(s.shooter->BallsOut(), 0);
}

// Balls leave one every three physics steps, the first four steps after the release; a pause stops
// the launch and freezes the flying balls, resuming launches the rest.
TEST(Shooter, LaunchTimedByPhysicsStepsAndPaused) {
    BallScene s;
    s.screen->mBoard = nullptr;
    s.screen->mCurrentBallsNum = 5;
    s.shooter->StartNewGame();
    EXPECT_EQ(s.countText->text, "x5");
    Vec2 p = s.Towards(80, 300);
    s.Press(p);
    s.Release(p);
    ASSERT_EQ(s.shooter->mBalls.size(), 5u);
    const int64_t released = s.eng.PhysicsStepCount();

    std::vector<int64_t> launchSteps;
    std::vector<std::string> texts;
    auto watch = [&](size_t upTo) {
        return s.RunUntil(
            [&] {
                while (launchSteps.size() < s.shooter->mShootedBalls.size()) {
                    launchSteps.push_back(s.eng.PhysicsStepCount() - released);
                    texts.push_back(s.countText->text);
                }
                return launchSteps.size() >= upTo;
            },
            200);
    };
    ASSERT_TRUE(watch(2));
    EXPECT_EQ(launchSteps, (std::vector<int64_t>{4, 7}));
    EXPECT_EQ(texts, (std::vector<std::string>{"x4", "x3"}));

    s.shooter->PauseGame();
    s.Frames(30);
    EXPECT_EQ(s.shooter->mShootedBalls.size(), 2u);
    EXPECT_EQ(s.shooter->mBalls.size(), 3u);
    for (auto& ball : s.shooter->mShootedBalls) EXPECT_EQ(ball->Velocity(), Vec2(0, 0));
    Vec2 frozenAt = s.shooter->mShootedBalls[0]->node()->WorldPosition();
    s.Frames(5);
    EXPECT_EQ(s.shooter->mShootedBalls[0]->node()->WorldPosition(), frozenAt);

    s.shooter->ContinueGame();
    for (auto& ball : s.shooter->mShootedBalls) EXPECT_NEAR(Direction(ball->Velocity()), 80, 1e-3);
    ASSERT_TRUE(s.RunUntil([&] { return s.shooter->mShootedBalls.size() == 5; }, 200));
    EXPECT_TRUE(s.shooter->mBalls.empty());
    EXPECT_EQ(s.countText->text, "");
}

// A press that begins while balls fly does not aim, not even once they are back; the next press does.
TEST(Shooter, PressBegunWhileBallsFly) {
    BallScene s;
    s.screen->mBoard = nullptr;
    s.screen->mCurrentBallsNum = 1;
    s.shooter->StartNewGame();
    s.Press(s.Towards(60, 300));
    s.Release(s.Towards(60, 300));
    // A quick second tap before the first launch fires no second shot.
    s.Press(s.Towards(60, 300));
    s.Release(s.Towards(60, 300));
    EXPECT_EQ(s.shooter->BallsOut(), 1);
    ASSERT_TRUE(s.RunUntil([&] { return s.shooter->mShootedBalls.size() == 1; }, 60));

    Vec2 p = s.Towards(100, 300);
    s.Press(p);
    EXPECT_FALSE(s.line->GetActiveSelf());
    s.shooter->FallDown();
    ASSERT_TRUE(s.RunUntil([&] { return TurnOver(s); }, 200));
    s.Move(s.Towards(110, 300));
    s.Move(p);
    EXPECT_FALSE(s.line->GetActiveSelf());
    EXPECT_FALSE(s.shooter->isClickToPoint);
    s.Release(p);
    s.Seconds(0.3);
    EXPECT_EQ(s.shooter->BallsOut(), 0);

    s.Press(p);
    EXPECT_TRUE(s.line->GetActiveSelf());
    s.Release(p);
    EXPECT_EQ(s.shooter->BallsOut(), 1);
}

// A shot still flying 8 s after the release runs at double speed; a pause runs at normal speed and
// resuming speeds up again; the speed is normal again once the last ball is in.
TEST(Shooter, SpeedUpAfterEightSecondsAndPause) {
    BallScene s;
    s.screen->mBoard = nullptr;
    s.screen->mCurrentBallsNum = 1;
    s.shooter->StartNewGame();
    // Nearly flat: about 17 s up and down again.
    Vec2 p = s.Towards(6, 250);
    s.Press(p);
    s.Release(p);
    const double t0 = s.eng.Time();
    ASSERT_TRUE(s.RunUntil([&] { return s.eng.Time() - t0 >= 7.9; }, 1000));
    EXPECT_EQ(s.eng.TimeScale(), 1.0f);
    EXPECT_FALSE(s.shooter->isClickSpeedUp);
    ASSERT_TRUE(s.RunUntil([&] { return s.eng.Time() - t0 >= 8.1; }, 100));
    EXPECT_EQ(s.eng.TimeScale(), 2.0f);
    EXPECT_TRUE(s.shooter->isClickSpeedUp);
    EXPECT_TRUE(s.shooter->mSpeedUp->IsPlaying());
    ASSERT_EQ(s.shooter->mShootedBalls.size(), 1u);

    s.shooter->PauseGame();
    EXPECT_EQ(s.eng.TimeScale(), 1.0f);
    s.Frames(20);
    s.shooter->ContinueGame();
    EXPECT_EQ(s.eng.TimeScale(), 2.0f);

    ASSERT_TRUE(s.RunUntil([&] { return TurnOver(s); }, 2000));
    EXPECT_EQ(s.eng.TimeScale(), 1.0f);
    EXPECT_FALSE(s.shooter->isClickSpeedUp);
}

// The first ball back fixes where the next turn starts: the others slide to it, the marker slides to
// it, and the gun takes the marker's place before the board brings in the next floor.
TEST(Shooter, FirstBallBackSetsNextPosition) {
    BallScene s;
    s.screen->mBoard = nullptr;
    s.screen->mCurrentBallsNum = 3;
    s.shooter->StartNewGame();
    Vec2 p = s.Towards(80, 300);
    s.Press(p);
    s.Release(p);
    ASSERT_TRUE(s.RunUntil([&] { return s.shooter->mShootedBalls.size() == 3; }, 60));
    std::vector<NewBall*> balls;
    for (auto& b : s.shooter->mShootedBalls) balls.push_back(b.get());

    // World x = 2.5 units is 250 canvas units; drop the last ball launched there first.
    NewBall* first = balls.back();
    first->node()->SetWorldPosition({250, -480});
    first->SetVelocity({0, -12});
    ASSERT_TRUE(s.RunUntil([&] { return !s.shooter->mRecycleBalls.empty(); }, 60));
    EXPECT_EQ(s.shooter->mRecycleBalls[0].get(), first);

    // The others land somewhere else and slide over before going back to the pool.
    ASSERT_TRUE(s.RunUntil([&] { return InPool(balls[0]) && InPool(balls[1]); }, 1200));
    EXPECT_FALSE(InPool(first));
    for (NewBall* b : balls) EXPECT_NEAR(b->node()->WorldPosition().x, 250, 0.5);
    ASSERT_TRUE(s.RunUntil([&] { return TurnOver(s); }, 60));
    EXPECT_NEAR(s.marker->WorldPosition().x, 250, 0.5);
    EXPECT_EQ(s.gun->LocalPosition(), s.marker->LocalPosition());
    EXPECT_NEAR(s.gun->WorldPosition().x, 250, 0.5);
    EXPECT_EQ(s.countText->text, "x3");
    for (NewBall* b : balls) {
        EXPECT_TRUE(InPool(b));
        EXPECT_FALSE(b->node()->ActiveSelf());
    }
    EXPECT_TRUE(s.shooter->mRecycleBalls.empty());

    // The next shot leaves from there.
    s.Press(s.Towards(90, 300));
    s.Release(s.Towards(90, 300));
    ASSERT_TRUE(s.RunUntil([&] { return !s.shooter->mShootedBalls.empty(); }, 60));
    EXPECT_NEAR(s.shooter->mShootedBalls[0]->node()->WorldPosition().x, 250, 1.0);
}

// Giving up mid-shot returns every ball without a report, and nothing of that turn runs later.
TEST(Shooter, GiveUpMidShot) {
    BallScene s;
    s.screen->mBoard = nullptr;
    s.screen->mCurrentBallsNum = 4;
    s.shooter->StartNewGame();
    Vec2 p = s.Towards(70, 300);
    s.Press(p);
    s.Release(p);
    ASSERT_TRUE(s.RunUntil([&] { return s.shooter->mShootedBalls.size() == 2; }, 60));
    // One ball is already back and sliding: its slide must not end the turn afterwards.
    NewBall* back = s.shooter->mShootedBalls[0].get();
    back->node()->SetWorldPosition({-100, -480});
    back->SetVelocity({0, -12});
    ASSERT_TRUE(s.RunUntil([&] { return !s.shooter->mRecycleBalls.empty(); }, 60));
    Vec2 gunBefore = s.gun->WorldPosition();
    s.shooter->ShowSpeedUp();
    ASSERT_EQ(s.eng.TimeScale(), 2.0f);

    s.shooter->DestroyAllBalls();
    EXPECT_EQ(s.eng.TimeScale(), 1.0f);
    EXPECT_EQ(s.shooter->BallsOut(), 0);
    EXPECT_TRUE(s.shooter->mRecycleBalls.empty());
    EXPECT_FALSE(s.marker->ActiveSelf());
    EXPECT_FALSE(s.countText->node()->ActiveSelf());
    EXPECT_EQ(WidgetPool::Instance()->balls.size(), 4u);
    s.Seconds(2);
    EXPECT_EQ(s.gun->WorldPosition(), gunBefore);
    EXPECT_EQ(WidgetPool::Instance()->balls.size(), 4u);
    EXPECT_EQ(s.shooter->BallsOut(), 0);
}

// The dead line: a brick sliding into it reports its floor to the play screen; an item just leaves
// the board without its reward.
TEST(Shooter, DeadLine) {
    enum class What { Brick, Coin, AddBall };
    for (What what : {What::Brick, What::Coin, What::AddBall}) {
        SCOPED_TRACE(int(what));
        BallScene s;
        std::vector<std::vector<int>> types(7, std::vector<int>(9, 0)), values = types;
        types[4][3] = what == What::Brick ? 1 : what == What::Coin ? 3 : 2;
        values[4][3] = what == What::Brick ? 5 : 0;
        types[6][8] = 1;  // keeps the level going
        values[6][8] = 5;
        // Floor 4 rests one floor above the line.
        s.StartLevel(types, values, ballscene::kDeadLineY + 65 - 4 * 65);
        s.screen->mCurrentBallsNum = 3;
        const int coins = DataUser::Instance()->GetUserData().coins;
        ASSERT_FALSE(s.screen->mGameOver);

        s.board->NextFloor();
        s.Seconds(1.0);
        if (what == What::Brick) {
            EXPECT_TRUE(s.screen->mGameOver);
            EXPECT_EQ(s.screen->gameOverFloorIndex, 4);
            continue;
        }
        EXPECT_FALSE(s.screen->mGameOver);
        EXPECT_EQ((*s.board->mBoardBrickList[4])[3], 0);
        EXPECT_EQ(s.board->mBrickParent->GetComponentsInChildren<NewItem>().size(), 0u);
        EXPECT_EQ(DataUser::Instance()->GetUserData().coins, coins);
        EXPECT_EQ(s.screen->mCurrentBallsNum, 3);
        const char* burst = what == What::Coin ? "ef_hit_addcoinbreak" : "ef_hit_addballbreak";
        bool shown = false;
        for (auto& child : s.canvas->Children()) shown |= child->Name() == burst && child->ActiveSelf();
        EXPECT_TRUE(shown);
    }
}

// The recall brings every ball back and the turn ends as usual, with one next floor, also when it
// comes before the first ball has left.
TEST(Shooter, RecallEndsTheTurn) {
    for (int launchedFirst : {0, 2}) {
        SCOPED_TRACE(launchedFirst);
        BallScene s;
        std::vector<std::vector<int>> types(2, std::vector<int>(9, 0)), values = types;
        types[1][8] = 1;
        values[1][8] = 9;
        s.StartLevel(types, values, 300);
        const int floor = s.board->mCurrentFloorIndex;
        s.screen->mCurrentBallsNum = 3;
        s.shooter->StartNewGame();
        Vec2 p = s.Towards(75, 300);
        s.Press(p);
        s.Release(p);
        ASSERT_TRUE(s.RunUntil([&] { return int(s.shooter->mShootedBalls.size()) >= launchedFirst; }, 60));
        s.shooter->FallDown();
        // Balls still out: the count is empty until they are in.
        if (launchedFirst > 0) {
            EXPECT_EQ(s.countText->text, "");
        }
        ASSERT_TRUE(s.RunUntil([&] { return TurnOver(s); }, 200));
        s.Seconds(1);
        EXPECT_EQ(s.board->mCurrentFloorIndex, floor + 1);
        EXPECT_EQ(s.countText->text, "x3");
        EXPECT_EQ(WidgetPool::Instance()->balls.size(), 3u);
        EXPECT_EQ(s.eng.TimeScale(), 1.0f);
    }
}
