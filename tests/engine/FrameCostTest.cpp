// What keeps a frame cheap must not change what the engine computes: cached transforms equal a
// fresh walk from the root after every kind of change, bodies and colliders follow moved ancestors
// and new parents by themselves, only overridden update hooks are called (in enabling order), and
// Box2D's step profile (which nothing reads) costs no clock reads.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Colliders.h"
#include "engine/Engine.h"
#include "engine/Physics.h"

using namespace engine;

namespace {

// The rect transform maths done from scratch, walking up to the root at every call.
Vec2 FreshSize(const Node* n) {
    if (!n->Parent()) return n->Rect().sizeDelta;
    const RectTransform& r = n->Rect();
    return FreshSize(n->Parent()) * (r.anchorMax - r.anchorMin) + r.sizeDelta;
}
Affine FreshLocalToWorld(const Node* n) {
    const RectTransform& r = n->Rect();
    Vec2 offset;
    if (const Node* p = n->Parent()) {
        Vec2 ps = FreshSize(p);
        Vec2 parentMin = ps * p->Rect().pivot * -1.0f;
        Vec2 anchorRef = r.anchorMin + (r.anchorMax - r.anchorMin) * r.pivot;
        offset = parentMin + ps * anchorRef;
    }
    Affine local = Affine::TRS(offset + r.anchoredPosition, r.localRotation, r.localScale);
    return n->Parent() ? FreshLocalToWorld(n->Parent()) * local : local;
}
float FreshRotation(const Node* n) {
    return n->Parent() ? FreshRotation(n->Parent()) + n->Rect().localRotation : n->Rect().localRotation;
}

void ExpectFresh(const Node* n) {
    SCOPED_TRACE(n->Name());
    Affine want = FreshLocalToWorld(n), got = n->LocalToWorld();
    EXPECT_EQ(got.a, want.a);
    EXPECT_EQ(got.b, want.b);
    EXPECT_EQ(got.c, want.c);
    EXPECT_EQ(got.d, want.d);
    EXPECT_EQ(got.tx, want.tx);
    EXPECT_EQ(got.ty, want.ty);
    EXPECT_EQ(n->Size(), FreshSize(n));
    EXPECT_EQ(n->WorldRotation(), FreshRotation(n));
    for (auto& ch : n->Children()) ExpectFresh(ch.get());
}

struct Counter : Component {
    std::vector<std::string>* log = nullptr;
    std::string name;
};
struct UpdateOnly : Counter {
    void Update() override { log->push_back(name + ".Update"); }
};
struct FixedAndLate : Counter {
    void FixedUpdate() override { log->push_back(name + ".Fixed"); }
    void LateUpdate() override { log->push_back(name + ".Late"); }
};
struct Silent : Counter {};
// Overrides through a base that does.
struct DerivedUpdate : UpdateOnly {};

}  // namespace

