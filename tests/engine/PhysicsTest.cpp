#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Template.h"

using namespace engine;

namespace {

// Records the physics messages its object receives.
struct Hits : Component {
    int enters = 0, exits = 0, triggerEnters = 0, triggerExits = 0;
    std::vector<std::string> log;
    Collision2D last;
    bool steppingSeen = false;
    std::function<void(const Collision2D&)> onEnter;
    std::function<void(Collider2D*)> onTrigger;

    void Note(std::string what, Node* other) {
        if (auto* e = Engine::Current(); e && e->Physics().Stepping()) steppingSeen = true;
        log.push_back(what + ":" + (other ? other->Name() : "?"));
    }
    void OnCollisionEnter2D(const Collision2D& c) override {
        ++enters;
        last = c;
        Note("enter", c.node);
        if (onEnter) onEnter(c);
    }
    void OnCollisionExit2D(const Collision2D& c) override {
        ++exits;
        Note("exit", c.node);
    }
    void OnTriggerEnter2D(Collider2D* other) override {
        ++triggerEnters;
        Note("tenter", other->node());
        if (onTrigger) onTrigger(other);
    }
    void OnTriggerExit2D(Collider2D* other) override {
        ++triggerExits;
        Note("texit", other->node());
    }
};

// One physics step per frame.
void Steps(Engine& eng, int n) {
    for (int i = 0; i < n; ++i) eng.RunFrame(0.02);
}

Node* MakeNode(Node* parent, const std::string& name, Vec2 pos, int layer = 0) {
    Node* n = parent->CreateChild(name);
    n->SetWorldPosition(pos);
    n->SetLayer(layer);
    return n;
}

Node* Wall(Engine& eng, const std::string& name, Vec2 center, Vec2 size, int layer = 5) {
    Node* n = MakeNode(eng.SceneRoot(), name, center, layer);
    n->AddComponent<BoxCollider2D>(size);
    return n;
}

std::vector<Vec2> Square(float half) { return {{-half, -half}, {half, -half}, {half, half}, {-half, half}}; }

struct Ball {
    Node* node;
    Rigidbody2D* body;
    CircleCollider2D* shape;
    Hits* hits;
};

Ball MakeBall(Engine& eng, Vec2 pos, Vec2 velocity, float radius = 15, int layer = 8) {
    Node* n = MakeNode(eng.SceneRoot(), "Ball", pos, layer);
    auto* rb = n->AddComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    rb->SetBullet(true);
    rb->SetVelocity(velocity);
    auto* c = n->AddComponent<CircleCollider2D>(radius);
    c->SetRestitution(1);
    c->SetFriction(0);
    c->SetRestitutionThreshold(0);
    return {n, rb, c, n->AddComponent<Hits>()};
}

}  // namespace

