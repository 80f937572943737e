// The physics world with each of its engines: the ball solver takes ball-like bodies and must tell
// the game what Box2D tells it, once per contact, after the step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Physics.h"

using namespace engine;

namespace {

struct Messages : Component {
    int enters = 0, exits = 0, triggerEnters = 0, triggerExits = 0;
    Collision2D last;
    std::vector<std::string> log;
    bool steppingSeen = false;
    void Note(const std::string& what, Node* other) {
        if (auto* e = Engine::Current(); e && e->Physics().Stepping()) steppingSeen = true;
        log.push_back(what + ":" + (other ? other->Name() : "?"));
    }
    void OnCollisionEnter2D(const Collision2D& c) override {
        ++enters;
        last = c;
        Note("enter", c.node);
    }
    void OnCollisionExit2D(const Collision2D& c) override {
        ++exits;
        Note("exit", c.node);
    }
    void OnTriggerEnter2D(Collider2D* other) override {
        ++triggerEnters;
        Note("tenter", other->node());
    }
    void OnTriggerExit2D(Collider2D* other) override {
        ++triggerExits;
        Note("texit", other->node());
    }
};

Node* MakeNode(Node* parent, const std::string& name, Vec2 pos, int layer) {
    Node* n = parent->CreateChild(name);
    n->SetWorldPosition(pos);
    n->SetLayer(layer);
    return n;
}

Node* Box(Engine& eng, const std::string& name, Vec2 center, Vec2 size, int layer, bool trigger = false) {
    Node* n = MakeNode(eng.SceneRoot(), name, center, layer);
    n->AddComponent<BoxCollider2D>(size)->SetTrigger(trigger);
    return n;
}

struct Ball {
    Node* node;
    Rigidbody2D* body;
    Messages* messages;
};

// A ball as the game's template makes it: balls pass through each other.
Ball MakeBall(Engine& eng, Vec2 pos, Vec2 velocity, float radius = 14) {
    eng.Physics().SetLayerCollision(8, 8, false);
    Node* n = MakeNode(eng.SceneRoot(), "Ball", pos, 8);
    auto* rb = n->AddComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    rb->SetAngularDamping(0);
    rb->SetVelocity(velocity);
    auto* c = n->AddComponent<CircleCollider2D>(radius);
    c->SetRestitution(1);
    c->SetFriction(0);
    c->SetRestitutionThreshold(0);
    return {n, rb, n->AddComponent<Messages>()};
}

const PhysicsEngine kEngines[] = {PhysicsEngine::Box2D, PhysicsEngine::Balls};

}  // namespace

// A wall bounce tells both sides once, after the step, with the normal, the point and the
// approach velocity; the ball comes back at its speed. The same with either engine.
TEST(BallEngine, WallBounceMessagesMatchBox2D) {
    for (PhysicsEngine which : kEngines) {
        SCOPED_TRACE(PhysicsEngineName(which));
        Engine eng;
        eng.Physics().SetEngine(which);
        Node* wall = Box(eng, "Wall", {300, 0}, {40, 400}, 5);
        auto* wallMessages = wall->AddComponent<Messages>();
        Ball ball = MakeBall(eng, {200, 0}, {6, 0});
        for (int i = 0; i < 20; ++i) eng.RunFrame(0.02);
        EXPECT_EQ(eng.Physics().SolverBallCount(), which == PhysicsEngine::Balls ? 1 : 0);
        ASSERT_EQ(ball.messages->enters, 1);
        const Collision2D& c = ball.messages->last;
        EXPECT_EQ(c.node, wall);
        EXPECT_NEAR(c.normal.x, -1, 1e-4f);
        EXPECT_NEAR(c.normal.y, 0, 1e-4f);
        ASSERT_EQ(c.pointCount, 1);
        EXPECT_NEAR(c.points[0].x, 280, 2);
        EXPECT_NEAR(c.relativeVelocity.x, 6, 1e-3f);
        ASSERT_EQ(wallMessages->enters, 1);
        EXPECT_EQ(wallMessages->last.rigidbody, ball.body);
        EXPECT_NEAR(wallMessages->last.normal.x, 1, 1e-4f);
        EXPECT_NEAR(ball.body->Velocity().x, -6, 1e-3f);
        EXPECT_EQ(ball.messages->exits, 1);
        EXPECT_EQ(wallMessages->exits, 1);
        EXPECT_FALSE(ball.messages->steppingSeen);
        EXPECT_FALSE(wallMessages->steppingSeen);
    }
}

