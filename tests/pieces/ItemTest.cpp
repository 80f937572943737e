#include <gtest/gtest.h>

#include "BallScene.h"
#include "data/DataUser.h"
#include "play/pieces/NewAddBall.h"
#include "play/pieces/NewAddCoin.h"
#include "play/pieces/NewBrick.h"
#include "play/pieces/NewDoubleLife.h"
#include "play/pieces/NewFaker.h"
#include "play/pieces/NewRowlaser.h"

using ballscene::BallScene;
using ballscene::Direction;
using engine::Vec2;

namespace {

using Grid = std::vector<std::vector<int>>;

Grid Rows(int n) { return Grid(n, std::vector<int>(9, 0)); }

template <class T>
T* ItemAt(BallScene& s, int row, int column) {
    Vec2 at = BallScene::Cell(row, column);
    for (T* item : s.board->mBrickParent->GetComponentsInChildren<T>())
        if (Vec2::Distance(item->node()->WorldPosition(), at) < 1) return item;
    return nullptr;
}

// A decoy from the pool, flying.
NewBall* FlyDecoy(BallScene& s, Vec2 pos, Vec2 velocity) {
    NewBall* ball = WidgetPool::Instance()->PopBall();
    ball->InitForFaker(s.gun, {1, 1, 1}, velocity, [&s](NewBall* b) { s.reports.push_back(b); });
    ball->node()->SetWorldPosition(pos);
    ball->Shoot();
    return ball;
}

}  // namespace

// A decoy gains nothing from an extra-life item and does not split at a decoy item, and neither item
// is used up by it; a normal ball gets both, which arms both items for the end of the shot.
TEST(Items, DecoyIgnoresExtraLifeAndDecoyItems) {
    BallScene s;
    Grid types = Rows(3), values = Rows(3);
    types[0][4] = 5;  // extra life at (0, 0)
    types[1][4] = 6;  // decoy at (0, 65)
    types[2][8] = 1;  // a brick out of the way
    values[2][8] = 9;
    s.StartLevel(types, values);
    auto* life = ItemAt<NewDoubleLife>(s, 0, 4);
    auto* faker = ItemAt<NewFaker>(s, 1, 4);
    ASSERT_TRUE(life && faker);

    NewBall* decoy = FlyDecoy(s, {0, -200}, {0, 12});
    ASSERT_TRUE(s.RunUntil([&] { return decoy->node()->WorldPosition().y > 150; }, 120));
    EXPECT_EQ(decoy->mRank, 1);
    EXPECT_FALSE(decoy->mDoubleLife->ActiveSelf());
    EXPECT_TRUE(s.shooter->mShootedBalls.empty());
    EXPECT_NEAR(Direction(decoy->Velocity()), 90, 1e-3);
    EXPECT_FALSE(life->mUpdate);
    EXPECT_FALSE(faker->mUpdate);
    decoy->node()->SetActive(false);

    NewBall* ball = s.Fly({0, -200}, {0, 12});
    ASSERT_TRUE(s.RunUntil([&] { return !s.shooter->mShootedBalls.empty(); }, 120));
    EXPECT_EQ(ball->mRank, 2);
    EXPECT_TRUE(ball->mDoubleLife->ActiveSelf());
    EXPECT_TRUE(life->mUpdate);
    EXPECT_TRUE(faker->mUpdate);
    // Split at the item's centre: 90 + 60 and 90 - 60.
    NewBall* half = s.shooter->mShootedBalls[0].get();
    EXPECT_NEAR(Direction(ball->Velocity()), 150, 1e-3);
    EXPECT_NEAR(Direction(half->Velocity()), 30, 1e-3);
    EXPECT_NEAR(Vec2::Distance(half->node()->WorldPosition(), BallScene::Cell(1, 4)), 0, 1e-3);
    s.Frames(10);
    EXPECT_EQ(s.shooter->mShootedBalls.size(), 1u);
    EXPECT_EQ(half->mRank, 1);

    // The board ends the shot: both used items leave it.
    s.board->UpdateSituation();
    EXPECT_EQ((*s.board->mBoardBrickList[0])[4], 0);
    EXPECT_EQ((*s.board->mBoardBrickList[1])[4], 0);
    s.Frames(1);
    EXPECT_EQ(ItemAt<NewDoubleLife>(s, 0, 4), nullptr);
    EXPECT_EQ(ItemAt<NewFaker>(s, 1, 4), nullptr);
}

