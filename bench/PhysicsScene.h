#pragma once
// The world of the physics step benchmarks: balls bouncing in a nine-column box with 100 bricks, built
// through the engine (components, node sync, queued messages) or in Box2D alone, the same every run.
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/Engine.h"
#include "engine/Physics.h"

namespace physicsscene {

using namespace engine;

constexpr int kBricks = 100;
constexpr float kCell = 65;
constexpr float kHalfW = 9 * kCell / 2, kHalfH = 20 * kCell / 2, kWall = 40;
constexpr float kBallRadius = 12, kBrickHalf = 30, kSpeed = 12;
constexpr int kWarmUpSteps = 100;
// Every benchmark steps the same stretch of play (30 s), so the worlds are compared in the same states.
constexpr int kMeasuredSteps = 1500;

struct Layout {
    struct Box {
        Vec2 center, size;
    };
    std::vector<Box> walls;
    std::vector<Vec2> bricks;
    std::vector<Vec2> ballPos, ballVel;
};

// What timing a part of the step adds to it: an empty stretch timed as the engine times its parts
// (the clock read twice), median of 21 batches. Natively tens of nanoseconds; under node the clock
// is a call out to JavaScript, several times that, which is a tenth of a 25-ball solver step.
inline double ClockReadSeconds() {
    using Clock = std::chrono::steady_clock;
    std::vector<double> batches;
    for (int b = 0; b < 21; ++b) {
        double total = 0;
        for (int i = 0; i < 2000; ++i) {
            auto t0 = Clock::now();
            total += std::chrono::duration<double>(Clock::now() - t0).count();
        }
        batches.push_back(total / 2000);
    }
    std::nth_element(batches.begin(), batches.begin() + 10, batches.end());
    return batches[10];
}

// The core step per step (Box2D's b2World::Step plus the ball solver's part), in seconds, without
// the clock's own cost in each timed part.
inline double CoreSeconds(const PhysicsWorld::StepTiming& t, double clockRead) {
    const double total = t.box2dSeconds + t.solverSeconds - clockRead * double(t.timedParts);
    return std::max(0.0, total) / double(t.steps);
}

// Small deterministic generator so both worlds start the same.
uint32_t Next(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

Layout MakeLayout(int balls) {
    Layout l;
    l.walls = {{{-kHalfW - kWall / 2, 0}, {kWall, 2 * kHalfH + 2 * kWall}},
               {{kHalfW + kWall / 2, 0}, {kWall, 2 * kHalfH + 2 * kWall}},
               {{0, kHalfH + kWall / 2}, {2 * kHalfW + 2 * kWall, kWall}},
               {{0, -kHalfH - kWall / 2}, {2 * kHalfW + 2 * kWall, kWall}}};
    uint32_t seed = 12345;
    // Bricks fill 100 of the 126 cells of the upper fourteen rows.
    std::vector<int> cells;
    for (int r = 6; r < 20; ++r)
        for (int c = 0; c < 9; ++c) cells.push_back(r * 9 + c);
    while (int(cells.size()) > kBricks) cells.erase(cells.begin() + Next(seed) % cells.size());
    for (int cell : cells)
        l.bricks.push_back({-kHalfW + kCell * (cell % 9 + 0.5f), -kHalfH + kCell * (cell / 9 + 0.5f)});
    // Balls start anywhere in the free lower rows, heading in all directions.
    for (int i = 0; i < balls; ++i) {
        float x = -kHalfW + 20 + float(Next(seed) % 10000) / 10000 * (2 * kHalfW - 40);
        float y = -kHalfH + 20 + float(Next(seed) % 10000) / 10000 * (5 * kCell);
        float a = float(Next(seed) % 36000) / 100 * kDeg2Rad;
        l.ballPos.push_back({x, y});
        l.ballVel.push_back({kSpeed * std::cos(a), kSpeed * std::sin(a)});
    }
    return l;
}

// What game pieces do in their handlers, reduced to counting.
struct Counter : Component {
    int64_t* hits;
    explicit Counter(int64_t* h) : hits(h) {}
    void OnCollisionEnter2D(const Collision2D&) override { ++*hits; }
};

struct EngineScene {
    Engine eng;
    int64_t hits = 0;
    EngineScene(int balls, PhysicsEngine physics) {
        eng.Physics().SetEngine(physics);
        Layout l = MakeLayout(balls);
        eng.Physics().SetLayerCollision(8, 8, false);
        for (auto& w : l.walls) {
            Node* n = eng.SceneRoot()->CreateChild("Wall");
            n->SetLayer(5);
            n->SetWorldPosition(w.center);
            n->AddComponent<BoxCollider2D>(w.size);
        }
        Node* board = eng.SceneRoot()->CreateChild("Board");
        for (Vec2 p : l.bricks) {
            Node* n = board->CreateChild("Brick");
            n->SetLayer(9);
            n->SetWorldPosition(p);
            n->AddComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic);
            n->AddComponent<PolygonCollider2D>(std::vector<Vec2>{{-kBrickHalf, -kBrickHalf},
                                                                 {kBrickHalf, -kBrickHalf},
                                                                 {kBrickHalf, kBrickHalf},
                                                                 {-kBrickHalf, kBrickHalf}});
            n->AddComponent<Counter>(&hits);
        }
        Node* gun = eng.SceneRoot()->CreateChild("Shooter")->CreateChild("Gun");
        for (int i = 0; i < balls; ++i) {
            Node* n = gun->CreateChild("Ball");
            n->SetLayer(8);
            n->SetWorldPosition(l.ballPos[i]);
            auto* rb = n->AddComponent<Rigidbody2D>();
            rb->SetGravityScale(0);
            rb->SetVelocity(l.ballVel[i]);
            rb->SetAngularVelocity(360);
            auto* c = n->AddComponent<CircleCollider2D>(kBallRadius);
            c->SetRestitution(1);
            c->SetFriction(0);
            c->SetRestitutionThreshold(0);
            n->AddComponent<Counter>(&hits);
        }
    }
};

struct Box2DScene {
    b2World world{b2Vec2(0, 0)};
    explicit Box2DScene(int balls) {
        Layout l = MakeLayout(balls);
        auto w = [](Vec2 v) { return b2Vec2(v.x / kPixelsPerUnit, v.y / kPixelsPerUnit); };
        for (auto& wall : l.walls) {
            b2BodyDef def;
            def.position = w(wall.center);
            b2Body* b = world.CreateBody(&def);
            b2PolygonShape s;
            s.SetAsBox(wall.size.x / 2 / kPixelsPerUnit, wall.size.y / 2 / kPixelsPerUnit);
            b->CreateFixture(&s, 0)->SetFriction(0.4f);
        }
        for (Vec2 p : l.bricks) {
            b2BodyDef def;
            def.type = b2_kinematicBody;
            def.position = w(p);
            b2Body* b = world.CreateBody(&def);
            b2PolygonShape s;
            s.SetAsBox(kBrickHalf / kPixelsPerUnit, kBrickHalf / kPixelsPerUnit);
            b->CreateFixture(&s, 1);
        }
        for (int i = 0; i < balls; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = w(l.ballPos[i]);
            def.linearVelocity = {l.ballVel[i].x, l.ballVel[i].y};
            def.angularVelocity = 2 * kPi;
            def.angularDamping = 0.05f;
            b2Body* b = world.CreateBody(&def);
            b2CircleShape s;
            s.m_radius = kBallRadius / kPixelsPerUnit;
            b2FixtureDef fd;
            fd.shape = &s;
            fd.density = 1;
            fd.friction = 0;
            fd.restitution = 1;
            fd.restitutionThreshold = 0;
            fd.filter.categoryBits = 0x2;
            fd.filter.maskBits = 0xFFFF & ~0x2;  // balls pass through each other
            b->CreateFixture(&fd);
        }
    }
};

}  // namespace physicsscene