// A ball's collider and the world's queries see the ball where it is, whichever engine moves it.
TEST(BallEngine, QueriesFindTheBallWhereItIs) {
    for (PhysicsEngine which : kEngines) {
        SCOPED_TRACE(PhysicsEngineName(which));
        Engine eng;
        eng.Physics().SetEngine(which);
        Box(eng, "Wall", {600, 0}, {40, 400}, 5);
        Ball ball = MakeBall(eng, {0, 0}, {6, 0}, 14);
        for (int i = 0; i < 10; ++i) eng.RunFrame(0.02);
        const Vec2 at = ball.node->WorldPosition();
        ASSERT_GT(at.x, 100);  // it has moved away from where it started
        Collider2D* c = ball.node->GetComponent<CircleCollider2D>();
        const Rect b = c->Bounds();
        EXPECT_NEAR(b.x + b.w / 2, at.x, 0.5f);
        EXPECT_NEAR(b.y + b.h / 2, at.y, 0.5f);
        EXPECT_NEAR(b.w, 28, 0.5f);
        EXPECT_TRUE(c->OverlapPoint(at + Vec2{10, 0}));
        EXPECT_FALSE(c->OverlapPoint(at + Vec2{16, 0}));
        EXPECT_FALSE(c->OverlapPoint({0, 0}));
        PhysicsWorld& w = eng.Physics();
        const uint32_t balls = 1u << 8;
        EXPECT_EQ(w.OverlapPoint(at, balls), c);
        EXPECT_EQ(w.OverlapPoint({0, 0}, balls), nullptr);
        EXPECT_EQ(w.OverlapCircle(at + Vec2{18, 0}, 6, balls), c);
        EXPECT_EQ(w.OverlapCircle(at + Vec2{25, 0}, 6, balls), nullptr);
        auto hit = w.Raycast(at - Vec2{100, 0}, {1, 0}, 200, balls);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider, c);
        EXPECT_NEAR(hit->distance, 86, 0.5f);
        EXPECT_NEAR(hit->normal.x, -1, 1e-3f);
        EXPECT_FALSE(w.Raycast(at - Vec2{100, 0}, {0, 1}, 200, balls));
        // The wall stays in front of the ball for a ray from beyond it.
        auto wall = w.Raycast({800, at.y}, {-1, 0}, 1000);
        ASSERT_TRUE(wall);
        EXPECT_EQ(wall->node->Name(), "Wall");
    }
}

// An item is a trigger: a ball crossing it is told once (even when it crosses in a single step),
// and so is the item; the layer matrix still decides.
TEST(BallEngine, TriggersEnterOnceAndLeave) {
    struct Case {
        const char* name;
        Vec2 velocity;  // the item is 100 units above the ball
        bool cutLayers;
        int enters;
    };
    const Case cases[] = {{"slow crossing", {0, 6}, false, 1},
                          {"fast: through it within one step", {0, 60}, false, 1},
                          {"matrix cut", {0, 6}, true, 0}};
    for (PhysicsEngine which : kEngines)
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(PhysicsEngineName(which)) + ": " + k.name);
            if (which == PhysicsEngine::Box2D && k.velocity.y > 30) continue;  // Box2D samples overlaps
            Engine eng;
            eng.Physics().SetEngine(which);
            if (k.cutLayers) eng.Physics().SetLayerCollision(8, 10, false);
            Node* item = MakeNode(eng.SceneRoot(), "Item", {0, 100}, 10);
            item->AddComponent<CircleCollider2D>(10.f)->SetTrigger(true);
            auto* itemMessages = item->AddComponent<Messages>();
            Ball ball = MakeBall(eng, {0, 0}, k.velocity);
            for (int i = 0; i < 60; ++i) eng.RunFrame(0.02);
            EXPECT_EQ(itemMessages->triggerEnters, k.enters);
            EXPECT_EQ(itemMessages->triggerExits, k.enters);
            EXPECT_EQ(ball.messages->triggerEnters, k.enters);
            EXPECT_EQ(ball.messages->enters, 0);  // nothing to bounce off
            EXPECT_NEAR(ball.body->Velocity().y, k.velocity.y, 1e-4f);
        }
}

