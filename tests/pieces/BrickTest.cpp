// Bricks on a real board: colours, hits through physics, breaking, special blasts, halving, the pulse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "BoardScene.h"
#include "engine/Audio.h"
#include "engine/Colliders.h"
#include "engine/ParticleBurst.h"
#include "engine/Physics.h"
#include "engine/Template.h"
#include "play/pieces/Speaker.h"

using namespace boardscene;
using engine::Color;

namespace {

// Channels are held as fractions of 1, so each is scaled to 0-255 first. The 0.01 tolerance
// absorbs float rounding yet still tells neighbouring byte values apart.
void ExpectColor(Color c, int r, int g, int b) {
    EXPECT_NEAR(c.r * 255, r, 0.01) << "red";
    EXPECT_NEAR(c.g * 255, g, 0.01) << "green";
    EXPECT_NEAR(c.b * 255, b, 0.01) << "blue";
    EXPECT_FLOAT_EQ(c.a, 1);
}

// World positions of the brick-break bursts in the order the pool handed them out (the pool's first
// ones are the canvas's first burst children; later ones were appended as they were made).
std::vector<Vec2> BurstPositions(Node* canvas) {
    std::vector<Vec2> out;
    for (auto& child : canvas->Children())
        if (child->Name() == "ef_hit_blockbreak" && child->ActiveSelf()) out.push_back(child->WorldPosition());
    return out;
}

// Real sound output on SDL's dummy driver for the life of the guard.
class DummyAudio {
public:
    DummyAudio() {
        const char* d = std::getenv("SDL_AUDIODRIVER");
        // Remembers whether the variable existed at all: unset and set-but-empty both save "", and
        // the destructor has to restore each differently. The text is copied because setenv below
        // may invalidate the pointer from getenv.
        had_ = d != nullptr;
        saved_ = d ? d : "";
        // SDL picks its driver when audio is opened, so an output already open has to be closed
        // before the variable changes.
        engine::Audio::Instance().Close();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        open = engine::Audio::Instance().Open();
    }
    ~DummyAudio() {
        engine::Audio::Instance().Close();
        if (had_)
            setenv("SDL_AUDIODRIVER", saved_.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }
    // Result of opening the output; a test asserts it first, since without sound output its checks
    // of playing sounds would mean nothing.
    bool open = false;

private:
    bool had_ = false;
    std::string saved_;
};

}  // namespace

// The expected colours lie on a straight line from the template's (163, 139, 114) at value 0 to
// (81, 61, 56) at the maximum of 10. Value 5 is halfway: (163 + 81) / 2 = 122, (139 + 61) / 2 =
// 100, (114 + 56) / 2 = 85. At 40 the line gives red 163 - 4 * 82 = -165, which is held at 0.
TEST(Brick, ColourFollowsValueOnOrdinaryLevels) {
    BoardScene s;
    s.Start({{1}}, {{10}});
    NewBrick* b = s.Brick(0, 0);
    ASSERT_NE(b, nullptr);
    ExpectColor(b->mFace->color, 81, 61, 56);
    for (int i = 0; i < 5; ++i) b->BrickHit();
    EXPECT_EQ(b->mRank, 5);
    EXPECT_EQ(b->mRankText->GetText(), "5");
    ExpectColor(b->mFace->color, 122, 100, 85);
    // The board keeps its own grid of values beside the brick's mRank, and a hit must lower both.
    EXPECT_EQ((*s.board->mBoardValueList[0])[0], 5);

    // Above the maximum the ramp goes on past the dark end, each channel stopping at 0.
    b->mRank = 40;
    // Writing mRank directly goes round BrickHit, so the face has to be refreshed by hand.
    b->UpdateState();
    ExpectColor(b->mFace->color, 0, 0, 0);
}

TEST(Brick, ColourfulLevelsTakeTheGridColourAndKeepIt) {
    struct Case {
        std::string hex;
        // Three digits are doubled, so "0A0" reads as 00AA00 and green is 170. Of eight digits the
        // first three pairs give red, green and blue; the last pair is not checked.
        int r, g, b;
    } cases[] = {{"FF8800", 255, 136, 0}, {"0A0", 0, 170, 0}, {"12345680", 0x12, 0x34, 0x56}};
    for (const auto& k : cases) {
        BoardScene s;
        s.ctrl->mGameColorful = 1;
        s.Start({{1}}, {{3}}, {{k.hex}});
        NewBrick* b = s.Brick(0, 0);
        ASSERT_NE(b, nullptr) << k.hex;
        EXPECT_NEAR(b->mFace->color.r * 255, k.r, 0.01) << k.hex;
        EXPECT_NEAR(b->mFace->color.g * 255, k.g, 0.01) << k.hex;
        EXPECT_NEAR(b->mFace->color.b * 255, k.b, 0.01) << k.hex;
        const Color before = b->mFace->color;
        b->BrickHit();
        EXPECT_EQ(b->mFace->color, before) << "a hit never recolours a colourful brick";
    }

    BoardScene s;
    s.ctrl->mGameColorful = 1;
    CapturedLog log(engine::LogLevel::Debug);
    // The message is expected at debug level, so the level is lowered just while the board is
    // built and the colour text is read.
    engine::SetLogLevel(engine::LogLevel::Debug);
    s.Start({{1}}, {{3}}, {{"zz12"}});
    engine::SetLogLevel(engine::LogLevel::Info);
    NewBrick* b = s.Brick(0, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(log.Contains("cannot analysis colorhex = zz12"));
    ExpectColor(b->mFace->color, 163, 139, 114);  // the template's colour
}

// The same shot is fired twice, with the ball's layer as the sole difference: on 8 it lowers the
// brick from 3 to 2 and bounces, on 12 the value stays 3.
TEST(Brick, AFlyingBallHitsThroughPhysicsAndARecalledOneDoesNot) {
    for (int layer : {8, 12}) {
        BoardScene s;
        s.Start({{1}}, {{3}});
        NewBrick* b = s.Brick(0, 0);
        ASSERT_NE(b, nullptr);
        const Vec2 at = b->node()->WorldPosition();
        Node* ball = s.eng.SceneRoot()->CreateChild("Ball");
        ball->SetLayer(layer);
        ball->SetWorldPosition(at - Vec2{0, 150});
        auto* rb = ball->AddComponent<engine::Rigidbody2D>();
        // Without gravity, and with full restitution and no friction, the ball flies straight up
        // and leaves the brick downwards, so the sign of its vertical speed shows the bounce.
        rb->SetGravityScale(0);
        auto* circle = ball->AddComponent<engine::CircleCollider2D>(15.0f);
        circle->SetRestitution(1);
        circle->SetFriction(0);
        rb->SetVelocity({0, 12});
        s.Seconds(0.5);
        if (layer == 8) {
            EXPECT_EQ(b->mRank, 2);
            EXPECT_EQ(b->mRankText->GetText(), "2");
            EXPECT_EQ((*s.board->mBoardValueList[0])[0], 2);
            EXPECT_LT(rb->Velocity().y, 0) << "the ball bounced off";
        } else {
            EXPECT_EQ(b->mRank, 3) << "a recalled ball must not lower the value";
        }
    }
}

// Within one shot the nth broken brick earns 10 * n, so three breaks give 10 + 20 + 30 = 60, and
// each fly text shows that break's share.
TEST(Brick, TheLastHitBreaksScoresAndShowsTheShotScore) {
    BoardScene s;
    WidgetPool::Instance()->Init();
    s.Start({{1, 1, 1}}, {{1, 1, 1}});
    for (int c = 0; c < 3; ++c) s.Brick(0, c)->BrickHit();
    EXPECT_EQ(s.board->GetLevelScore(), 10 + 20 + 30);
    EXPECT_EQ(s.FlyTexts(), (std::vector<std::string>{"+10", "+20", "+30"}));
    EXPECT_EQ(BurstPositions(s.canvas).size(), 3u);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(s.Brick(0, c), nullptr);
        EXPECT_EQ((*s.board->mBoardAllBrickList[0])[size_t(c)], 0) << "the level's own row is cleared too";
    }
    // The board lets go of a broken brick at once, but its node is removed at the end of a frame,
    // so one has to run before the children are counted.
    s.Frames(1);
    EXPECT_EQ(s.bricks->ChildCount(), 0u) << "broken bricks are gone at the end of the frame";
}

// In the corner five of the eight neighbouring cells lie off the board and must be skipped. The
// blast breaks its targets whatever their value: the 5s at (0, 1), (1, 0) and (1, 1) go with the
// bomb, four breaks worth 100.
TEST(Brick, ACornerBombBreaksOnlyItsExistingNeighbours) {
    BoardScene s;
    // Row 0: bomb, brick, item; row 1: brick, brick, brick; row 2: far brick.
    s.Start({{15, 1, 2, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 1}},
            {{1, 5, 1, 0, 0, 0, 0, 0, 0}, {5, 5, 5, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 5}});
    ASSERT_TRUE(s.Brick(0, 0)->isBombBrick);
    s.Brick(0, 0)->BrickHit();
    EXPECT_EQ(s.board->GetLevelScore(), 10 + 20 + 30 + 40);
    EXPECT_EQ(s.Brick(0, 1), nullptr);
    EXPECT_EQ(s.Brick(1, 0), nullptr);
    EXPECT_EQ(s.Brick(1, 1), nullptr);
    EXPECT_NE(s.Brick(1, 2), nullptr) << "two columns away";
    EXPECT_NE(s.Brick(2, 8), nullptr);
    EXPECT_EQ((*s.board->mBoardBrickList[0])[2], 2) << "the item is no target";
    // Every break of the blast shows the blast's score at the bomb.
    EXPECT_EQ(s.FlyTexts(), (std::vector<std::string>{"+10", "+20", "+30", "+40"}));
}

// A blast goes through its targets column by column from the left, top row first, and a bomb among
// them finishes its own blast before the outer one goes on. X is therefore broken inside B's blast
// and met again by A, which gives 13 bursts for 12 bricks. The second meeting must not score.
TEST(Brick, AdjacentBombsChainDepthFirstAndScoreABrickOnce) {
    BoardScene s;
    WidgetPool::Instance()->Init();
    // Three rows of four bricks; bombs A at (1, 1) and B at (1, 2).
    Grid types = {{1, 1, 1, 1}, {1, 15, 15, 1}, {1, 1, 1, 1}};
    s.Start(types, {{9, 9, 9, 9}, {9, 1, 9, 9}, {9, 9, 9, 9}});
    s.Brick(1, 1)->BrickHit();

    // A, A's targets up to B, B and all of B's blast, then A's last target X = (0, 2) once more.
    const std::vector<std::pair<int, int>> order = {{1, 1}, {2, 0}, {1, 0}, {0, 0}, {2, 1}, {0, 1}, {2, 2},
                                                    {1, 2}, {0, 2}, {2, 3}, {1, 3}, {0, 3}, {0, 2}};
    const auto bursts = BurstPositions(s.canvas);
    // Fatal on a mismatch, because the loop below indexes both lists by the same i.
    ASSERT_EQ(bursts.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const Vec2 want = BoardScene::Cell(order[i].first, order[i].second);
        EXPECT_NEAR(bursts[i].x, want.x, 0.5) << "death " << i;
        EXPECT_NEAR(bursts[i].y, want.y, 0.5) << "death " << i;
    }
    int sum = 0;
    // Adds up to 10 * 78 = 780; scoring X twice would add another 130.
    for (int k = 1; k <= 12; ++k) sum += 10 * k;
    EXPECT_EQ(s.board->GetLevelScore(), sum) << "twelve bricks scored, X only once";
    EXPECT_TRUE(s.board->LiveBricks().empty());
}

// Halving gives (value + 1) / 2 in whole numbers: 7 becomes 4, 9 becomes 5 and 1 stays 1, so it
// cannot break a brick. Column c of the level holds the value of case c.
TEST(Brick, HalvingRoundsUpAndLeavesOnesAlone) {
    struct Case {
        int value, halved;
    } cases[] = {{1, 1}, {2, 1}, {7, 4}, {8, 4}, {9, 5}};
    BoardScene s;
    WidgetPool::Instance()->Init();
    s.Start({{1, 1, 1, 1, 1}}, {{1, 2, 7, 8, 9}});
    for (int c = 0; c < 5; ++c) s.Brick(0, c)->CutValue();
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(s.Brick(0, c)->mRank, cases[c].halved) << cases[c].value;
        EXPECT_EQ(s.Brick(0, c)->mRankText->GetText(), std::to_string(cases[c].halved));
        EXPECT_EQ((*s.board->mBoardValueList[0])[size_t(c)], cases[c].halved);
    }
    EXPECT_EQ(BurstPositions(s.canvas).size(), 5u) << "the burst shows even when nothing changes";
}