// A ball bouncing among walls and polygon bricks keeps its speed and stays inside.
TEST(Physics, BallKeepsSpeedForTenThousandContactsInClosedBox) {
    Engine eng;
    const float halfW = 9 * 65 / 2.0f, halfH = 13 * 65 / 2.0f, t = 40;
    Wall(eng, "Left", {-halfW - t / 2, 0}, {t, 2 * halfH + 2 * t});
    Wall(eng, "Right", {halfW + t / 2, 0}, {t, 2 * halfH + 2 * t});
    Wall(eng, "Top", {0, halfH + t / 2}, {2 * halfW + 2 * t, t});
    Wall(eng, "Bottom", {0, -halfH - t / 2}, {2 * halfW + 2 * t, t});
    const std::vector<Vec2> shapes[3] = {
        Square(28),
        {{-28, -28}, {28, -28}, {-28, 28}},                                // triangle
        {{-28, -28}, {28, -28}, {28, -8}, {-8, -8}, {-8, 28}, {-28, 28}},  // concave L
    };
    int bricks = 0;
    for (int r = 3; r < 12; ++r)
        for (int c = 0; c < 9; ++c) {
            if ((c + r) % 3 != 0) continue;
            Node* b = MakeNode(eng.SceneRoot(), "Brick", {-260.0f + 65 * c, -390.0f + 65 * r}, 9);
            b->SetLocalRotation(90.0f * ((c + 2 * r) % 4));  // quarter turns keep the grid's gaps
            b->AddComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic);
            b->AddComponent<PolygonCollider2D>(shapes[(c * 7 + r) % 3]);
            ++bricks;
        }
    ASSERT_GT(bricks, 20);

    const float speed = 12;
    float a = 53 * kDeg2Rad;
    Ball ball = MakeBall(eng, {0, -380}, {speed * std::cos(a), speed * std::sin(a)});
    float worstSpeed = 0;
    int brickContacts = 0;
    ball.hits->onEnter = [&](const Collision2D& c) {
        brickContacts += c.node->Name() == "Brick";
        worstSpeed = std::max(worstSpeed, std::fabs(ball.body->Velocity().Length() - speed) / speed);
    };
    float worstOutside = 0;
    const float r = 15;
    int frames = 0;
    while (ball.hits->enters < 10000 && frames < 300000) {
        eng.RunFrame(0.02);
        ++frames;
        Vec2 p = ball.node->WorldPosition();
        worstOutside = std::max({worstOutside, std::fabs(p.x) + r - halfW, std::fabs(p.y) + r - halfH});
    }
    EXPECT_GE(ball.hits->enters, 10000);
    EXPECT_GT(brickContacts, 1000);
    EXPECT_GT(ball.hits->enters - brickContacts, 1000);  // walls
    EXPECT_LT(worstSpeed, 0.01f);
    EXPECT_LT(worstOutside, 2.0f);  // canvas units of overlap with a wall at most
    EXPECT_NEAR(ball.body->Velocity().Length(), speed, speed * 0.01f);
    EXPECT_FALSE(ball.hits->steppingSeen);
}

// The dead line is a static trigger; what slides into it is moved by setting node positions only.
TEST(Physics, StaticTriggerSeesNonDynamicPiecesMovedIntoIt) {
    struct Case {
        const char* name;
        bool withBody;  // kinematic Rigidbody2D, else a collider without a body
        bool trigger;   // an item (trigger) instead of a brick
    };
    for (Case c : {Case{"kinematic brick", true, false}, Case{"brick without body", false, false},
                   Case{"item trigger on kinematic body", true, true}}) {
        SCOPED_TRACE(c.name);
        Engine eng;
        Node* line = MakeNode(eng.SceneRoot(), "DeadLine", {0, -400});
        line->AddComponent<BoxCollider2D>(Vec2{585, 10})->SetTrigger(true);
        Hits* lineHits = line->AddComponent<Hits>();

        Node* brick = MakeNode(eng.SceneRoot(), "Brick", {0, -200}, c.trigger ? 10 : 9);
        if (c.withBody) brick->AddComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic);
        brick->AddComponent<PolygonCollider2D>(Square(30))->SetTrigger(c.trigger);
        Hits* brickHits = brick->AddComponent<Hits>();

        eng.RunFrames(5);
        EXPECT_EQ(lineHits->triggerEnters, 0);
        // Slide down like the board's floor tween: 10 canvas units a frame.
        for (float y = -200; y > -400; y -= 10) {
            brick->SetWorldPosition({0, y});
            eng.RunFrames(1);
        }
        eng.RunFrames(3);
        EXPECT_EQ(lineHits->log, std::vector<std::string>{"tenter:Brick"});
        EXPECT_EQ(brickHits->log, std::vector<std::string>{"tenter:DeadLine"});
        EXPECT_EQ(lineHits->enters, 0);

        brick->SetWorldPosition({0, 0});
        eng.RunFrames(3);
        EXPECT_EQ(lineHits->triggerExits, 1);
        EXPECT_EQ(brickHits->triggerExits, 1);
        EXPECT_FALSE(lineHits->steppingSeen);
    }
}

