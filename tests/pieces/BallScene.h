#pragma once
// A small level play field for ball, item and shooter tests: the controller, the level play screen
// with its board and shooter, walls (with their aim-ray twins on layer 13), the bottom border and the
// dead line, all on real templates and real physics, in a fresh data directory.
//
// Canvas geometry: walls inside x = +-292.5 and below y = 560, the bottom border's top edge at
// y = -530, the gun at (0, -500), the dead line at y = -420, the aim zone between y = -600 and 560.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "LevelScene.h"
#include "data/DataUser.h"
#include "engine/Colliders.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/LineRenderer.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/TweenAnimation.h"
#include "play/level/UIBoardLevel.h"
#include "play/level/UIBottomBorderCheckLevel.h"
#include "play/level/UIDeadLineCheckLevel.h"
#include "play/level/UIGameLevel.h"
#include "play/level/UILine.h"
#include "play/level/UIShooterLevel.h"
#include "play/pieces/NewBall.h"
#include "play/pieces/WidgetPool.h"
#include "shell/UIControl.h"

namespace ballscene {

using engine::Node;
using engine::Vec2;

constexpr float kWallInner = 292.5f;
constexpr float kTopInner = 560.0f;
constexpr float kBorderTop = -530.0f;
constexpr Vec2 kGun{0, -500};
constexpr float kDeadLineY = -420.0f;
constexpr float kZoneBottom = -600.0f;
constexpr float kZoneTop = 560.0f;

inline float Direction(Vec2 v) { return std::atan2(v.y, v.x) * engine::kRad2Deg; }

class BallScene : public levelscene::LevelScene {
public:
    explicit BallScene(uint64_t seed = 1) {
        engine::Random::InitState(seed);
        if (auto sprites = engine::Res().LoadAllSprites("Textures/Skin")) ctrl->mSkins = *sprites.value;
        ctrl->mBallSpeed = 12;

        Node* s = screen->node();
        Wall("LeftWall", {-kWallInner - 20, 0}, {40, 1400});
        Wall("RightWall", {kWallInner + 20, 0}, {40, 1400});
        Wall("TopWall", {0, kTopInner + 20}, {2 * kWallInner + 80, 40});
        Node* bottom = Box(s, "BottomBorder", {0, kBorderTop - 20}, {2 * kWallInner + 80, 40}, 5, false);
        bottom->AddComponent<UIBottomBorderCheckLevel>();
        deadLine = Box(s, "DeadLine", {0, kDeadLineY}, {2 * kWallInner, 10}, 5, true);
        deadLine->AddComponent<UIDeadLineCheckLevel>();

        MakeBoard();
        BuildShooter(s);
        screen->mShooter = shooter;
    }

    // Starts a level from type and value grids (row 0 first) and lets the board settle so that floor 0
    // sits at world y = floor0Y; cell (r, c) is then at (-260 + 65 c, floor0Y + 65 r).
    void StartLevel(const Grid& types, const Grid& values, float floor0Y = 0) { Start(types, values, {}, floor0Y); }

    // A flying ball from the pool under the gun, at `pos` with `velocity`; reports counted in `reports`.
    NewBall* Fly(Vec2 pos, Vec2 velocity) {
        NewBall* ball = WidgetPool::Instance()->PopBall();
        EXPECT_NE(ball, nullptr);
        if (!ball) return nullptr;
        ball->InitForNormal(gun, {1, 1, 1}, velocity, [this](NewBall* b) { reports.push_back(b); });
        ball->node()->SetWorldPosition(pos);
        ball->Shoot();
        return ball;
    }

    // Pointer input as a finger would give it, one frame each.
    void Press(Vec2 p) {
        eng.GetInput().InjectMouseButton(0, true, p);
        Frames(1);
    }
    void Move(Vec2 p) {
        eng.GetInput().InjectMouseMove(p);
        Frames(1);
    }
    void Release(Vec2 p) {
        eng.GetInput().InjectMouseButton(0, false, p);
        Frames(1);
    }
    // A point at `degrees` from the gun, `distance` away.
    Vec2 Towards(float degrees, float distance) const {
        float r = degrees * engine::kDeg2Rad;
        return gun->WorldPosition() + Vec2{std::cos(r), std::sin(r)} * distance;
    }

    UIShooterLevel* shooter = nullptr;
    Node* gun = nullptr;
    Node* marker = nullptr;
    Node* deadLine = nullptr;
    engine::Text* countText = nullptr;
    UILine* line = nullptr;
    std::vector<NewBall*> reports;

private:
    Node* Box(Node* parent, const std::string& name, Vec2 center, Vec2 size, int layer, bool trigger) {
        Node* n = parent->CreateChild(name);
        n->SetWorldPosition(center);
        n->SetLayer(layer);
        auto* box = n->AddComponent<engine::BoxCollider2D>(size);
        box->SetTrigger(trigger);
        return n;
    }
    void Wall(const std::string& name, Vec2 center, Vec2 size) {
        Node* wall = Box(screen->node(), name, center, size, 5, false);
        // The aim ray stops at the twin on the ray-only layer.
        Node* aim = wall->CreateChild(name + "Aim");
        aim->SetLayer(engine::PhysicsWorld::kRaycastOnlyLayer);
        aim->AddComponent<engine::BoxCollider2D>(size);
    }
    void BuildShooter(Node* parent) {
        Node* sh = parent->CreateChild("Shooter");
        sh->SetWorldPosition(kGun);
        Node* top = sh->CreateChild("Top");
        top->SetWorldPosition({0, kZoneTop});
        Node* bottom = sh->CreateChild("Bottom");
        bottom->SetWorldPosition({0, kZoneBottom});
        marker = sh->CreateChild("Ball");
        auto* face = marker->AddComponent<engine::SpriteRenderer>();
        face->size = {30, 30};
        Node* count = sh->CreateChild("Count");
        countText = count->AddComponent<engine::Text>();
        gun = sh->CreateChild("Gun");
        Node* l = gun->CreateChild("Line");
        Node* first = l->CreateChild("First");
        first->SetPivot({0.5f, 0});
        first->SetSize({6, 100});
        first->AddComponent<engine::Image>();
        Node* second = first->CreateChild("Second");
        second->SetAnchors({0.5f, 0}, {0.5f, 0});
        second->SetPivot({0.5f, 0});
        second->SetSize({6, 100});
        second->AddComponent<engine::Image>();
        line = l->AddComponent<UILine>();
        line->mFirstLineRectTransform = first;
        line->mSecondLineRectTransform = second;
        Node* doubleLife = sh->CreateChild("DoubleLife");
        Node* speedUp = sh->CreateChild("SpeedUp");
        auto* anim = speedUp->AddComponent<engine::TweenAnimation>();
        anim->duration = 0.2f;

        // Fields bound before Awake, as the template loader does.
        auto shooterOwned = std::make_unique<UIShooterLevel>();
        UIShooterLevel* s = shooterOwned.get();
        s->mGun = gun;
        s->mBall = marker;
        s->mBallFace = face;
        s->mBallsNumText = countText;
        s->mLine = line;
        s->mLineRenderer = sh->AddComponent<engine::LineRenderer>();
        s->mDoubleLife = doubleLife;
        s->mSpeedUp = anim;
        s->topMovePosition = top;
        s->bottomMovePosition = bottom;
        sh->AddComponent(std::unique_ptr<engine::Component>(std::move(shooterOwned)));
        shooter = s;
    }
};

}  // namespace ballscene