// The brick is in row 0, so its pulse starts at floor 12. The cases run in order on one brick and
// build on each other: 13 gives no pulse before 12 has been seen, and a lasting one afterwards.
TEST(Brick, OnlyTheRowTwelveBelowTheNextFloorPulses) {
    BoardScene s;
    s.Start(Filled(1, 1), Filled(1, 3));
    NewBrick* b = s.Brick(0, 0);
    ASSERT_NE(b, nullptr);
    struct Case {
        int currentFloor;
        bool pulses;
    } cases[] = {{11, false}, {13, false}, {12, true}, {13, true}};  // a running pulse is not stopped
    for (const auto& k : cases) {
        b->UpdateWarningState(k.currentFloor);
        EXPECT_EQ(b->IsWarning(), k.pulses) << k.currentFloor;
    }
    s.Seconds(0.25);
    EXPECT_GT(b->mRankText->node()->LocalScale().x, 1.05f) << "the value text grows";
}

TEST(Brick, AHitThatBreaksSoundsTheBreakAndOneThatDoesNotTheHit) {
    // Declared before the scene so that it is destroyed after it: the sound output outlives the
    // speaker.
    DummyAudio audio;
    ASSERT_TRUE(audio.open);
    BoardScene s;
    Node* n = engine::Instantiate("Prefabs/Speaker", s.eng.SceneRoot());
    ASSERT_NE(n, nullptr);
    Speaker* speaker = n->GetComponent<Speaker>();
    ASSERT_EQ(Speaker::Instance(), speaker);
    s.Start({{1, 1}}, {{1, 2}});
    // Both sources are silenced so that a playing one below can be put down to the hit just made.
    // The break is heard on mMusic and the plain hit on mSound.
    speaker->mMusic->Stop();  // the settled move's floor sound
    speaker->mSound->Stop();

    s.Brick(0, 0)->BrickHit();
    EXPECT_TRUE(speaker->mMusic->IsPlaying()) << "break sound";
    EXPECT_FALSE(speaker->mSound->IsPlaying()) << "no hit sound on a break";
    speaker->mMusic->Stop();

    s.Brick(0, 1)->BrickHit();
    EXPECT_TRUE(speaker->mSound->IsPlaying()) << "hit sound";
    EXPECT_FALSE(speaker->mMusic->IsPlaying());
}