TEST(Physics, RaycastHonoursMaskAndReturnsFirstHit) {
    Engine eng;
    Wall(eng, "Brick9", {0, 200}, {100, 20}, 9);
    Wall(eng, "Aim13", {0, 400}, {100, 20}, 13);
    Node* trig = Wall(eng, "Trigger13", {0, 300}, {100, 20}, 13);
    trig->GetComponent<BoxCollider2D>()->SetTrigger(true);
    Node* tilted = Wall(eng, "Tilted13", {300, 300}, {100, 100}, 13);
    tilted->SetLocalRotation(30);
    Node* off = Wall(eng, "Disabled13", {0, 100}, {100, 20}, 13);
    off->GetComponent<BoxCollider2D>()->SetEnabled(false);

    struct Case {
        Vec2 origin, dir;
        uint32_t mask;
        bool triggers;
        const char* hit;  // null: nothing
        Vec2 point, normal;
    };
    const float s = 0.5f, c = std::sqrt(3.0f) / 2;
    const Case cases[] = {
        {{0, 0}, {0, 1}, 1u << 13, false, "Aim13", {0, 390}, {0, -1}},
        {{0, 0}, {0, 1}, 1u << 13, true, "Trigger13", {0, 290}, {0, -1}},
        {{0, 0}, {0, 1}, 1u << 9, true, "Brick9", {0, 190}, {0, -1}},
        {{0, 0}, {0, 1}, (1u << 9) | (1u << 13), true, "Brick9", {0, 190}, {0, -1}},
        {{0, 0}, {0, 1}, 1u << 5, true, nullptr, {}, {}},
        {{0, 1000}, {0, -1}, 1u << 13, false, "Aim13", {0, 410}, {0, 1}},
        // Bottom face of the box turned by 30 degrees.
        {{300, 0}, {0, 5}, 8192, true, "Tilted13", {300, 300 - 25 * s / c - 50 * c}, {s, -c}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("mask ") + std::to_string(k.mask) + " expecting " + (k.hit ? k.hit : "nothing"));
        auto hit = eng.Physics().Raycast(k.origin, k.dir, 2000, k.mask, k.triggers);
        if (!k.hit) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->node->Name(), k.hit);
        EXPECT_EQ(hit->collider->node(), hit->node);
        EXPECT_NEAR(hit->point.x, k.point.x, 0.05f);
        EXPECT_NEAR(hit->point.y, k.point.y, 0.05f);
        EXPECT_NEAR(hit->normal.x, k.normal.x, 1e-3f);
        EXPECT_NEAR(hit->normal.y, k.normal.y, 1e-3f);
        EXPECT_NEAR(hit->distance, Vec2::Distance(k.origin, k.point), 0.05f);
    }
    // Too short to reach anything.
    EXPECT_FALSE(eng.Physics().Raycast({0, 0}, {0, 1}, 150, ~0u).has_value());
    // Colliders moved by code since the last step are cast against where they are now.
    off->GetComponent<BoxCollider2D>()->SetEnabled(true);
    off->SetWorldPosition({0, 50});
    auto hit = eng.Physics().Raycast({0, 0}, {0, 1}, 2000, 8192, false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, off);
    EXPECT_NEAR(hit->point.y, 40, 0.05f);
    // The aim layer collides with nothing.
    EXPECT_FALSE(eng.Physics().GetLayerCollision(13, 8));
    EXPECT_FALSE(eng.Physics().GetLayerCollision(13, 13));
    EXPECT_TRUE(eng.Physics().GetLayerCollision(8, 9));
}

TEST(Physics, CallbacksComeAfterTheStepAndMayDestroyTheOther) {
    Engine eng;
    Node* brick = Wall(eng, "Brick", {0, 200}, {200, 40}, 9);
    Hits* brickHits = brick->AddComponent<Hits>();
    // Two balls arrive in the same step; the brick destroys whatever hits it and switches its own
    // collider off on the second hit.
    brickHits->onEnter = [&](const Collision2D& c) {
        EXPECT_FALSE(eng.Physics().Stepping());
        Node::Destroy(c.node);
        if (brickHits->enters == 2) brick->GetComponent<BoxCollider2D>()->SetEnabled(false);
    };
    Ball a = MakeBall(eng, {-50, 100}, {0, 5});
    Ball b = MakeBall(eng, {50, 100}, {0, 5});
    Ref<Node> wa = a.node, wb = b.node;
    int frames = 0;
    while (brickHits->enters == 0 && frames++ < 30) Steps(eng, 1);
    EXPECT_EQ(brickHits->enters, 2);
    // Gone at the end of the frame of the hit, and the brick's shape is out of the world.
    EXPECT_FALSE(wa);
    EXPECT_FALSE(wb);
    EXPECT_EQ(eng.Physics().BodyCount(), 0);
    EXPECT_FALSE(brickHits->steppingSeen);
    EXPECT_EQ(brickHits->exits, 0);  // switched off: it hears nothing more
    Steps(eng, 5);
    EXPECT_EQ(brickHits->enters, 2);
}

