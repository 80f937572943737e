// The object pool: balls and bursts handed out, grown on demand and taken back.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "BoardScene.h"
#include "engine/ParticleBurst.h"
#include "play/pieces/NewBall.h"

using namespace boardscene;

TEST(Pool, SixtyBallsFromFiftyIdleAllComeBack) {
    BoardScene s;
    WidgetPool* pool = WidgetPool::Instance();
    pool->Init();
    ASSERT_EQ(pool->balls.size(), 50u);
    for (auto& b : pool->balls) EXPECT_FALSE(b->node()->ActiveSelf());
    // Remember which balls were idle before the first pop, so the test can later tell a pooled
    // ball from a newly made one.
    std::vector<engine::Ref<NewBall>> idle(pool->balls.begin(), pool->balls.end());

    std::vector<NewBall*> shot;
    for (int i = 0; i < 60; ++i) shot.push_back(pool->PopBall());
    for (auto* b : shot) {
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->node()->ActiveSelf());
    }
    EXPECT_TRUE(pool->balls.empty());
    for (int i = 0; i < 60; ++i) {
        // Shots 0 to 49 must be found among the remembered idle balls and shots 50 to 59 must not.
        // A pool that made new balls while idle ones remained would fail here.
        const bool pooled = std::find(idle.begin(), idle.end(), shot[size_t(i)]) != idle.end();
        EXPECT_EQ(pooled, i < 50) << "ball " << i;
    }

    for (auto* b : shot) pool->RecycleBall(b);
    pool->RecycleBall(shot[3]);  // handed in twice
    // Sixty returns and one repeat must give 60 entries, not 61. A ball listed twice could be
    // handed to two users at once.
    EXPECT_EQ(pool->balls.size(), 60u);
    for (auto& b : pool->balls) EXPECT_FALSE(b->node()->ActiveSelf());
    EXPECT_EQ(pool->PopBall(), shot[0]) << "the first idle ball goes out first";
}

TEST(Pool, BurstsComeBackByThemselvesAfterFourSeconds) {
    BoardScene s;
    WidgetPool* pool = WidgetPool::Instance();
    pool->Init();
    ASSERT_EQ(pool->brickBreakEffects.size(), 10u);
    ASSERT_EQ(pool->addBallBreakEffects.size(), 5u);
    ASSERT_EQ(pool->addCoinBreakEffects.size(), 5u);

    // Eleven bricks break at once: the eleventh burst is made new.
    std::vector<Node*> out;
    for (int i = 0; i < 11; ++i) out.push_back(pool->PopBrickBreakEffect());
    for (auto* n : out) ASSERT_NE(n, nullptr);
    EXPECT_TRUE(pool->brickBreakEffects.empty());
    // The set collapses equal pointers, so a size of 11 proves that no burst was handed out twice.
    EXPECT_EQ(std::set<Node*>(out.begin(), out.end()).size(), 11u);
    for (auto* n : out) EXPECT_TRUE(n->ActiveSelf());

    // The two waits bracket the four-second return: nothing may be back at 3.9 seconds, everything
    // must be at 4.1.
    s.Seconds(3.9);
    EXPECT_TRUE(pool->brickBreakEffects.empty()) << "still in use";
    s.Seconds(0.2);
    ASSERT_EQ(pool->brickBreakEffects.size(), 11u) << "all back, the new one included";
    for (auto& n : pool->brickBreakEffects) EXPECT_FALSE(n->ActiveSelf());
    EXPECT_EQ(pool->brickBreakEffects.front().get(), out[0]) << "back in the order they went out";

    // The controller's burst takes the brick's colour.
    s.ctrl->ShowBrickBreakEffect(engine::Vec3(10, 20), engine::Color(1, 0, 0, 1));
    // The front of the idle list was just shown to be out[0], so the controller's burst must be
    // that node. This check depends on the return order tested above.
    Node* shown = out[0];
    EXPECT_TRUE(shown->ActiveSelf());
    EXPECT_EQ(shown->WorldPosition(), Vec2(10, 20));
    for (auto* burst : shown->GetComponentsInChildren<engine::ParticleBurst>(true))
        EXPECT_EQ(burst->startColor, engine::Color(1, 0, 0, 1));
}