// A row laser touched by three balls hits every brick of its row three times: a brick of value 2
// breaks at the second touch. The laser stays until the board ends the shot.
TEST(Items, RowLaserTouchedThreeTimes) {
    BallScene s;
    Grid types = Rows(3), values = Rows(3);
    types[0] = {1, 1, 8, 0, 0, 0, 0, 1, 0};
    values[0] = {2, 5, 0, 0, 0, 0, 0, 1, 0};
    types[2][8] = 1;  // keeps the level going
    values[2][8] = 9;
    s.StartLevel(types, values);
    auto* laser = ItemAt<NewRowlaser>(s, 0, 2);
    ASSERT_NE(laser, nullptr);
    // The beam spans the board whatever the laser's column.
    EXPECT_NEAR(laser->mRowLaserAnimation->TargetNode()->WorldPosition().x, 0, 1e-3);
    EXPECT_EQ(laser->mRowLaserAnimation->TargetNode()->LocalScale(), Vec2(1, 0));

    auto value = [&](int column) { return (*s.board->mBoardValueList[0])[column]; };
    auto touch = [&] {
        NewBall* ball = s.Fly(BallScene::Cell(0, 2) + Vec2{0, -200}, {0, 12});
        bool passed = s.RunUntil([&] { return ball->node()->WorldPosition().y > 60; }, 120);
        ball->node()->SetActive(false);
        return passed;
    };
    ASSERT_TRUE(touch());
    EXPECT_TRUE(laser->mRowLaserAnimation->IsPlaying());
    EXPECT_EQ(value(0), 1);
    EXPECT_EQ(value(1), 4);
    EXPECT_EQ(value(7), 0);
    EXPECT_EQ(s.board->BrickAt(0, 7), nullptr);
    ASSERT_TRUE(touch());
    EXPECT_EQ(value(0), 0);
    EXPECT_EQ(s.board->BrickAt(0, 0), nullptr);
    EXPECT_EQ(value(1), 3);
    ASSERT_TRUE(touch());
    EXPECT_EQ(value(1), 2);
    ASSERT_NE(s.board->BrickAt(0, 1), nullptr);
    EXPECT_EQ(s.board->BrickAt(0, 1)->mRank, 2);
    // Two bricks broken in this shot: 10 + 20.
    EXPECT_EQ(s.board->mCurrentScore, 30);
    s.Frames(30);
    EXPECT_EQ(laser->mRowLaserAnimation->TargetNode()->LocalScale(), Vec2(1, 0));

    EXPECT_FALSE(laser->Removed());
    s.board->UpdateSituation();
    EXPECT_TRUE(laser->Removed());
    EXPECT_EQ((*s.board->mBoardBrickList[0])[2], 0);
}

// A laser no ball has touched survives the end of the shot.
TEST(Items, UntouchedLaserSurvivesEndOfShot) {
    BallScene s;
    Grid types = Rows(2), values = Rows(2);
    types[0][3] = 8;
    types[0][5] = 9;
    types[1][8] = 1;
    values[1][8] = 3;
    s.StartLevel(types, values);
    s.board->UpdateSituation();
    s.Frames(1);
    EXPECT_NE(ItemAt<NewRowlaser>(s, 0, 3), nullptr);
    EXPECT_EQ((*s.board->mBoardBrickList[0])[3], 8);
    EXPECT_EQ((*s.board->mBoardBrickList[0])[5], 9);
}

// An extra ball or a coin rewards once, even when two balls touch it in the same physics step.
TEST(Items, AddBallAndCoinRewardOnce) {
    BallScene s;
    Grid types = Rows(2), values = Rows(2);
    types[0][2] = 2;
    types[0][6] = 3;
    types[1][8] = 1;
    values[1][8] = 3;
    s.StartLevel(types, values);
    s.screen->mCurrentBallsNum = 4;
    const int coins = DataUser::Instance()->GetUserData().coins;
    for (int column : {2, 6}) {
        Vec2 at = BallScene::Cell(0, column);
        s.Fly(at + Vec2{-5, -100}, {0, 12});
        s.Fly(at + Vec2{5, -100}, {0, 12});
    }
    s.Frames(20);
    EXPECT_EQ(s.screen->mCurrentBallsNum, 5);
    EXPECT_EQ(DataUser::Instance()->GetUserData().coins, coins + 1);
    EXPECT_EQ((*s.board->mBoardBrickList[0])[2], 0);
    EXPECT_EQ((*s.board->mBoardBrickList[0])[6], 0);
    EXPECT_EQ(ItemAt<NewAddBall>(s, 0, 2), nullptr);
    EXPECT_EQ(ItemAt<NewAddCoin>(s, 0, 6), nullptr);
}

// A recalled ball falls through bricks without lowering them; a flying ball does lower them.
TEST(Items, FallingBallDoesNotHitBricks) {
    BallScene s;
    Grid types = Rows(2), values = Rows(2);
    types[0][4] = 1;
    values[0][4] = 3;
    types[1][8] = 1;
    values[1][8] = 3;
    s.StartLevel(types, values);
    NewBrick* brick = s.board->BrickAt(0, 4);
    ASSERT_NE(brick, nullptr);

    NewBall* ball = s.Fly({0, 150}, {0, 12});
    s.Frames(2);
    ball->FallDown();
    ASSERT_TRUE(s.RunUntil([&] { return !s.reports.empty(); }, 60));
    EXPECT_NEAR(ball->node()->WorldPosition().y, ballscene::kGun.y, 0.5);
    EXPECT_EQ(brick->mRank, 3);

    NewBall* flying = s.Fly({0, -200}, {0, 12});
    ASSERT_TRUE(s.RunUntil([&] { return flying->Velocity().y < 0; }, 60));
    EXPECT_EQ(brick->mRank, 2);
}