TEST(Physics, AHandlerDestroyingItsOwnObjectStillLetsTheOtherHearTheHit) {
    Engine eng;
    Node* brick = Wall(eng, "Brick", {0, 200}, {200, 40}, 9);
    Hits* brickHits = brick->AddComponent<Hits>();
    Ball a = MakeBall(eng, {0, 100}, {0, 5});
    Ref<Node> weakBrick = brick;
    int brickEnters = 0;
    brickHits->onEnter = [&](const Collision2D& c) {
        ++brickEnters;
        Node::Destroy(brick);
        c.node->SetLayer(7);  // plain state changes of the other are fine too
    };
    Steps(eng, 30);
    EXPECT_EQ(brickEnters, 1);
    EXPECT_FALSE(weakBrick);
    // No exit: the brick was destroyed, there is nothing left to name.
    EXPECT_EQ(a.hits->log, std::vector<std::string>{"enter:Brick"});
    EXPECT_EQ(a.node->Layer(), 7);
    EXPECT_FALSE(eng.Physics().OverlapPoint({0, 200}));
}

TEST(Physics, CollisionReportsNormalPointsAndRelativeVelocity) {
    Engine eng;
    Node* wall = Wall(eng, "Wall", {300, 0}, {40, 400}, 5);
    Hits* wallHits = wall->AddComponent<Hits>();
    Ball ball = MakeBall(eng, {200, 0}, {6, 0});
    Steps(eng, 20);
    ASSERT_EQ(ball.hits->enters, 1);
    const Collision2D& c = ball.hits->last;
    EXPECT_EQ(c.node, wall);
    EXPECT_EQ(c.ownCollider, ball.shape);
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_NEAR(c.normal.x, -1, 1e-4f);  // from the wall towards the ball
    EXPECT_NEAR(c.normal.y, 0, 1e-4f);
    ASSERT_EQ(c.pointCount, 1);
    EXPECT_NEAR(c.points[0].x, 280, 2);
    EXPECT_NEAR(c.points[0].y, 0, 0.5f);
    EXPECT_NEAR(c.relativeVelocity.x, 6, 1e-3f);
    ASSERT_EQ(wallHits->enters, 1);
    EXPECT_EQ(wallHits->last.rigidbody, ball.body);
    EXPECT_NEAR(wallHits->last.normal.x, 1, 1e-4f);
    EXPECT_NEAR(wallHits->last.relativeVelocity.x, -6, 1e-3f);
    // Restitution 1: it comes back at the same speed, and the contact ends.
    EXPECT_NEAR(ball.body->Velocity().x, -6, 1e-3f);
    EXPECT_EQ(ball.hits->exits, 1);
    EXPECT_EQ(wallHits->exits, 1);
}

TEST(Physics, LayerMatrixDecidesWhatCollides) {
    struct Case {
        const char* name;
        int ballLayer, brickLayer;
        bool cutBallBrick;     // SetLayerCollision(8, 9, false)
        int layerAfterLaunch;  // -1: keep
        bool bounces;
    };
    const Case cases[] = {
        {"ball on brick", 8, 9, false, -1, true},
        {"matrix cut", 8, 9, true, -1, false},
        {"aim layer brick", 8, 13, false, -1, false},
        {"recalled ball (layer changed in flight)", 8, 9, false, 12, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Engine eng;
        eng.Physics().SetLayerCollision(12, 9, false);
        if (k.cutBallBrick) eng.Physics().SetLayerCollision(8, 9, false);
        Node* brick = MakeNode(eng.SceneRoot(), "Brick", {0, 200}, k.brickLayer);
        brick->AddComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic);
        brick->AddComponent<PolygonCollider2D>(Square(30));
        Ball ball = MakeBall(eng, {0, 0}, {0, 6}, 15, k.ballLayer);
        Steps(eng, 2);
        if (k.layerAfterLaunch >= 0) ball.node->SetLayer(k.layerAfterLaunch);
        Steps(eng, 30);
        if (k.bounces) {
            EXPECT_EQ(ball.hits->enters, 1);
            EXPECT_LT(ball.body->Velocity().y, 0);
            EXPECT_LT(ball.node->WorldPosition().y, 160);
        } else {
            EXPECT_EQ(ball.hits->enters, 0);
            EXPECT_GT(ball.body->Velocity().y, 0);
            EXPECT_GT(ball.node->WorldPosition().y, 240);
        }
    }
}

