#include <gtest/gtest.h>

#include <set>

#include "BallScene.h"
#include "engine/Random.h"
#include "shell/LayerManager.h"

using ballscene::BallScene;
using ballscene::Direction;
using engine::Vec2;

namespace {

// Frames until the ball's horizontal direction flips (it has left a side wall).
bool UntilBounced(BallScene& s, NewBall* ball, float approachVx) {
    return s.RunUntil([&] { return ball->Velocity().x * approachVx < 0; }, 120);
}

}  // namespace

// A ball never leaves a wall flatter than 0.8 units/s vertically; a flat one is sent down; steep
// ones are left alone.
TEST(Ball, MinimumVerticalSpeedAfterSideWall) {
    struct Case {
        Vec2 leaving, expected;
    };
    for (Case c : {Case{{12, 0.3f}, {12, 0.8f}}, Case{{12, 0}, {12, -0.8f}}, Case{{-12, -0.5f}, {-12, -0.8f}},
                   Case{{5, 10}, {5, 10}}}) {
        SCOPED_TRACE(testing::Message() << "leaving (" << c.leaving.x << ", " << c.leaving.y << ")");
        BallScene s;
        // Approach the wall it leaves: the left wall for a ball leaving rightwards.
        Vec2 approach{-c.leaving.x, c.leaving.y};
        NewBall* ball = s.Fly({c.leaving.x > 0 ? -200.0f : 200.0f, 0}, approach);
        ASSERT_TRUE(UntilBounced(s, ball, approach.x));
        Vec2 v = ball->Velocity();
        EXPECT_NEAR(v.x, c.expected.x, 1e-3);
        EXPECT_NEAR(v.y, c.expected.y, 1e-3);
    }
}

// An extra life turns the first bottom contact into a bounce from the gun's height; the second
// contact finishes the ball, which reports once.
TEST(Ball, ExtraLifeBouncesOnceThenFinishes) {
    BallScene s;
    NewBall* ball = s.Fly({100, -450}, NewBall::GetNewVelocity(-80));
    ball->DoubleLife();
    ASSERT_TRUE(ball->mDoubleLife->ActiveSelf());
    ASSERT_EQ(ball->mRank, 2);

    ASSERT_TRUE(s.RunUntil([&] { return ball->Velocity().y > 0; }, 120));
    EXPECT_NEAR(ball->Velocity().Length(), 12, 1e-3);
    EXPECT_NEAR(ball->node()->WorldPosition().y, ballscene::kGun.y, 1e-3);
    EXPECT_FALSE(ball->mDoubleLife->ActiveSelf());
    EXPECT_EQ(ball->mRank, 1);
    EXPECT_TRUE(ball->isDoubleLife);
    EXPECT_TRUE(s.reports.empty());

    // Sent down again, the second contact finishes it.
    ball->SetVelocity({0, -12});
    ASSERT_TRUE(s.RunUntil([&] { return !s.reports.empty(); }, 120));
    s.Frames(30);
    ASSERT_EQ(s.reports.size(), 1u);
    EXPECT_EQ(s.reports[0], ball);
    EXPECT_TRUE(ball->isRecycled);
    EXPECT_EQ(ball->mRank, 0);
    EXPECT_EQ(ball->Velocity(), Vec2(0, 0));
    EXPECT_NEAR(ball->node()->WorldPosition().y, ballscene::kGun.y, 0.5);

    // A further bottom contact is ignored.
    ball->CheckDead();
    EXPECT_EQ(s.reports.size(), 1u);
}

// A recalled ball drops its extra life: it finishes at the end of the 0.3 s fall, not before.
TEST(Ball, RecalledExtraLifeFinishesAtEndOfFall) {
    BallScene s;
    NewBall* ball = s.Fly({-50, 200}, {0, 12});
    ball->DoubleLife();
    s.Frames(3);
    ball->FallDown();
    EXPECT_TRUE(ball->isFallingDown);
    EXPECT_EQ(ball->node()->Layer(), LayerManager::Instance()->LayerFallingBall);
    EXPECT_EQ(ball->Velocity(), Vec2(0, 0));

    s.Seconds(0.2);
    EXPECT_TRUE(s.reports.empty());
    s.Seconds(0.2);
    ASSERT_EQ(s.reports.size(), 1u);
    EXPECT_TRUE(ball->isRecycled);
    EXPECT_EQ(ball->mRank, 0);
    EXPECT_NEAR(ball->node()->WorldPosition().x, -50, 0.5);
    EXPECT_NEAR(ball->node()->WorldPosition().y, ballscene::kGun.y, 0.5);

    // Neither a second recall nor a bottom contact reports again.
    ball->FallDown();
    ball->CheckDead();
    s.Seconds(0.5);
    EXPECT_EQ(s.reports.size(), 1u);
}

// Shuffling a ball that moves straight up gives every whole direction from 30 to 149 degrees, at
// full speed, and nothing outside.
TEST(Ball, ShuffleRange) {
    BallScene s(7);
    NewBall* ball = s.Fly({0, 0}, {0, 12});
    std::set<int> seen;
    for (int i = 0; i < 4000; ++i) {
        ball->SetVelocity({0, 12});
        ball->Shuffle();
        Vec2 v = ball->Velocity();
        ASSERT_NEAR(v.Length(), 12, 1e-3);
        float a = Direction(v);
        int whole = int(std::lround(a));
        ASSERT_NEAR(a, whole, 1e-3);
        seen.insert(whole);
    }
    EXPECT_EQ(*seen.begin(), 30);
    EXPECT_EQ(*seen.rbegin(), 149);
    EXPECT_EQ(seen.size(), 120u);
}