// A ball put somewhere by code goes on from there: in free space it just flies on, on an item it is
// told of the item, and inside a brick the solver pushes it out with a bounce if it was heading in.
TEST(BallEngine, BallsPutByCodeGoOnFromThere) {
    struct Case {
        const char* name;
        Vec2 put;
        bool solverOnly;  // Box2D resolves an overlap over several steps, in its own way
        int triggerEnters, enters;
    };
    const Case cases[] = {{"free space", {200, -200}, false, 0, 0},
                          {"on an item", {-300, 0}, false, 1, 0},
                          {"inside a brick, heading in", {0, 260}, true, 0, 1}};
    for (PhysicsEngine which : kEngines)
        for (const Case& k : cases) {
            if (k.solverOnly && which == PhysicsEngine::Box2D) continue;
            SCOPED_TRACE(std::string(PhysicsEngineName(which)) + ": " + k.name);
            Engine eng;
            eng.Physics().SetEngine(which);
            Box(eng, "Brick", {0, 300}, {100, 100}, 5);
            Node* item = MakeNode(eng.SceneRoot(), "Item", {-300, 0}, 10);
            item->AddComponent<CircleCollider2D>(10.f)->SetTrigger(true);
            Ball ball = MakeBall(eng, {300, -300}, {0, 6});
            for (int i = 0; i < 5; ++i) eng.RunFrame(0.02);
            ball.node->SetWorldPosition(k.put);
            eng.RunFrame(0.02);
            const Vec2 at = ball.node->WorldPosition();
            EXPECT_EQ(ball.messages->triggerEnters, k.triggerEnters);
            EXPECT_EQ(ball.messages->enters, k.enters);
            if (k.enters == 0) {
                EXPECT_NEAR(at.x, k.put.x, 1e-3f);
                EXPECT_NEAR(at.y, k.put.y + 12, 1e-2f);  // one step at 6 units a second
                EXPECT_NEAR(ball.body->Velocity().y, 6, 1e-4f);
            } else {
                EXPECT_LT(at.y, 250 - 14);  // below the brick's face, the radius away
                EXPECT_LE(eng.Physics().SolverDepth(at, 14), 0);
                EXPECT_NEAR(ball.body->Velocity().y, -6, 1e-4f);
            }
        }
}

// Sitting in a trigger for many steps is one enter; the trigger switched off tells its exit.
TEST(BallEngine, ResidentBallIsToldOnceAndLeavesWhenTheTriggerGoes) {
    Engine eng;
    Node* zone = Box(eng, "Zone", {0, 0}, {400, 400}, 10, true);
    auto* zoneMessages = zone->AddComponent<Messages>();
    Ball ball = MakeBall(eng, {0, 0}, {1, 0});
    for (int i = 0; i < 50; ++i) eng.RunFrame(0.02);
    EXPECT_EQ(zoneMessages->log, std::vector<std::string>{"tenter:Ball"});
    zone->GetComponent<BoxCollider2D>()->SetEnabled(false);
    for (int i = 0; i < 3; ++i) eng.RunFrame(0.02);
    EXPECT_EQ(ball.messages->log, (std::vector<std::string>{"tenter:Zone", "texit:Zone"}));
}