TEST(Physics, BallsOnOneLayerPassThroughEachOtherWhenCut) {
    Engine eng;
    eng.Physics().SetLayerCollision(8, 8, false);
    Ball a = MakeBall(eng, {-100, 0}, {5, 0});
    Ball b = MakeBall(eng, {100, 0}, {-5, 0});
    Steps(eng, 40);
    EXPECT_EQ(a.hits->enters, 0);
    EXPECT_GT(a.node->WorldPosition().x, 100);
    EXPECT_LT(b.node->WorldPosition().x, -100);
}

TEST(Physics, DisablingAColliderEndsAndStopsItsContacts) {
    Engine eng;
    Node* zone = Wall(eng, "Zone", {0, 0}, {200, 200}, 10);
    auto* zoneShape = zone->GetComponent<BoxCollider2D>();
    zoneShape->SetTrigger(true);
    Hits* zoneHits = zone->AddComponent<Hits>();
    Ball ball = MakeBall(eng, {0, 0}, {0, 0});
    Steps(eng, 2);
    EXPECT_EQ(ball.hits->log, std::vector<std::string>{"tenter:Zone"});

    zoneShape->SetEnabled(false);
    Steps(eng, 2);
    // The ball is told the zone is gone; the switched-off zone itself hears nothing more.
    EXPECT_EQ(ball.hits->log, (std::vector<std::string>{"tenter:Zone", "texit:Zone"}));
    EXPECT_EQ(zoneHits->log, std::vector<std::string>{"tenter:Ball"});
    EXPECT_EQ(eng.Physics().Raycast({0, -500}, {0, 1}, 1000, ~0u, true)->node, ball.node);

    zoneShape->SetEnabled(true);
    Steps(eng, 2);
    EXPECT_EQ(ball.hits->triggerEnters, 2);

    // A wall switched off before the ball arrives lets it through.
    Node* wall = Wall(eng, "Wall", {0, 300}, {400, 20}, 5);
    wall->GetComponent<BoxCollider2D>()->SetEnabled(false);
    ball.body->SetVelocity({0, 10});
    Steps(eng, 40);
    EXPECT_EQ(ball.hits->enters, 0);
    EXPECT_GT(ball.node->WorldPosition().y, 350);

    // Deactivating the object does the same as switching the collider off.
    ball.body->SetVelocity({0, 0});
    ball.node->SetWorldPosition({0, 0});
    Steps(eng, 2);
    EXPECT_EQ(zoneHits->triggerEnters, 3);
    ball.node->SetActive(false);
    Steps(eng, 2);
    EXPECT_EQ(zoneHits->triggerExits, 2);
    EXPECT_EQ(eng.Physics().OverlapPoint({0, 0}, 1u << 8), nullptr);
}