TEST(FrameCost, CachedTransformsMatchAFreshWalkAfterEveryChange) {
    Engine eng;
    Node* panel = eng.SceneRoot()->CreateChild("Panel");
    panel->SetAnchors({0.1f, 0.2f}, {0.9f, 0.7f});
    panel->SetPivot({0.3f, 0.6f});
    Node* row = panel->CreateChild("Row");
    row->SetAnchors({0, 0.5f}, {1, 0.5f});
    row->SetSizeDelta({-20, 80});
    row->SetLocalRotation(12);
    Node* cell = row->CreateChild("Cell");
    cell->SetSize({50, 40});
    cell->SetAnchoredPosition({15, -5});
    Node* other = eng.SceneRoot()->CreateChild("Other");
    other->SetWorldPosition({-100, 200});
    other->SetLocalScale(Vec2{1.5f, 0.5f});

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"parent moved", [&] { panel->SetAnchoredPosition({33, -41}); }},
        {"parent resized: stretched children follow", [&] { panel->SetSizeDelta({-60, 25}); }},
        {"parent pivot", [&] { panel->SetPivot({0.8f, 0.1f}); }},
        {"parent anchors", [&] { panel->SetAnchors({0, 0}, {1, 1}); }},
        {"middle turned and scaled", [&] { row->SetLocalRotation(-37); row->SetLocalScale(0.75f); }},
        {"child placed in world space", [&] { cell->SetWorldPosition({120, -80}); }},
        {"child turned in world space", [&] { cell->SetWorldRotation(90); }},
        {"rect written directly", [&] { row->Rect().anchoredPosition = {7, 9}; }},
        {"canvas resized", [&] { eng.SetCanvasSize({1080, 1920}); }},
        {"moved under another parent, world pose kept", [&] { row->SetParent(other, true); }},
        {"moved back, local pose kept", [&] { row->SetParent(panel, false); }},
        {"detached and added again", [&] { auto owned = cell->Detach(); other->AddChild(std::move(owned), true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read everything first, so the caches are warm when the change lands.
        ExpectFresh(eng.SceneRoot());
        c.change();
        ExpectFresh(eng.SceneRoot());
    }
}

TEST(FrameCost, TransformVersionMovesWithTheNodeOrAnAncestorOnly) {
    Engine eng;
    Node* parent = eng.SceneRoot()->CreateChild("Parent");
    Node* child = parent->CreateChild("Child");
    Node* sibling = eng.SceneRoot()->CreateChild("Sibling");
    uint64_t p = parent->TransformVersion(), c = child->TransformVersion(), s = sibling->TransformVersion();
    EXPECT_EQ(child->TransformVersion(), c) << "reading is not a change";
    sibling->SetAnchoredPosition({5, 5});
    EXPECT_EQ(parent->TransformVersion(), p);
    EXPECT_EQ(child->TransformVersion(), c);
    EXPECT_NE(sibling->TransformVersion(), s);
    parent->SetLocalRotation(30);
    EXPECT_NE(parent->TransformVersion(), p);
    EXPECT_NE(child->TransformVersion(), c);
}

TEST(FrameCost, CollidersFollowMovedAncestorsAndNewParentsByThemselves) {
    Engine eng;
    // A static shape two levels below the node that moves.
    Node* board = eng.SceneRoot()->CreateChild("Board");
    Node* brick = board->CreateChild("Row")->CreateChild("Brick");
    auto* box = brick->AddComponent<BoxCollider2D>(Vec2{40, 40});
    eng.RunFrame(0.02);
    EXPECT_EQ(eng.Physics().OverlapPoint({0, 0}), box);
    board->SetAnchoredPosition({0, -300});
    eng.RunFrame(0.02);
    EXPECT_EQ(eng.Physics().OverlapPoint({0, 0}), nullptr);
    EXPECT_EQ(eng.Physics().OverlapPoint({0, -300}), box);

    // Moved under a body: the body carries it, with no call to MarkStructureDirty.
    Node* carrier = eng.SceneRoot()->CreateChild("Carrier");
    carrier->SetWorldPosition({200, 0});
    auto* rb = carrier->AddComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    eng.RunFrame(0.02);
    EXPECT_EQ(box->AttachedRigidbody(), nullptr);
    brick->SetParent(carrier, false);
    rb->SetVelocity({0, 10});
    for (int i = 0; i < 10; ++i) eng.RunFrame(0.02);
    EXPECT_EQ(box->AttachedRigidbody(), rb);
    EXPECT_GT(brick->WorldPosition().y, 150);
    EXPECT_EQ(eng.Physics().OverlapPoint(brick->WorldPosition()), box);

    // And back out again: a static body of its own where it was left.
    brick->SetParent(board, true);
    Vec2 at = brick->WorldPosition();
    for (int i = 0; i < 5; ++i) eng.RunFrame(0.02);
    EXPECT_EQ(box->AttachedRigidbody(), nullptr);
    EXPECT_EQ(brick->WorldPosition(), at);
    EXPECT_EQ(eng.Physics().OverlapPoint(at), box);
}

TEST(FrameCost, OnlyOverriddenUpdateHooksAreCalledInEnablingOrder) {
    Engine eng;
    std::vector<std::string> log;
    auto add = [&](auto* c, const char* name) {
        c->log = &log;
        c->name = name;
    };
    Node* n = eng.SceneRoot()->CreateChild("N");
    add(n->AddComponent<UpdateOnly>(), "a");
    add(n->AddComponent<Silent>(), "s");
    add(n->AddComponent<FixedAndLate>(), "b");
    add(n->AddComponent<DerivedUpdate>(), "c");
    EXPECT_EQ(eng.HookReceiverCount(Engine::UpdateHook::Update), 2u);
    EXPECT_EQ(eng.HookReceiverCount(Engine::UpdateHook::Fixed), 1u);
    EXPECT_EQ(eng.HookReceiverCount(Engine::UpdateHook::Late), 1u);
    eng.RunFrame(0.02);  // one fixed step
    EXPECT_EQ(log, (std::vector<std::string>{"b.Fixed", "a.Update", "c.Update", "b.Late"}));
    // Switched off and on again: off the lists, then back at the end.
    n->Components()[0]->SetEnabled(false);
    EXPECT_EQ(eng.HookReceiverCount(Engine::UpdateHook::Update), 1u);
    n->Components()[0]->SetEnabled(true);
    log.clear();
    eng.RunFrame(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"b.Fixed", "c.Update", "a.Update", "b.Late"}));
}

TEST(FrameCost, Box2DProfileTimersAreSwitchedOff) {
    // Box2D's own clock reads feed b2World::GetProfile(); with the program's b2Timer in their place
    // every figure stays zero however busy the step.
    Engine eng;
    for (int i = 0; i < 60; ++i) {
        Node* n = eng.SceneRoot()->CreateChild("Ball");
        n->SetWorldPosition({float(i % 10) * 30 - 150, float(i / 10) * 30});
        auto* rb = n->AddComponent<Rigidbody2D>();
        rb->SetVelocity({float(i % 7) - 3, float(i % 5) - 2});
        n->AddComponent<CircleCollider2D>(14.0f);
    }
    for (int i = 0; i < 30; ++i) eng.RunFrame(0.02);
    const b2Profile& p = eng.Physics().NativeWorld()->GetProfile();
    EXPECT_EQ(p.step, 0.0f);
    EXPECT_EQ(p.collide, 0.0f);
    EXPECT_EQ(p.solve, 0.0f);
    EXPECT_EQ(p.solveTOI, 0.0f);
    EXPECT_EQ(p.broadphase, 0.0f);
    b2Timer t;
    EXPECT_EQ(t.GetMilliseconds(), 0.0f);
}