// A closed box of bricks with balls bouncing for a long time: every ball keeps its speed exactly,
// never leaves the box or ends a step inside a brick, and every bounce off a brick reaches that
// brick once. Two identical worlds stay identical step for step.
TEST(BallEngine, ManyBallsStayInsideKeepSpeedAndPlayTheSame) {
    struct World {
        Engine eng;
        std::vector<Ball> balls;
        std::vector<Messages*> bricks;
        World() {
            const float halfW = 9 * 65 / 2.0f, halfH = 13 * 65 / 2.0f, t = 40;
            Box(eng, "Left", {-halfW - t / 2, 0}, {t, 2 * halfH + 2 * t}, 5);
            Box(eng, "Right", {halfW + t / 2, 0}, {t, 2 * halfH + 2 * t}, 5);
            Box(eng, "Top", {0, halfH + t / 2}, {2 * halfW + 2 * t, t}, 5);
            Box(eng, "Bottom", {0, -halfH - t / 2}, {2 * halfW + 2 * t, t}, 5);
            const float h = 28.59f;
            const std::vector<Vec2> outlines[3] = {{{-h, -h}, {h, -h}, {h, h}, {-h, h}},
                                                   {{-h, -h}, {h, -h}, {-h, h}},
                                                   {{-h, -h}, {h, -h}, {h, h}}};
            for (int r = 5; r < 12; ++r)
                for (int c = 0; c < 9; ++c) {
                    if ((c * 3 + r * 5) % 7 < 3) continue;
                    Vec2 at{-260.0f + 65 * c, -390.0f + 65 * r};
                    Node* b = MakeNode(eng.SceneRoot(), "Brick", at, 9);
                    b->AddComponent<PolygonCollider2D>(outlines[(c + r) % 3]);
                    bricks.push_back(b->AddComponent<Messages>());
                }
            for (int i = 0; i < 20; ++i) {
                float a = (15 + 7.5f * i) * kDeg2Rad;
                balls.push_back(MakeBall(eng, {-200.0f + 20 * i, -380}, {12 * std::cos(a), 12 * std::sin(a)}));
            }
        }
    };
    World one, two;
    const float halfW = 9 * 65 / 2.0f, halfH = 13 * 65 / 2.0f, r = 14;
    for (int step = 0; step < 1500; ++step) {
        one.eng.RunFrame(0.02);
        two.eng.RunFrame(0.02);
        for (size_t i = 0; i < one.balls.size(); ++i) {
            Vec2 p = one.balls[i].node->WorldPosition();
            ASSERT_EQ(p, two.balls[i].node->WorldPosition()) << "step " << step;
            ASSERT_LE(std::fabs(p.x), halfW - r + 0.01f);
            ASSERT_LE(std::fabs(p.y), halfH - r + 0.01f);
            ASSERT_NEAR(one.balls[i].body->Velocity().Length(), 12, 1e-4f);
            ASSERT_LE(one.eng.Physics().SolverDepth(p, r, 1u << 9), 0.01f) << "inside a brick at step " << step;
        }
    }
    int ballEnters = 0, brickEnters = 0, ballBrickEnters = 0;
    for (auto& b : one.balls) {
        ballEnters += b.messages->enters;
        for (auto& l : b.messages->log) ballBrickEnters += l == "enter:Brick";
    }
    for (auto* b : one.bricks) brickEnters += b->enters;
    EXPECT_GT(ballEnters, 1000);
    EXPECT_GT(ballBrickEnters, 300);
    EXPECT_EQ(brickEnters, ballBrickEnters);
}

// Switching to Box2D hands the balls back with their pose and velocity; they go on flying.
TEST(BallEngine, SwitchingEnginesKeepsTheBallsGoing) {
    Engine eng;
    eng.Physics().SetEngine(PhysicsEngine::Balls);
    Ball ball = MakeBall(eng, {0, 0}, {6, 0});
    for (int i = 0; i < 10; ++i) eng.RunFrame(0.02);
    EXPECT_EQ(eng.Physics().SolverBallCount(), 1);
    EXPECT_NEAR(ball.node->WorldPosition().x, 120, 1e-2f);
    eng.Physics().SetEngine(PhysicsEngine::Box2D);
    for (int i = 0; i < 10; ++i) eng.RunFrame(0.02);
    EXPECT_EQ(eng.Physics().SolverBallCount(), 0);
    EXPECT_NEAR(ball.node->WorldPosition().x, 240, 1e-2f);
    EXPECT_NEAR(ball.body->Velocity().x, 6, 1e-5f);
    eng.Physics().SetEngine(PhysicsEngine::Balls);
    for (int i = 0; i < 10; ++i) eng.RunFrame(0.02);
    EXPECT_NEAR(ball.node->WorldPosition().x, 360, 1e-2f);
}

TEST(BallEngine, EngineNamesParse) {
    PhysicsEngine e = PhysicsEngine::Box2D;
    EXPECT_TRUE(ParsePhysicsEngine("balls", e));
    EXPECT_EQ(e, PhysicsEngine::Balls);
    EXPECT_TRUE(ParsePhysicsEngine("box2d", e));
    EXPECT_EQ(e, PhysicsEngine::Box2D);
    EXPECT_FALSE(ParsePhysicsEngine("Box2D", e));
    EXPECT_FALSE(ParsePhysicsEngine("", e));
    EXPECT_STREQ(PhysicsEngineName(PhysicsEngine::Balls), "balls");
    EXPECT_STREQ(PhysicsEngineName(PhysicsEngine::Box2D), "box2d");
}