TEST(Physics, DynamicBodyDrivesItsNodeAndCodeMovesTeleportIt) {
    Engine eng;
    // Under a turned, scaled and shifted parent, like balls under the shooter's gun.
    Node* gun = MakeNode(eng.SceneRoot(), "Gun", {100, -50});
    gun->SetLocalRotation(90);
    gun->SetLocalScale(2);
    Node* n = gun->CreateChild("Ball");
    n->SetWorldPosition({0, 0});
    auto* rb = n->AddComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    rb->SetAngularDamping(0);
    rb->SetVelocity({1, 0.5f});  // 100 and 50 canvas units per second
    n->AddComponent<CircleCollider2D>(10);
    Steps(eng, 50);
    EXPECT_NEAR(n->WorldPosition().x, 100, 0.05f);
    EXPECT_NEAR(n->WorldPosition().y, 50, 0.05f);
    EXPECT_NEAR(rb->Position().x, n->WorldPosition().x, 1e-3f);

    // Spinning turns the node (it starts turned with the gun); fixed rotation stops it.
    EXPECT_NEAR(n->WorldRotation(), 90, 1e-4f);
    rb->SetAngularVelocity(90);
    Steps(eng, 50);
    EXPECT_NEAR(n->WorldRotation(), 180, 0.01f);
    rb->SetFixedRotation(true);
    Steps(eng, 10);
    EXPECT_NEAR(n->WorldRotation(), 180, 0.01f);

    // Moving the node by code moves the body and keeps its velocity.
    n->SetWorldPosition({-300, 0});
    Steps(eng, 1);
    EXPECT_NEAR(rb->Position().x, -298, 0.01f);
    EXPECT_NEAR(n->WorldPosition().x, -298, 0.01f);
    EXPECT_NEAR(rb->Velocity().x, 1, 1e-5f);

    // Moving the parent carries the body along too.
    gun->SetWorldPosition({200, -50});
    Steps(eng, 1);
    EXPECT_NEAR(rb->Position().x, -298 + 100 + 2, 0.05f);

    // Gravity only acts through its scale; a kinematic body moves by its velocity.
    eng.Physics().SetGravity({0, -10});
    Steps(eng, 10);
    EXPECT_NEAR(rb->Velocity().y, 0.5f, 1e-4f);
    rb->SetGravityScale(1);
    Steps(eng, 10);
    EXPECT_NEAR(rb->Velocity().y, 0.5f - 2, 1e-3f);
    rb->SetBodyType(BodyType::Kinematic);
    rb->SetVelocity({0, -1});
    Vec2 before = n->WorldPosition();
    Steps(eng, 50);
    EXPECT_NEAR(n->WorldPosition().y, before.y - 100, 0.05f);
}

// The ball pool deactivates balls, moves them and launches them again.
TEST(Physics, ReactivatedBodyStartsAtItsNodeWithTheVelocityGiven) {
    Engine eng;
    Ball b = MakeBall(eng, {0, 0}, {3, 0});
    Steps(eng, 10);
    EXPECT_NEAR(b.node->WorldPosition().x, 60, 0.01f);
    b.node->SetActive(false);
    EXPECT_EQ(eng.Physics().BodyCount(), 0);
    EXPECT_NEAR(b.body->Velocity().x, 3, 1e-5f);  // kept while out of the world
    b.node->SetWorldPosition({-200, 100});
    Steps(eng, 5);
    EXPECT_EQ(b.node->WorldPosition(), (Vec2{-200, 100}));
    b.node->SetActive(true);
    b.body->SetVelocity({0, -2});
    Steps(eng, 10);
    EXPECT_EQ(eng.Physics().BodyCount(), 1);
    EXPECT_NEAR(b.node->WorldPosition().x, -200, 0.01f);
    EXPECT_NEAR(b.node->WorldPosition().y, 60, 0.01f);
}

TEST(Physics, ColliderShapesFollowNodeScaleAndOutline) {
    Engine eng;
    std::vector<std::string> logLines;
    SetLogSink([&](LogLevel, const std::string& line) { logLines.push_back(line); });

    Node* l = MakeNode(eng.SceneRoot(), "L", {0, 0});
    auto* lShape = l->AddComponent<PolygonCollider2D>(
        std::vector<Vec2>{{0, 0}, {100, 0}, {100, 20}, {20, 20}, {20, 100}, {0, 100}});
    Node* round = MakeNode(eng.SceneRoot(), "Round", {400, 0});
    round->AddComponent<PolygonCollider2D>([] {
        std::vector<Vec2> v;
        for (int i = 0; i < 12; ++i) v.push_back(Vec2{50, 0}.Rotated(30.0f * i));
        return v;
    }());
    Node* bow = MakeNode(eng.SceneRoot(), "Bow", {-400, 0});
    auto* bowShape = bow->AddComponent<PolygonCollider2D>(std::vector<Vec2>{{0, 0}, {50, 50}, {50, 0}, {0, 50}});
    Node* disc = MakeNode(eng.SceneRoot(), "Disc", {0, 400});
    auto* discShape = disc->AddComponent<CircleCollider2D>(20);
    Steps(eng, 1);
    SetLogSink(nullptr);

    EXPECT_GE(lShape->PartCount(), 2u);
    EXPECT_EQ(bowShape->PartCount(), 0u);
    EXPECT_FALSE(bowShape->InSimulation());
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("Bow"), std::string::npos);

    struct Probe {
        Vec2 p;
        Node* expect;
    };
    const Probe probes[] = {
        {{10, 90}, l}, {{90, 10}, l}, {{60, 60}, nullptr},  // the L's notch is empty
        {{400, 0}, round}, {{445, 10}, round}, {{452, 0}, nullptr},
        {{-380, 25}, nullptr},
        {{0, 415}, disc}, {{0, 425}, nullptr},
    };
    for (const Probe& k : probes) {
        SCOPED_TRACE(std::to_string(k.p.x) + "," + std::to_string(k.p.y));
        Collider2D* c = eng.Physics().OverlapPoint(k.p);
        EXPECT_EQ(c ? c->node() : nullptr, k.expect);
    }

    // Scaling the node scales the shape; the bounds show it at once.
    disc->SetLocalScale(2);
    EXPECT_EQ(eng.Physics().OverlapPoint({0, 435}), discShape);
    engine::Rect b = discShape->Bounds();
    EXPECT_NEAR(b.w, 80, 0.5f);
    EXPECT_NEAR(b.Center().y, 400, 0.5f);
    // Collapsed to nothing it has no shape, and comes back when it grows again.
    disc->SetLocalScale(0);
    EXPECT_EQ(eng.Physics().OverlapPoint({0, 400}), nullptr);
    disc->SetLocalScale(1);
    EXPECT_EQ(eng.Physics().OverlapPoint({0, 400}), discShape);
    auto near = eng.Physics().OverlapCircleAll({0, 300}, 90);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0], discShape);
}