// A split turns a 45-degree ball to 105 degrees and launches a decoy at -15 from the same point;
// both are marked so that neither splits again nor takes an extra life (the decoy).
TEST(Ball, SplitAt45Degrees) {
    BallScene s;
    NewBall* ball = s.Fly({-100, -200}, NewBall::GetNewVelocity(45));
    s.Frames(2);
    Vec2 at = ball->node()->WorldPosition();
    ball->CreateFaker();

    EXPECT_NEAR(Direction(ball->Velocity()), 105, 1e-3);
    EXPECT_NEAR(ball->Velocity().Length(), 12, 1e-3);
    EXPECT_TRUE(ball->isFaker);
    EXPECT_FALSE(ball->isDoubleLife);
    EXPECT_NEAR(ball->node()->LocalScale().x, 0.8f, 1e-6);

    ASSERT_EQ(s.shooter->mShootedBalls.size(), 1u);
    NewBall* decoy = s.shooter->mShootedBalls[0].get();
    ASSERT_NE(decoy, nullptr);
    ASSERT_NE(decoy, ball);
    EXPECT_NEAR(Direction(decoy->Velocity()), -15, 1e-3);
    EXPECT_NEAR(decoy->Velocity().Length(), 12, 1e-3);
    EXPECT_NEAR(Vec2::Distance(decoy->node()->WorldPosition(), at), 0, 1e-3);
    EXPECT_TRUE(decoy->isFaker);
    EXPECT_TRUE(decoy->isDoubleLife);
    EXPECT_EQ(decoy->mRank, 1);
    EXPECT_NEAR(decoy->node()->LocalScale().x, 0.8f, 1e-6);
    EXPECT_EQ(decoy->node()->Parent(), s.gun);

    // Both fly apart under physics.
    s.Frames(10);
    EXPECT_GT(Vec2::Distance(decoy->node()->WorldPosition(), ball->node()->WorldPosition()), 100);
}

// Initialising a pooled ball forgets everything of its last shot.
TEST(Ball, InitResetsEveryFlag) {
    BallScene s;
    NewBall* ball = s.Fly({0, 0}, {0, 12});
    ball->DoubleLife();
    ball->CreateFaker();
    ball->FallDown();
    ball->InitForNormal(s.gun, {1, 1, 1}, {3, 4});
    EXPECT_FALSE(ball->isDoubleLife || ball->isFaker || ball->isRecycled || ball->isFallingDown);
    EXPECT_EQ(ball->mRank, 1);
    EXPECT_EQ(ball->mVelocity, Vec2(3, 4));
    EXPECT_FALSE(ball->mDoubleLife->ActiveSelf());
    EXPECT_EQ(ball->node()->Layer(), LayerManager::Instance()->LayerBall);
    EXPECT_EQ(ball->node()->LocalScale(), Vec2(1, 1));
    EXPECT_EQ(ball->node()->LocalPosition(), Vec2(0, 0));
    // The recall's fall no longer runs.
    s.Seconds(0.5);
    EXPECT_EQ(ball->node()->LocalPosition(), Vec2(0, 0));
    EXPECT_TRUE(s.reports.empty());
}

namespace {
// The first bounce a ball reports: the contact and the velocity it leaves with.
struct FirstBounce : engine::Component {
    bool seen = false;
    engine::Collision2D contact;
    void OnCollisionEnter2D(const engine::Collision2D& c) override {
        if (seen) return;
        seen = true;
        contact = c;
    }
};
}  // namespace

// The aim line's bounce is the ball's: a ball shot along the aim meets the wall on the aim line and
// leaves it the way the preview's second segment points.
TEST(Ball, AimPreviewIsTheFirstRealBounce) {
    for (float angle : {35.f, 62.f, 81.f, 99.f, 128.f, 150.f}) {
        SCOPED_TRACE(angle);
        BallScene s;
        ASSERT_EQ(s.eng.Physics().GetEngine(), engine::PhysicsEngine::Balls);
        s.line->Aim(angle);
        ASSERT_TRUE(s.line->mHit.has_value());
        const Vec2 origin = s.line->node()->WorldPosition();
        const float rad = angle * engine::kDeg2Rad;
        const Vec2 d{std::cos(rad), std::sin(rad)};
        // The second segment grows along its local +y.
        const float second = s.line->mSecondLineRectTransform->WorldRotation() * engine::kDeg2Rad;
        const Vec2 preview{-std::sin(second), std::cos(second)};

        NewBall* ball = s.Fly(origin, NewBall::GetNewVelocity(angle));
        auto* first = ball->node()->AddComponent<FirstBounce>();
        ASSERT_TRUE(s.RunUntil([&] { return first->seen; }, 200));
        EXPECT_EQ(first->contact.node->Name(), s.line->mHit->node->Parent()->Name());  // the aim twin's wall
        // Where the ball touched lies on the aim line (its centre, a radius off the surface)...
        const Vec2 centre = first->contact.points[0] + first->contact.normal * 14;
        const Vec2 rel = centre - origin;
        EXPECT_NEAR(Vec2::Cross(d, rel), 0, 0.05f);
        EXPECT_GT(Vec2::Dot(d, rel), 0);
        // ... on the surface the preview met, and it leaves the way the preview shows.
        EXPECT_NEAR(first->contact.normal.x, s.line->mHit->normal.x, 1e-5f);
        EXPECT_NEAR(first->contact.normal.y, s.line->mHit->normal.y, 1e-5f);
        Vec2 out = ball->Velocity().Normalized();
        EXPECT_NEAR(out.x, preview.x, 1e-4f);
        EXPECT_NEAR(out.y, preview.y, 1e-4f);
    }
}