TEST(Physics, ResizingATriggerKeepsItsRunningOverlap) {
    Engine eng;
    Node* item = MakeNode(eng.SceneRoot(), "Item", {0, 0}, 10);
    item->AddComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic);
    item->AddComponent<CircleCollider2D>(30)->SetTrigger(true);
    Ball ball = MakeBall(eng, {10, 0}, {0, 0});
    Steps(eng, 2);
    ASSERT_EQ(ball.hits->triggerEnters, 1);
    // A pulse animation on the item must not read as new touches.
    for (int i = 0; i <= 20; ++i) {
        item->SetLocalScale(1 + 0.3f * std::sin(i * 0.3f));
        Steps(eng, 1);
    }
    EXPECT_EQ(ball.hits->triggerEnters, 1);
    EXPECT_EQ(ball.hits->triggerExits, 0);
}

TEST(Physics, CollidersJoinTheNearestBodyAndMessagesReachItsObject) {
    Engine eng;
    Node* holder = MakeNode(eng.SceneRoot(), "Holder", {0, 0}, 8);
    Hits* holderHits = holder->AddComponent<Hits>();
    Node* part = MakeNode(holder, "Part", {0, 0}, 8);
    auto* shape = part->AddComponent<CircleCollider2D>(15);
    Hits* partHits = part->AddComponent<Hits>();
    eng.RunFrames(1);
    EXPECT_EQ(shape->AttachedRigidbody(), nullptr);  // a static body of its own for now

    // A body added afterwards takes the collider over and carries it.
    auto* rb = holder->AddComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    rb->SetVelocity({5, 0});
    shape->SetRestitution(1);
    Wall(eng, "Wall", {200, 0}, {20, 200});
    Steps(eng, 30);
    EXPECT_EQ(shape->AttachedRigidbody(), rb);
    EXPECT_EQ(holderHits->enters, 1);
    EXPECT_EQ(partHits->enters, 1);
    EXPECT_LT(rb->Velocity().x, 0);
    EXPECT_LT(part->WorldPosition().x, 200);

    // A switched-off body takes its colliders out; without the body the collider stands still
    // again on a static body of its own.
    rb->SetEnabled(false);
    Steps(eng, 1);
    EXPECT_FALSE(shape->InSimulation());
    Node::Destroy(rb);
    eng.RunFrames(1);
    Vec2 at = part->WorldPosition();
    eng.RunFrames(10);
    EXPECT_EQ(shape->AttachedRigidbody(), nullptr);
    EXPECT_TRUE(shape->InSimulation());
    EXPECT_EQ(part->WorldPosition(), at);
}

TEST(Physics, DecomposeOutlines) {
    struct Case {
        const char* name;
        std::vector<Vec2> pts;
        size_t minParts, maxParts;
    };
    std::vector<Vec2> ten;
    for (int i = 0; i < 10; ++i) ten.push_back(Vec2{1, 0}.Rotated(36.0f * i));
    std::vector<Vec2> clockwiseSquare{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const Case cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, 1},
        {"clockwise square", clockwiseSquare, 1, 1},
        {"square with a point on an edge and a repeated point", {{0, 0}, {0.5f, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, 1},
        {"ten-sided", ten, 2, 2},
        {"arrow (concave)", {{0, 0}, {2, 1}, {0, 2}, {1, 1}}, 2, 2},
        {"bow tie (crosses)", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, 0, 0},
        {"flat", {{0, 0}, {1, 0}, {2, 0}}, 0, 0},
        {"two points", {{0, 0}, {1, 0}}, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto parts = DecomposePolygon(k.pts);
        EXPECT_GE(parts.size(), k.minParts);
        EXPECT_LE(parts.size(), k.maxParts);
        // Parts cover the outline's area exactly and each fits one Box2D polygon.
        double whole = 0, sum = 0;
        for (size_t i = 0; i < k.pts.size(); ++i) whole += Vec2::Cross(k.pts[i], k.pts[(i + 1) % k.pts.size()]);
        for (auto& part : parts) {
            EXPECT_LE(part.size(), 8u);
            double a = 0;
            for (size_t i = 0; i < part.size(); ++i)
                a += Vec2::Cross(k.pts[part[i]], k.pts[part[(i + 1) % part.size()]]);
            EXPECT_GT(a, 0);  // counter-clockwise
            sum += a;
        }
        if (!parts.empty()) {
            EXPECT_NEAR(sum, std::fabs(whole), 1e-4);
        }
    }
}

TEST(Physics, TemplatesSetUpBodiesAndColliders) {
    Engine eng;
    const Json ball = Json::parse(R"({ "name": "Ball", "layer": 8, "rect": { "pos": [0, 0] },
        "components": [
          { "type": "Rigidbody2D", "bodyType": "Dynamic", "gravityScale": 0, "bullet": true, "velocity": [0, 5],
            "angularDamping": 0 },
          { "type": "CircleCollider2D", "radius": 15, "restitution": 1, "friction": 0, "restitutionThreshold": 0 } ] })");
    const Json brick = Json::parse(R"({ "name": "Brick", "layer": 9, "rect": { "pos": [0, 200] },
        "components": [
          { "type": "Rigidbody2D", "bodyType": "Kinematic" },
          { "type": "PolygonCollider2D", "points": [[-30, -30], [30, -30], [30, 30], [-30, 30]] },
          { "type": "BoxCollider2D", "size": [10, 10], "offset": [0, 100], "isTrigger": true } ] })");
    std::string error;
    Node* b = Templates::InstantiateJson(ball, eng.SceneRoot(), "ball", &error);
    ASSERT_TRUE(b) << error;
    Node* k = Templates::InstantiateJson(brick, eng.SceneRoot(), "brick", &error);
    ASSERT_TRUE(k) << error;
    auto* rb = b->GetComponent<Rigidbody2D>();
    EXPECT_TRUE(rb->IsBullet());
    EXPECT_EQ(k->GetComponent<Rigidbody2D>()->GetBodyType(), BodyType::Kinematic);
    EXPECT_EQ(b->GetComponent<CircleCollider2D>()->Radius(), 15);
    EXPECT_TRUE(k->GetComponent<BoxCollider2D>()->IsTrigger());
    Hits* hits = b->AddComponent<Hits>();
    Steps(eng, 30);
    EXPECT_EQ(hits->log, (std::vector<std::string>{"enter:Brick", "exit:Brick"}));
    EXPECT_NEAR(rb->Velocity().y, -5, 1e-3f);
    EXPECT_EQ(eng.Physics().OverlapPoint({0, 300}), k->GetComponent<BoxCollider2D>());

    const Json bad = Json::parse(R"({ "components": [ { "type": "Rigidbody2D", "bodyType": "Sideways" } ] })");
    EXPECT_FALSE(Templates::InstantiateJson(bad, eng.SceneRoot(), "bad", &error));
    EXPECT_NE(error.find("bodyType"), std::string::npos);
}
