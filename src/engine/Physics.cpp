/*
 * Moves the rigid bodies of a scene and reports what touches what. A PhysicsWorld holds a Box2D
 * world and, with the Balls engine, a second solver that moves plain bouncing circles itself
 * against a copy of the static, kinematic and trigger-proxy shapes. Step syncs nodes into bodies,
 * sorts out the balls, runs Box2D if something needs it, then the balls, and writes moved poses
 * back to the nodes. Contacts are queued on the way, and DeliverCallbacks hands them to components
 * afterwards, so handlers run outside the step. Queries sync first and are refused while a step
 * runs.
 */
#include "engine/Physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registry.h"

namespace engine {

namespace {

// Positions and lengths are divided by kPixelsPerUnit on the way into Box2D. Velocities, gravity
// and forces are passed on unconverted in this file, so their numbers are in world units.
inline b2Vec2 ToWorld(Vec2 canvas) { return {canvas.x / kPixelsPerUnit, canvas.y / kPixelsPerUnit}; }
inline Vec2 ToCanvas(const b2Vec2& w) { return {w.x * kPixelsPerUnit, w.y * kPixelsPerUnit}; }

inline Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

b2BodyType ToBox2D(BodyType t) {
    switch (t) {
        case BodyType::Dynamic: return b2_dynamicBody;
        case BodyType::Kinematic: return b2_kinematicBody;
        case BodyType::Static: return b2_staticBody;
    }
    return b2_dynamicBody;
}

// A node counts as moved by code when it is further than this from where the body left it.
constexpr float kMovedTolerance = 0.01f;      // canvas units
constexpr float kTurnedTolerance = 0.001f;    // degrees

// The range check comes first because shifting a 32-bit value by a negative count or by 32 and
// more is undefined. With mask 5 (binary 101), layers 0 and 2 are in and layer 1 is not.
bool InMask(uint32_t mask, int layer) { return layer >= 0 && layer < 32 && ((mask >> layer) & 1u); }

PhysicsEngine gDefaultEngine = PhysicsEngine::Balls;

inline balls::V2 ToV2(Vec2 v) { return {double(v.x), double(v.y)}; }
inline Vec2 ToVec2(balls::V2 v) { return {float(v.x), float(v.y)}; }

// Canvas position of a point of a collider piece (the body's frame, world units).
inline balls::V2 BodyPoint(const b2Transform& xf, Vec2 local) {
    // Turns the point by the body's rotation, then adds the body's position. For a body at (1, 2)
    // turned by 90 degrees, c is 0 and s is 1, so local (1, 0) lands at world (1, 3) before the
    // scaling to canvas units.
    double c = xf.q.c, s = xf.q.s;
    return {(double(xf.p.x) + c * local.x - s * local.y) * kPixelsPerUnit,
            (double(xf.p.y) + s * local.x + c * local.y) * kPixelsPerUnit};
}

}  // namespace

const char* PhysicsEngineName(PhysicsEngine e) { return e == PhysicsEngine::Box2D ? "box2d" : "balls"; }

bool ParsePhysicsEngine(const std::string& name, PhysicsEngine& out) {
    if (name == "box2d") return out = PhysicsEngine::Box2D, true;
    if (name == "balls") return out = PhysicsEngine::Balls, true;
    return false;
}

void PhysicsWorld::SetDefaultEngine(PhysicsEngine e) { gDefaultEngine = e; }
PhysicsEngine PhysicsWorld::DefaultEngine() { return gDefaultEngine; }

void PhysicsWorld::SetEngine(PhysicsEngine e) {
    if (e == engine_) return;
    engine_ = e;
    solverBalls_ = 0;
    ballList_.clear();
    // Going to Box2D gives each ball's pose and velocity back to its body and switches the body on
    // again; PrepareBalls does the opposite when the engine is Balls.
    if (e == PhysicsEngine::Box2D && !stepping_)
        for (Rigidbody2D* rb : bodies_)
            if (rb->solverBall_) ReleaseBall(rb);
    TouchShapes();
}

// ---------------------------------------------------------------- Box2D hooks

class PhysicsWorld::Listener : public b2ContactListener {
public:
    explicit Listener(PhysicsWorld& w) : w_(w) {}

    void BeginContact(b2Contact* contact) override {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        Collider2D* a = ColliderOf(fa);
        Collider2D* b = ColliderOf(fb);
        if (!a || !b) return;
        // Colliders made of several fixtures (split polygons, edges) touch once per collider pair.
        if (w_.touching_[Key(a, b)]++ > 0) return;
        const bool trigger = fa->IsSensor() || fb->IsSensor();
        // The generation numbers go into the event so that Deliver can tell, later on, whether a
        // collider is still the one that touched.
        Event e = Event::Between(trigger ? Event::Kind::TriggerEnter : Event::Kind::CollisionEnter, a,
                                 a->gen_, b, b->gen_);
        if (!trigger) {
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            e.pointCount = std::min(contact->GetManifold()->pointCount, 2);
            e.normal = {wm.normal.x, wm.normal.y};
            for (int i = 0; i < e.pointCount; ++i) e.points[i] = ToCanvas(wm.points[i]);
            b2Vec2 at = e.pointCount > 0 ? wm.points[0]
                                         : 0.5f * (fa->GetBody()->GetPosition() + fb->GetBody()->GetPosition());
            // Velocities at the contact point include each body's spin. They are read here because
            // Box2D changes them as it resolves the contact.
            b2Vec2 va = fa->GetBody()->GetLinearVelocityFromWorldPoint(at);
            b2Vec2 vb = fb->GetBody()->GetLinearVelocityFromWorldPoint(at);
            e.velA = {va.x, va.y};
            e.velB = {vb.x, vb.y};
        }
        w_.queue_.push_back(std::move(e));
    }

    void EndContact(b2Contact* contact) override {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        Collider2D* a = ColliderOf(fa);
        Collider2D* b = ColliderOf(fb);
        if (!a || !b) return;
        auto it = w_.touching_.find(Key(a, b));
        if (it == w_.touching_.end()) return;
        // BeginContact counted each touching fixture pair, and the exit waits for the last. Two
        // pieces of one polygon resting on a floor count to 2; the first to leave makes it 1 and
        // stays silent, the second makes it 0 and queues the exit.
        if (--it->second > 0) return;
        w_.touching_.erase(it);
        w_.queue_.push_back(Event::Between(
            fa->IsSensor() || fb->IsSensor() ? Event::Kind::TriggerExit : Event::Kind::CollisionExit, a,
            a->gen_, b, b->gen_));
    }

private:
    // Box2D may pass the two fixtures in either order; sorting by address gives both orders the
    // same counter.
    static PairKey Key(const Collider2D* a, const Collider2D* b) { return a < b ? PairKey{a, b} : PairKey{b, a}; }
    PhysicsWorld& w_;
};

class PhysicsWorld::Filter : public b2ContactFilter {
public:
    explicit Filter(PhysicsWorld& w) : w_(w) {}
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        if (!fa->GetUserData().pointer || !fb->GetUserData().pointer) return b2ContactFilter::ShouldCollide(fa, fb);
        const b2Filter& x = fa->GetFilterData();
        const b2Filter& y = fb->GetFilterData();
        // groupIndex carries the layer number here instead of a Box2D group. The & 31 keeps the
        // row index between 0 and 31.
        if (!InMask(w_.masks_[x.groupIndex & 31], y.groupIndex)) return false;
        // Box2D keeps fixtures of one body apart; shapes on bodies of their own (static ones,
        // trigger proxies) are parts of one object when they share a Rigidbody2D or a node.
        if (!((x.categoryBits | y.categoryBits) & kOwnBodyBit)) return true;
        Collider2D* a = ColliderOf(fa);
        Collider2D* b = ColliderOf(fb);
        // If either side has a Rigidbody2D, the pair collides unless both have the same one. With
        // none on both sides the nodes decide, so two colliders on one node ignore each other.
        if (a->attached_) return a->attached_ != b->attached_;
        return b->attached_ || a->node() != b->node();
    }

private:
    PhysicsWorld& w_;
};

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld()
    : world_(std::make_unique<b2World>(b2Vec2(0, 0))),
      listener_(std::make_unique<Listener>(*this)),
      filter_(std::make_unique<Filter>(*this)),
      engine_(gDefaultEngine) {
    world_->SetContactListener(listener_.get());
    world_->SetContactFilter(filter_.get());
    // Each layer starts out colliding with all layers but kRaycastOnlyLayer, whose own row is
    // empty. Colliders on it therefore touch nothing, while the queries can still find them, since
    // those test the caller's mask.
    for (int i = 0; i < kLayerCount; ++i) masks_[i] = ~(1u << kRaycastOnlyLayer);
    masks_[kRaycastOnlyLayer] = 0;
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world (nodes kept outside the scene) must not reach into it.
    world_->SetContactListener(nullptr);
    world_->SetContactFilter(nullptr);
    for (Collider2D* c : colliders_) {
        c->fixtures_.clear();
        c->pieces_.clear();
        c->ownBody_ = nullptr;
        c->attached_ = nullptr;
        c->mode_ = Collider2D::Mode::None;
        c->world_ = nullptr;
        c->slot_ = -1;
    }
    // With world_ null, a Rigidbody2D's later OnDisable and destructor leave this object alone.
    // Its Box2D body is freed by world_.reset() below, so the pointer is just dropped.
    for (Rigidbody2D* rb : bodies_) {
        rb->body_ = nullptr;
        rb->colliders_.clear();
        rb->world_ = nullptr;
        rb->slot_ = -1;
    }
    world_.reset();
}

void PhysicsWorld::SetGravity(Vec2 g) {
    TouchNative();
    world_->SetGravity({g.x, g.y});
    // Box2D skips sleeping bodies, so without waking them those at rest would hang in place under
    // the new gravity.
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

Vec2 PhysicsWorld::Gravity() const {
    b2Vec2 g = world_->GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld::SetIterations(int velocityIterations, int positionIterations) {
    velocityIterations_ = std::max(1, velocityIterations);
    positionIterations_ = std::max(1, positionIterations);
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        LogWarning("SetLayerCollision: layer out of range (" + std::to_string(a) + ", " + std::to_string(b) + ")");
        return;
    }
    if (collide) {
        // Bit b of row a and bit a of row b change together, so the table reads the same from
        // either side and Filter can do with one lookup.
        masks_[a] |= 1u << b;
        masks_[b] |= 1u << a;
    } else {
        masks_[a] &= ~(1u << b);
        masks_[b] &= ~(1u << a);
    }
    // Contacts that already exist were filtered with the old table. Sync sees the flag and calls
    // Refilter on the fixtures, which makes Box2D check them again in its next step.
    filtersDirty_ = true;
    TouchNative();
}

bool PhysicsWorld::GetLayerCollision(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return InMask(masks_[a], b);
}

uint32_t PhysicsWorld::LayerCollisionMask(int layer) const {
    return layer >= 0 && layer < kLayerCount ? masks_[layer] : 0;
}

int PhysicsWorld::BodyCount() const { return world_->GetBodyCount(); }

bool PhysicsWorld::AnyBodyMoving() const {
    for (const Rigidbody2D* rb : bodies_)
        if (rb->solverBall_ && (rb->solverVx_ != 0 || rb->solverVy_ != 0 || rb->solverW_ != 0)) return true;
    for (const b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
        if (b->GetType() != b2_staticBody && b->IsAwake() &&
            (b->GetLinearVelocity().LengthSquared() > 0 || b->GetAngularVelocity() != 0))
            return true;
    return false;
}

// stepping_ is true while Box2D and the ball solver work on the world, when bodies must not be
// added, moved or removed. On false the callers give up and return an empty result; what names the
// call in the log.
bool PhysicsWorld::WorldUsable(const char* what) const {
    if (!stepping_) return true;
    LogError(std::string(what) + " while the physics world is stepping; ignored");
    return false;
}

void PhysicsWorld::Register(Rigidbody2D* rb) {
    if (rb->world_) return;
    rb->world_ = this;
    rb->slot_ = int(bodies_.size());
    bodies_.push_back(rb);
    // The Box2D body is made by the next Sync. Because a new body may take over colliders of nodes
    // below it, the flag has all colliders resolved again there.
    structureDirty_ = true;
    TouchBalls();
}

void PhysicsWorld::Unregister(Rigidbody2D* rb) {
    if (rb->world_ != this || rb->slot_ < 0) return;
    // Removal in constant time: the last entry takes the free slot. From [A, B, C], removing A
    // leaves [C, B] with C at slot 0. If rb is itself the last, it is written onto itself first,
    // so its slot has to be set to -1 after that.
    Rigidbody2D* last = bodies_.back();
    bodies_[rb->slot_] = last;
    last->slot_ = rb->slot_;
    bodies_.pop_back();
    rb->slot_ = -1;
    rb->world_ = nullptr;
    structureDirty_ = true;
    TouchBalls();
}

void PhysicsWorld::Register(Collider2D* c) {
    if (c->world_) return;
    c->world_ = this;
    c->slot_ = int(colliders_.size());
    c->rebuild_ = true;
    c->chainDirty_ = true;
    colliders_.push_back(c);
    TouchBalls();
}

void PhysicsWorld::Unregister(Collider2D* c) {
    if (c->world_ != this || c->slot_ < 0) return;
    Collider2D* last = colliders_.back();
    colliders_[c->slot_] = last;
    last->slot_ = c->slot_;
    colliders_.pop_back();
    c->slot_ = -1;
    c->world_ = nullptr;
    TouchBalls();
}

void PhysicsWorld::SyncTransforms() { Sync(); }

// Brings Box2D up to date with the nodes in a fixed order: missing bodies first, so that colliders
// can find them; then the colliders; then transforms, bodies before colliders; then layer filters,
// which need the final fixtures. The queries call it too, so they see moves made since the last
// step.
void PhysicsWorld::Sync() {
    if (stepping_) return;
    for (Rigidbody2D* rb : bodies_)
        if (!rb->body_ && rb->simulated_) {
            rb->CreateBody();
            structureDirty_ = true;
        }
    // The flag is cleared before the Resolve calls, so a change flagged during one of them is kept
    // for the next Sync.
    bool structure = structureDirty_;
    structureDirty_ = false;
    for (Collider2D* c : colliders_)
        if (structure || c->rebuild_ || c->chainDirty_) c->Resolve();

    // Node transforms into Box2D. A body whose node was moved by code since the body last wrote it
    // jumps to the node and keeps its velocity. Nodes whose transform has not changed since the last
    // look are skipped: comparing them again would find nothing to do.
    for (Rigidbody2D* rb : bodies_) {
        if (!rb->body_) continue;
        Node* n = rb->node();
        uint64_t version = n->TransformVersion();
        if (version == rb->syncedVersion_) continue;
        rb->syncedVersion_ = version;
        const Affine& m = n->LocalToWorld();
        Vec2 pos{m.tx, m.ty};
        float rot = n->WorldRotation();
        // The tolerance absorbs rounding in the node's transform. Smaller moves leave syncedPos_
        // alone and so add up: two moves of 0.006 along one axis give 0.006, which is ignored, and
        // then 0.012, which makes the body jump.
        if ((pos - rb->syncedPos_).SqrLength() > kMovedTolerance * kMovedTolerance ||
            std::fabs(rot - rb->syncedRot_) > kTurnedTolerance) {
            // The Box2D body of a solver ball is switched off, so just the solver's pose changes.
            // solverMoved_ makes StepBalls check whether the ball was put inside a shape.
            if (rb->solverBall_) {
                b2Vec2 w = ToWorld(pos);
                rb->solverX_ = w.x;
                rb->solverY_ = w.y;
                rb->solverAngle_ = rot * kDeg2Rad;
                rb->solverMoved_ = true;
            } else {
                rb->body_->SetTransform(ToWorld(pos), rot * kDeg2Rad);
                if (rb->type_ != BodyType::Dynamic) {
                    TouchShapes();
                } else {
                    // Box2D steps for it unless it turns out to be a ball.
                    rb->nativeFresh_ = true;
                    TouchBalls();
                }
            }
            rb->syncedPos_ = pos;
            rb->syncedRot_ = rot;
        }
        rb->nodeWorld_ = m;
        // Position and turn without scale, inverted. SyncStep gets it together with the collider's
        // world transform, which still holds the node's scale, since a Box2D body has none.
        rb->frameInverse_ = Affine::TRS(pos, rot, {1, 1}).Inverse();
    }
    for (Collider2D* c : colliders_) {
        if (c->mode_ == Collider2D::Mode::None) continue;
        Node* cn = c->node();
        // A collider's body sits on its node or an ancestor, so a moved body moves the collider's
        // node too: the node's version alone tells whether the shape needs a look.
        uint64_t version = cn->TransformVersion();
        bool look = version != c->syncedVersion_ || c->reshape_ || cn->Layer() != c->layer_;
        if (Rigidbody2D* rb = c->attached_) {
            if (look) {
                c->syncedVersion_ = version;
                const Affine& world = cn == rb->node() ? rb->nodeWorld_ : cn->LocalToWorld();
                c->SyncStep(rb->frameInverse_, world);
            }
            if (c->ownBody_) {
                // Trigger proxy of a non-dynamic body: same pose and motion as the body it belongs to.
                b2Body* host = rb->body_;
                const b2Transform& hx = host->GetTransform();
                const b2Transform& px = c->ownBody_->GetTransform();
                if (hx.p.x != px.p.x || hx.p.y != px.p.y || host->GetAngle() != c->ownBody_->GetAngle()) {
                    c->ownBody_->SetTransform(hx.p, host->GetAngle());
                    TouchShapes();
                }
                // With the host's velocity the proxy travels along during the Box2D step instead
                // of lagging behind, and PrepareBalls sees from it that Box2D has to run.
                c->ownBody_->SetLinearVelocity(host->GetLinearVelocity());
                c->ownBody_->SetAngularVelocity(host->GetAngularVelocity());
            }
        } else if (look) {
            c->syncedVersion_ = version;
            const Affine& m = cn->LocalToWorld();
            Vec2 pos{m.tx, m.ty};
            float rot = cn->WorldRotation();
            // A collider without a Rigidbody2D has a body of its own, which is placed on the node
            // first; the shape is then worked out relative to that pose.
            c->SyncOwnBody(pos, rot);
            c->SyncStep(Affine::TRS(pos, rot, {1, 1}).Inverse(), m);
        }
    }
    // Comes last, so fixtures made by Resolve above are included. TouchNative is there so that
    // Step runs Box2D even if nothing moves.
    if (filtersDirty_) {
        filtersDirty_ = false;
        for (Collider2D* c : colliders_)
            for (b2Fixture* f : c->fixtures_) f->Refilter();
        TouchNative();
    }
}

// Advances the world by dt seconds; a dt of zero or less and a nested call are ignored. It queues
// contacts but calls no handler, so DeliverCallbacks has to follow it.
void PhysicsWorld::Step(float dt) {
    if (dt <= 0 || !WorldUsable("Step")) return;
    using Clock = std::chrono::steady_clock;
    Clock::time_point start;
    if (timing_) start = Clock::now();
    Sync();
    const bool ballsEngine = engine_ == PhysicsEngine::Balls;
    if (ballsEngine) PrepareBalls();
    else if (solverBalls_ > 0) {
        for (Rigidbody2D* rb : bodies_)
            if (rb->solverBall_) ReleaseBall(rb);
        solverBalls_ = 0;
        ballList_.clear();
    }
    for (Rigidbody2D* rb : bodies_) {
        b2Body* b = rb->body_;
        if (!b) continue;
        if (rb->solverBall_) {
            rb->preX_ = rb->solverX_;
            rb->preY_ = rb->solverY_;
            rb->preAngle_ = rb->solverAngle_;
            continue;
        }
        if (rb->movePosition_ || rb->moveRotation_) {
            if (b->GetType() == b2_staticBody) {
                b2Vec2 p = rb->movePosition_ ? ToWorld(*rb->movePosition_) : b->GetPosition();
                float a = rb->moveRotation_ ? *rb->moveRotation_ * kDeg2Rad : b->GetAngle();
                b->SetTransform(p, a);
                TouchShapes();
                rb->movePosition_.reset();
                rb->moveRotation_.reset();
            } else {
                // MovePosition becomes a velocity that covers the way in one step, so Box2D meets
                // obstacles on it. A target 0.5 units off with dt 0.02 gives a speed of 25. The
                // body's own velocity is saved here and put back after the step.
                b2Vec2 v = b->GetLinearVelocity();
                rb->savedVelocity_ = {v.x, v.y};
                rb->savedAngular_ = b->GetAngularVelocity();
                if (rb->movePosition_) {
                    b2Vec2 d = ToWorld(*rb->movePosition_) - b->GetPosition();
                    b->SetLinearVelocity((1.0f / dt) * d);
                }
                if (rb->moveRotation_) b->SetAngularVelocity((*rb->moveRotation_ * kDeg2Rad - b->GetAngle()) / dt);
                rb->moving_ = true;
            }
        }
        // The pose just before the solvers run. Comparing with it afterwards tells which nodes
        // need writing.
        const b2Vec2& p = b->GetPosition();
        rb->preX_ = p.x;
        rb->preY_ = p.y;
        rb->preAngle_ = b->GetAngle();
    }

    stepping_ = true;
    // With the ball solver Box2D only keeps the other bodies and the trigger overlaps of moved
    // shapes: a step where none of them moves or changes would report nothing.
    if (!ballsEngine || nativeNeeded_ || nativeEpoch_ != nativeSteppedEpoch_) {
        nativeSteppedEpoch_ = nativeEpoch_;
        if (timing_) {
            auto t0 = Clock::now();
            world_->Step(dt, velocityIterations_, positionIterations_);
            stepTiming_.box2dSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
            ++stepTiming_.timedParts;
        } else {
            world_->Step(dt, velocityIterations_, positionIterations_);
        }
    }
    // Runs after Box2D, so that StepBalls rebuilds the shapes of moving kinematic bodies from the
    // poses this step gave them.
    if (ballsEngine) {
        if (timing_) {
            auto t0 = Clock::now();
            StepBalls(dt);
            stepTiming_.solverSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
            ++stepTiming_.timedParts;
        } else {
            StepBalls(dt);
        }
    }
    stepping_ = false;
    lastDt_ = dt;
    ++stepCount_;

    // Bodies that moved write their pose back to their nodes.
    for (Rigidbody2D* rb : bodies_) {
        b2Body* b = rb->body_;
        if (!b) continue;
        // What the move left in the velocities is dropped, bounces included, and the saved ones
        // return. The targets are cleared too, so one MovePosition call lasts for one step.
        if (rb->moving_) {
            b->SetLinearVelocity({rb->savedVelocity_.x, rb->savedVelocity_.y});
            b->SetAngularVelocity(rb->savedAngular_);
            rb->movePosition_.reset();
            rb->moveRotation_.reset();
            rb->moving_ = false;
        }
        const b2Vec2 p = rb->solverBall_ ? b2Vec2(rb->solverX_, rb->solverY_) : b->GetPosition();
        float angle = rb->solverBall_ ? rb->solverAngle_ : b->GetAngle();
        // An exact comparison: a body that rests leaves its node untouched, and the next Sync can
        // skip it by its version.
        bool moved = p.x != rb->preX_ || p.y != rb->preY_;
        bool turned = angle != rb->preAngle_;
        if (!moved && !turned) continue;
        Node* n = rb->node();
        if (moved) {
            Vec2 cp = ToCanvas(p);
            n->SetWorldPosition(cp);
            // Remembering what was written keeps Sync from taking this move for one made by code.
            rb->syncedPos_ = cp;
        }
        if (turned) {
            float deg = angle * kRad2Deg;
            n->SetWorldRotation(deg);
            rb->syncedRot_ = deg;
        }
        // A solver ball's node now holds just what its body says: the next sync has nothing to
        // compare (its one collider sits on the same node, so the body's frame is not needed).
        if (rb->solverBall_ && rb->colliders_.size() == 1 && rb->colliders_[0]->node() == n) {
            const uint64_t version = n->TransformVersion();
            rb->syncedVersion_ = version;
            rb->colliders_[0]->syncedVersion_ = version;
        }
    }
    if (timing_) {
        stepTiming_.stepSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        ++stepTiming_.steps;
    }
}

void PhysicsWorld::DeliverCallbacks() {
    // Handlers may switch colliders off, which ends their contacts at once: those exits are
    // delivered in a further round of the same call.
    for (int round = 0; round < 4 && !queue_.empty(); ++round) {
        delivering_.clear();
        // Swapped out, so events that handlers cause go into the emptied queue_ and do not disturb
        // the loop. What is still queued after four rounds waits for the next call.
        delivering_.swap(queue_);
        for (size_t i = 0; i < delivering_.size(); ++i) Deliver(delivering_[i]);
        delivering_.clear();
    }
}


void PhysicsWorld::Deliver(const Event& e) {
    if (e.kind == Event::Kind::Bounce) {
        // The ball solver bounces within a step, so one event stands for touch and separation. The
        // exit goes out bare, as its contact data already came with the enter.
        Deliver(e, Event::Kind::CollisionEnter, false);
        Deliver(e, Event::Kind::CollisionExit, true);
        return;
    }
    Deliver(e, e.kind, false);
}

// `bare`: the event's contact data is not part of this message (an exit that came with its enter).
void PhysicsWorld::Deliver(const Event& e, Event::Kind kind, bool bare) {
    Collider2D* a = e.a.get();
    Collider2D* b = e.b.get();
    bool enter = kind == Event::Kind::CollisionEnter || kind == Event::Kind::TriggerEnter;
    // The keys mark a side that was told, by generation numbers in order: with genA 3 and genB 5,
    // keyAB is 0x300000005 and keyBA 0x500000003. entered_ holds keyAB once a has had its enter
    // about b, and keyBA the other way round.
    uint64_t keyAB = (uint64_t(e.genA) << 32) | e.genB;
    uint64_t keyBA = (uint64_t(e.genB) << 32) | e.genA;
    if (!enter) {
        // An exit reaches a side only if its enter did.
        bool aEntered = entered_.erase(keyAB) > 0;
        // Both marks go before the null check, so a destroyed collider leaves none behind.
        bool bEntered = entered_.erase(keyBA) > 0;
        if (!a || !b) return;
        if (aEntered && a->IsCurrent(e.genA)) DeliverSide(e, kind, bare, true);
        if (bEntered && e.a.get() && e.b.get() && b->IsCurrent(e.genB)) DeliverSide(e, kind, bare, false);
        return;
    }
    // Enters of colliders switched off or rebuilt since the step are dropped.
    if (!a || !b) return;
    if (!a->IsCurrent(e.genA) ||
        !b->IsCurrent(e.genB))
        return;
    // Set per side and just before its handlers run, so if the second side is skipped it has no
    // mark and gets no exit either.
    entered_.insert(keyAB);
    DeliverSide(e, kind, bare, true);
    // The first side's handlers may have switched the second off.
    if (e.a.get() && (b = e.b.get()) && b->IsCurrent(e.genB)) {
        entered_.insert(keyBA);
        DeliverSide(e, kind, bare, false);
    }
}

void PhysicsWorld::DeliverSide(const Event& e, Event::Kind kind, bool bare, bool sideA) {
    Collider2D* self = sideA ? e.a.get() : e.b.get();
    Collider2D* other = sideA ? e.b.get() : e.a.get();
    if (!self || !other) return;
    Node* node = self->node();
    if (!node) return;
    // Handlers may add, remove or destroy components: call through weak handles taken beforehand.
    std::vector<Ref<Component>> receivers;
    receivers.reserve(node->Components().size() + 2);
    for (auto& c : node->Components()) receivers.emplace_back(c.get());
    // When the collider hangs on a body of another node, that node's components are told too,
    // after the collider's own. On the same node they are in the list already.
    Rigidbody2D* rb = self->attached_;
    if (rb && rb->node() && rb->node() != node)
        for (auto& c : rb->node()->Components()) receivers.emplace_back(c.get());

    switch (kind) {
        case Event::Kind::TriggerEnter:
            // A handle reads as null once its component is gone, for instance through an earlier
            // handler. Components on a node marked for destruction are passed over as well.
            for (auto& r : receivers)
                if (Component* c = r.get(); c && !c->node()->Destroying()) c->OnTriggerEnter2D(other);
            return;
        case Event::Kind::TriggerExit:
            for (auto& r : receivers)
                if (Component* c = r.get(); c && !c->node()->Destroying()) c->OnTriggerExit2D(other);
            return;
        default: break;
    }
    Collision2D col;
    col.collider = other;
    col.node = other->node();
    col.rigidbody = other->attached_;
    col.ownCollider = self;
    if (!bare) {
        col.pointCount = e.pointCount;
        col.points = e.points;
        // The manifold normal points from a to b; each side is told the direction away from the other.
        col.normal = sideA ? -e.normal : e.normal;
        // Own velocity minus the other's. With a at (0, -5) and b at rest, a is told (0, -5) and b
        // (0, 5).
        col.relativeVelocity = sideA ? e.velA - e.velB : e.velB - e.velA;
    } else {
        // As an exit of its own would tell it: all zero, the normal turned for side a.
        col.normal = sideA ? -Vec2{} : Vec2{};
        col.relativeVelocity = Vec2{} - Vec2{};
    }
    bool isEnter = kind == Event::Kind::CollisionEnter;
    for (auto& r : receivers) {
        Component* c = r.get();
        if (!c || c->node()->Destroying()) continue;
        if (isEnter) c->OnCollisionEnter2D(col);
        else c->OnCollisionExit2D(col);
    }
}

// A ball the solver moves has its body switched off, out of Box2D's tree: the queries look at each
// such ball's circle where the solver has it.
template <class F>
void PhysicsWorld::ForSolverBalls(uint32_t layerMask, F&& f) {
    for (Rigidbody2D* rb : ballList_) {
        if (!rb->solverBall_ || rb->colliders_.empty()) continue;
        Collider2D* c = rb->colliders_[0];
        if (!c->node() || !InMask(layerMask, c->node()->Layer())) continue;
        const b2Rot q(rb->solverAngle_);
        b2CircleShape circle;
        // The circle gets its world position here, offset turned with the ball, so callers test it
        // with an identity transform. Triggers need no check because IsSolverBall refuses them.
        circle.m_p = b2Vec2(rb->solverX_, rb->solverY_) + b2Mul(q, b2Vec2(rb->solverOffX_, rb->solverOffY_));
        circle.m_radius = float(rb->solverR_ / kPixelsPerUnit);
        f(c, circle);
    }
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask,
                                                bool hitTriggers) {
    Vec2 d = direction.Normalized();
    if (!(distance > 0) || d.SqrLength() == 0 || !WorldUsable("Raycast")) return std::nullopt;
    Sync();
    b2Vec2 p1 = ToWorld(origin), p2 = ToWorld(origin + d * distance);
    // Box2D's tree asserts on a ray without length, and a tiny distance can shrink to nothing in
    // world units.
    if (b2DistanceSquared(p1, p2) < 1e-12f) return std::nullopt;

    struct Callback : b2RayCastCallback {
        uint32_t mask;
        bool triggers;
        std::optional<RaycastHit> best;
        // Box2D reports fixtures in no order of distance. Returning -1 ignores one and goes on
        // with the ray as it is; returning the fraction cuts the ray there.
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
            Collider2D* c = ColliderOf(f);
            if (!c || !c->node()) return -1;
            if (!InMask(mask, c->node()->Layer())) return -1;
            if (f->IsSensor() && !triggers) return -1;
            if (!best || fraction < best->fraction) {
                RaycastHit h;
                h.point = ToCanvas(point);
                h.normal = {normal.x, normal.y};
                h.fraction = fraction;
                h.collider = c;
                h.node = c->node();
                h.rigidbody = c->AttachedRigidbody();
                best = h;
            }
            return fraction;  // only closer hits from now on
        }
    } cb;
    cb.mask = layerMask;
    cb.triggers = hitTriggers;
    world_->RayCast(&cb, p1, p2);
    ForSolverBalls(layerMask, [&](Collider2D* c, const b2CircleShape& circle) {
        // The search starts from Box2D's best hit, so a ball counts only when it is closer: with a
        // fixture at 0.5, a ball at 0.3 replaces it and one at 0.7 is refused. A ray that starts
        // inside a circle does not hit it.
        b2RayCastInput in{p1, p2, cb.best ? cb.best->fraction : 1.0f};
        b2RayCastOutput out;
        if (!circle.RayCast(&out, in, b2Transform(b2Vec2_zero, b2Rot(0)), 0)) return;
        if (cb.best && !(out.fraction < cb.best->fraction)) return;
        RaycastHit h;
        h.point = ToCanvas(p1 + out.fraction * (p2 - p1));
        h.normal = {out.normal.x, out.normal.y};
        h.fraction = out.fraction;
        h.collider = c;
        h.node = c->node();
        h.rigidbody = c->AttachedRigidbody();
        cb.best = h;
    });
    if (cb.best) cb.best->distance = cb.best->fraction * distance;
    return cb.best;
}

Collider2D* PhysicsWorld::OverlapPoint(Vec2 point, uint32_t layerMask, bool hitTriggers) {
    if (!WorldUsable("OverlapPoint")) return nullptr;
    Sync();
    struct Callback : b2QueryCallback {
        b2Vec2 p;
        uint32_t mask;
        bool triggers;
        Collider2D* found = nullptr;
        // Returning true goes on with the search, false ends it at the first match, which is
        // whichever fixture the tree visits first.
        bool ReportFixture(b2Fixture* f) override {
            Collider2D* c = ColliderOf(f);
            if (!c || !c->node() || !InMask(mask, c->node()->Layer())) return true;
            if (f->IsSensor() && !triggers) return true;
            if (!f->TestPoint(p)) return true;
            found = c;
            return false;
        }
    } cb;
    cb.p = ToWorld(point);
    cb.mask = layerMask;
    cb.triggers = hitTriggers;
    b2AABB box;
    box.lowerBound = cb.p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = cb.p + b2Vec2(1e-4f, 1e-4f);
    world_->QueryAABB(&cb, box);
    // The solver's balls are asked when Box2D found nothing, so a fixture wins over a ball at the
    // same point.
    if (!cb.found)
        ForSolverBalls(layerMask, [&](Collider2D* c, const b2CircleShape& circle) {
            if (!cb.found && circle.TestPoint(b2Transform(b2Vec2_zero, b2Rot(0)), cb.p)) cb.found = c;
        });
    return cb.found;
}

std::vector<Collider2D*> PhysicsWorld::OverlapCircleAll(Vec2 center, float radius, uint32_t layerMask,
                                                        bool hitTriggers) {
    std::vector<Collider2D*> out;
    if (!(radius > 0) || !WorldUsable("OverlapCircle")) return out;
    Sync();
    struct Callback : b2QueryCallback {
        b2CircleShape circle;
        b2Transform xf;
        uint32_t mask;
        bool triggers;
        std::vector<Collider2D*>* out;
        bool ReportFixture(b2Fixture* f) override {
            Collider2D* c = ColliderOf(f);
            if (!c || !c->node() || !InMask(mask, c->node()->Layer())) return true;
            if (f->IsSensor() && !triggers) return true;
            if (std::find(out->begin(), out->end(), c) != out->end()) return true;
            const b2Shape* s = f->GetShape();
            for (int i = 0; i < s->GetChildCount(); ++i)
                if (b2TestOverlap(&circle, 0, s, i, xf, f->GetBody()->GetTransform())) {
                    out->push_back(c);
                    break;
                }
            return true;
        }
    } cb;
    cb.circle.m_radius = radius / kPixelsPerUnit;
    cb.xf.Set(ToWorld(center), 0);
    cb.mask = layerMask;
    cb.triggers = hitTriggers;
    cb.out = &out;
    b2AABB box;
    b2Vec2 r(cb.circle.m_radius, cb.circle.m_radius);
    box.lowerBound = cb.xf.p - r;
    box.upperBound = cb.xf.p + r;
    world_->QueryAABB(&cb, box);
    const b2Transform identity(b2Vec2_zero, b2Rot(0));
    ForSolverBalls(layerMask, [&](Collider2D* c, const b2CircleShape& ball) {
        // No check for duplicates is needed: a solver ball's body is switched off and so not in
        // the tree searched above.
        if (b2TestOverlap(&cb.circle, 0, &ball, 0, cb.xf, identity)) out.push_back(c);
    });
    return out;
}

Collider2D* PhysicsWorld::OverlapCircle(Vec2 center, float radius, uint32_t layerMask, bool hitTriggers) {
    auto all = OverlapCircleAll(center, radius, layerMask, hitTriggers);
    return all.empty() ? nullptr : all.front();
}

// ---------------------------------------------------------------- Rigidbody2D

void Rigidbody2D::Describe(ComponentType<Rigidbody2D>& t) {
    t.Custom("bodyType", [](Rigidbody2D& rb, const Json& v, BindContext& ctx) {
        // The position in the list is the enum value, so the order has to match BodyType. A number
        // from 0 to 2 is taken the same way.
        static const char* names[] = {"Dynamic", "Kinematic", "Static"};
        if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() <= 2)
            return rb.SetBodyType(BodyType(v.get<int>())), true;
        if (v.is_string())
            for (int i = 0; i < 3; ++i)
                if (v.get<std::string>() == names[i]) return rb.SetBodyType(BodyType(i)), true;
        return ctx.Error("expected \"Dynamic\", \"Kinematic\" or \"Static\""), false;
    });
    // Values go through the setters and not into the fields, so a value bound while the body
    // exists reaches Box2D as well. One of the wrong type fails in Bind before the setter is
    // called.
    auto number = [&t](const char* key, void (Rigidbody2D::*set)(float)) {
        t.Custom(key, [set](Rigidbody2D& rb, const Json& v, BindContext& ctx) {
            float f = 0;
            if (!FieldBinding<float>::Bind(f, v, ctx)) return false;
            (rb.*set)(f);
            return true;
        });
    };
    auto flag = [&t](const char* key, void (Rigidbody2D::*set)(bool)) {
        t.Custom(key, [set](Rigidbody2D& rb, const Json& v, BindContext& ctx) {
            bool b = false;
            if (!FieldBinding<bool>::Bind(b, v, ctx)) return false;
            (rb.*set)(b);
            return true;
        });
    };
    number("gravityScale", &Rigidbody2D::SetGravityScale);
    number("linearDamping", &Rigidbody2D::SetLinearDamping);
    number("angularDamping", &Rigidbody2D::SetAngularDamping);
    number("angularVelocity", &Rigidbody2D::SetAngularVelocity);
    flag("bullet", &Rigidbody2D::SetBullet);
    flag("fixedRotation", &Rigidbody2D::SetFixedRotation);
    flag("simulated", &Rigidbody2D::SetSimulated);
    flag("sleepingAllowed", &Rigidbody2D::SetSleepingAllowed);
    t.Custom("velocity", [](Rigidbody2D& rb, const Json& v, BindContext& ctx) {
        Vec2 vel;
        if (!FieldBinding<Vec2>::Bind(vel, v, ctx)) return false;
        rb.SetVelocity(vel);
        return true;
    });
}
PELLORIA_COMPONENT(Rigidbody2D);

Rigidbody2D::~Rigidbody2D() {
    if (world_) {
        // Comes before Unregister, which clears world_: DestroyBody returns early without it.
        if (body_) DestroyBody();
        world_->Unregister(this);
    }
}

void Rigidbody2D::Awake() {
    // Colliders below may have found another body (or none) before this one joined their chain.
    if (node()) node()->ParentChainChanged();
}

void Rigidbody2D::OnEnable() {
    if (auto* eng = Engine::Current()) eng->Physics().Register(this);
}

void Rigidbody2D::OnDisable() {
    if (!world_) return;
    // DestroyBody saves the velocity first, so a body that is enabled again goes on with the speed
    // it had.
    if (body_) DestroyBody();
    world_->Unregister(this);
}

void Rigidbody2D::OnDestroy() {
    // Colliders that waited for this body while it was switched off fall back to bodies of their own.
    leaving_ = true;
    if (auto* eng = Engine::Current()) eng->Physics().MarkStructureDirty();
}

// Makes the Box2D body from the settings kept on the component, which the setters store even while
// there is no body. The pose comes from the node and the velocity from the last SetVelocity or
// CaptureState.
void Rigidbody2D::CreateBody() {
    if (body_ || !world_ || !node()) return;
    Vec2 pos = node()->WorldPosition();
    float rot = node()->WorldRotation();
    b2BodyDef def;
    def.type = ToBox2D(type_);
    def.position = ToWorld(pos);
    def.angle = rot * kDeg2Rad;
    def.linearVelocity = {velocity_.x, velocity_.y};
    def.angularVelocity = angularVelocity_ * kDeg2Rad;
    def.linearDamping = linearDamping_;
    def.angularDamping = angularDamping_;
    def.allowSleep = sleepingAllowed_;
    def.awake = true;
    def.fixedRotation = fixedRotation_;
    def.bullet = bullet_;
    def.gravityScale = gravityScale_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body_ = world_->world_->CreateBody(&def);
    solverBall_ = false;
    solverTouching_.clear();
    // Box2D must step once for it, unless the ball solver takes it first.
    nativeFresh_ = true;
    world_->TouchBalls();
    syncedPos_ = pos;
    syncedRot_ = rot;
    // Makes Sync look at the node once more, as long as the node's version is not 0, to fill
    // nodeWorld_ and frameInverse_ for the colliders.
    syncedVersion_ = 0;
    // Pushes collected while there was no body are handed over once and then cleared, or the next
    // body would get them again.
    if (pendingForce_.SqrLength() > 0) body_->ApplyForceToCenter({pendingForce_.x, pendingForce_.y}, true);
    if (pendingImpulse_.SqrLength() > 0)
        body_->ApplyLinearImpulseToCenter({pendingImpulse_.x, pendingImpulse_.y}, true);
    if (pendingTorque_ != 0) body_->ApplyTorque(pendingTorque_, true);
    pendingForce_ = pendingImpulse_ = {};
    pendingTorque_ = 0;
}

// Copies the current speed into the component's fields. For a ball it comes from the solver, since
// the switched-off body still holds the values from when the solver took it.
void Rigidbody2D::CaptureState() {
    if (!body_) return;
    if (solverBall_) {
        velocity_ = {solverVx_, solverVy_};
        angularVelocity_ = solverW_ * kRad2Deg;
        return;
    }
    b2Vec2 v = body_->GetLinearVelocity();
    velocity_ = {v.x, v.y};
    angularVelocity_ = body_->GetAngularVelocity() * kRad2Deg;
}

void Rigidbody2D::DestroyBody() {
    if (!body_ || !world_ || !world_->WorldUsable("Removing a body")) return;
    CaptureState();
    // The loop runs on a copy, so it does not depend on whether Teardown changes colliders_.
    // rebuild_ has the next Sync resolve each collider again.
    auto attached = colliders_;
    for (Collider2D* c : attached) {
        c->Teardown();
        c->rebuild_ = true;
    }
    colliders_.clear();
    if (solverBall_) world_->ReleaseBall(this, false);
    world_->world_->DestroyBody(body_);
    body_ = nullptr;
    // Solid shapes on a dynamic body are not on the board of the ball solver, so losing them calls
    // for a new sorting of the balls and not for a new board.
    if (type_ == BodyType::Dynamic) world_->TouchBalls();
    else world_->TouchShapes();
    world_->structureDirty_ = true;
}

void Rigidbody2D::SetBodyType(BodyType t) {
    if (t == type_) return;
    type_ = t;
    if (world_) world_->TouchShapes();
    if (body_) body_->SetType(ToBox2D(t));
    if (world_) world_->structureDirty_ = true;  // triggers on it may need a proxy now, or no longer
}

void Rigidbody2D::SetGravityScale(float s) {
    gravityScale_ = s;
    if (world_) world_->TouchNative();
    if (body_) body_->SetGravityScale(s);
}

void Rigidbody2D::SetBullet(bool on) {
    bullet_ = on;
    if (body_) body_->SetBullet(on);
}

void Rigidbody2D::SetFixedRotation(bool on) {
    fixedRotation_ = on;
    if (body_) body_->SetFixedRotation(on);
}

void Rigidbody2D::SetSimulated(bool on) {
    if (on == simulated_) return;
    simulated_ = on;
    if (!on && body_) DestroyBody();
    if (world_) world_->structureDirty_ = true;
}

void Rigidbody2D::SetLinearDamping(float d) {
    linearDamping_ = d;
    // IsSolverBall refuses a body with linear damping, so the sorting has to be done again.
    if (world_) world_->TouchBalls();
    if (body_) body_->SetLinearDamping(d);
}

void Rigidbody2D::SetAngularDamping(float d) {
    // Unlike linear damping this does not decide who moves the body: StepBalls reads
    // angularDamping_ and applies it itself.
    angularDamping_ = d;
    if (body_) body_->SetAngularDamping(d);
}

void Rigidbody2D::SetSleepingAllowed(bool on) {
    sleepingAllowed_ = on;
    if (body_) body_->SetSleepingAllowed(on);
}

Vec2 Rigidbody2D::Velocity() const {
    if (!body_) return type_ == BodyType::Static ? Vec2{} : velocity_;
    if (solverBall_) return {solverVx_, solverVy_};
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    velocity_ = v;
    // A body set moving makes Box2D step (PrepareBalls sees it); one stopped needs no step.
    if (solverBall_) {
        solverVx_ = v.x;
        solverVy_ = v.y;
        return;
    }
    if (body_) body_->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::AngularVelocity() const {
    if (!body_) return type_ == BodyType::Static ? 0 : angularVelocity_;
    if (solverBall_) return solverW_ * kRad2Deg;
    return body_->GetAngularVelocity() * kRad2Deg;
}

void Rigidbody2D::SetAngularVelocity(float degPerSec) {
    angularVelocity_ = degPerSec;
    if (solverBall_) {
        solverW_ = degPerSec * kDeg2Rad;
        return;
    }
    if (body_) body_->SetAngularVelocity(degPerSec * kDeg2Rad);
}

void Rigidbody2D::AddForce(Vec2 force) {
    if (world_) world_->TouchNative();
    if (body_) body_->ApplyForceToCenter({force.x, force.y}, true);
    else pendingForce_ += force;
}

void Rigidbody2D::AddImpulse(Vec2 impulse) {
    if (world_) world_->TouchNative();
    if (body_) body_->ApplyLinearImpulseToCenter({impulse.x, impulse.y}, true);
    else pendingImpulse_ += impulse;
}

void Rigidbody2D::AddTorque(float torque) {
    if (world_) world_->TouchNative();
    if (body_) body_->ApplyTorque(torque, true);
    else pendingTorque_ += torque;
}

void Rigidbody2D::MovePosition(Vec2 position) {
    movePosition_ = position;
    if (world_) world_->TouchNative();
}
void Rigidbody2D::MoveRotation(float degrees) {
    moveRotation_ = degrees;
    if (world_) world_->TouchNative();
}

Vec2 Rigidbody2D::Position() const {
    // The solver's pose comes first because a ball's Box2D body stays where it was when the solver
    // took over.
    if (body_ && solverBall_) return ToCanvas(b2Vec2(solverX_, solverY_));
    if (body_) return ToCanvas(body_->GetPosition());
    return node() ? node()->WorldPosition() : Vec2{};
}

float Rigidbody2D::Rotation() const {
    if (body_ && solverBall_) return solverAngle_ * kRad2Deg;
    if (body_) return body_->GetAngle() * kRad2Deg;
    return node() ? node()->WorldRotation() : 0;
}

float Rigidbody2D::Mass() const { return body_ ? body_->GetMass() : 0; }
bool Rigidbody2D::IsAwake() const { return body_ && body_->IsAwake(); }
void Rigidbody2D::WakeUp() {
    if (world_) world_->TouchNative();
    if (body_) body_->SetAwake(true);
}

}  // namespace engine

// ---------------------------------------------------------------- ball solver

namespace engine {

void PhysicsWorld::ShapeChanged(const Collider2D* c) {
    // Shapes on moving bodies are not part of the board (trigger proxies are).
    b2Body* host = c->Host();
    if (c->mode_ != Collider2D::Mode::Proxy && host && host->GetType() == b2_dynamicBody) {
        TouchBalls();
        if (c->attached_) c->attached_->nativeFresh_ = true;
    } else {
        TouchShapes();
    }
}

// The solver moves a ball in straight legs at constant speed between bounces, so whatever would
// bend or slow the path keeps the body with Box2D: linear damping, gravity that acts on it, a
// pending MovePosition. It also stores a single circle per ball, hence one collider with one piece
// that is solid and sits on the body itself.
bool PhysicsWorld::IsSolverBall(const Rigidbody2D* rb) const {
    if (rb->type_ != BodyType::Dynamic || !rb->body_ || rb->colliders_.size() != 1 || rb->leaving_) return false;
    if (rb->linearDamping_ != 0 || rb->movePosition_ || rb->moveRotation_) return false;
    if (rb->gravityScale_ != 0 && world_->GetGravity().LengthSquared() > 0) return false;
    const Collider2D* c = rb->colliders_[0];
    if (c->mode_ != Collider2D::Mode::OnBody || c->trigger_ || c->pieces_.size() != 1 ||
        c->pieces_[0].kind != Collider2D::Piece::Kind::Circle)
        return false;
    // Friction would change the speed along the surface and a restitution below 1 would lose some
    // of it, which the solver's plain reflection does not do.
    if (c->friction_ != 0 || c->restitution_ < 1) return false;
    // Balls pass through each other: a body of a layer that collides with itself stays with Box2D.
    return !InMask(masks_[c->layer_ & 31], c->layer_);
}

void PhysicsWorld::QueueTouchExit(Collider2D* ball, uint32_t ballGen, Collider2D* other, uint32_t otherGen,
                                  bool trigger) {
    queue_.push_back(Event::Between(trigger ? Event::Kind::TriggerExit : Event::Kind::CollisionExit, ball,
                                    ballGen, other, otherGen));
}

// Hands a ball back to Box2D. Exits are queued for the triggers it was inside, because with the
// body switched on again Box2D reports enters of its own.
void PhysicsWorld::ReleaseBall(Rigidbody2D* rb, bool keep) {
    Collider2D* own = rb->colliders_.empty() ? nullptr : rb->colliders_[0];
    for (auto& t : rb->solverTouching_) QueueTouchExit(own, t.ownGen, t.other.get(), t.gen, true);
    rb->solverTouching_.clear();
    if (rb->body_ && rb->solverBall_) {
        // The pose is set while the body is still off, so it enters Box2D's tree at the place
        // where the solver left it.
        rb->body_->SetTransform({rb->solverX_, rb->solverY_}, rb->solverAngle_);
        rb->body_->SetLinearVelocity({rb->solverVx_, rb->solverVy_});
        rb->body_->SetAngularVelocity(rb->solverW_);
    }
    rb->solverBall_ = false;
    TouchBalls();
    if (!keep) return;  // the body is about to go
    if (rb->body_) rb->body_->SetEnabled(true);
    TouchNative();
}

// Decides which bodies the solver moves in this step and whether Box2D has to step at all. The
// sorting is kept until ballsEpoch_ changes; the check for moving bodies runs each time.
void PhysicsWorld::PrepareBalls() {
    nativeNeeded_ = false;
    const bool gravity = world_->GetGravity().LengthSquared() > 0;
    // Whether a body with Box2D moves (or a kinematic one carries its shapes) this step.
    auto moving = [&](Rigidbody2D* rb) {
        b2Body* b = rb->body_;
        if (!b || !b->IsEnabled()) return;
        bool movingNow = b->GetLinearVelocity().LengthSquared() > 0 || b->GetAngularVelocity() != 0;
        if (b->GetType() == b2_dynamicBody) {
            if (b->IsAwake() && (movingNow || (gravity && b->GetGravityScale() != 0))) nativeNeeded_ = true;
        } else if (movingNow) {
            nativeNeeded_ = true;
            // A moving kinematic body carries its shapes, so the copy used by the balls goes out
            // of date with each step.
            TouchShapes();
        }
    };
    if (classifiedEpoch_ == ballsEpoch_) {
        // Nothing that decides which bodies are balls changed: only the others need a look.
        for (Rigidbody2D* rb : otherBodies_) moving(rb);
    } else {
        solverBalls_ = 0;
        ballList_.clear();
        otherBodies_.clear();
        proxies_.clear();
        for (Rigidbody2D* rb : bodies_) {
            b2Body* b = rb->body_;
            if (!b) continue;
            bool ball = IsSolverBall(rb);
            if (ball != rb->solverBall_) {
                if (ball) {
                    // Box2D ends the body's contacts here, as when a body is switched off.
                    b->SetEnabled(false);
                    rb->solverBall_ = true;
                    rb->solverEpoch_ = 0;
                    rb->solverX_ = b->GetPosition().x;
                    rb->solverY_ = b->GetPosition().y;
                    rb->solverAngle_ = b->GetAngle();
                    rb->solverVx_ = b->GetLinearVelocity().x;
                    rb->solverVy_ = b->GetLinearVelocity().y;
                    rb->solverW_ = b->GetAngularVelocity();
                    // The solver has not seen this pose yet, so the first step treats the ball as
                    // moved by code and looks for overlaps.
                    rb->solverMoved_ = true;
                } else {
                    ReleaseBall(rb);
                }
            }
            if (rb->solverBall_) {
                rb->nativeFresh_ = false;
                // What the step needs of the ball's collider, kept on the body.
                const Collider2D* c = rb->colliders_[0];
                const Collider2D::Piece& piece = c->pieces_[0];
                rb->solverR_ = double(piece.radius) * kPixelsPerUnit;
                rb->solverOffX_ = piece.v[0].x;
                rb->solverOffY_ = piece.v[0].y;
                rb->solverMask_ = masks_[c->layer_ & 31];
                ++solverBalls_;
                ballList_.push_back(rb);
                continue;
            }
            otherBodies_.push_back(rb);
            moving(rb);
            // A new or changed body gets one Box2D step even at rest, so that its contacts are
            // found.
            if (rb->nativeFresh_) nativeNeeded_ = true;
            rb->nativeFresh_ = false;
        }
        for (Collider2D* c : colliders_)
            if (c->ownBody_ && c->mode_ == Collider2D::Mode::Proxy) proxies_.push_back(c);
        // Noted after the loop, so changes of the epoch by the loop itself, as through
        // ReleaseBall, do not have it all sorted again next time.
        classifiedEpoch_ = ballsEpoch_;
    }
    // Trigger proxies are dynamic bodies of their own that follow a moving host.
    if (!nativeNeeded_)
        for (Collider2D* c : proxies_)
            if (c->ownBody_ &&
                c->ownBody_->GetLinearVelocity().LengthSquared() + std::fabs(c->ownBody_->GetAngularVelocity()) > 0) {
                nativeNeeded_ = true;
                break;
            }
}

// Copies the shapes balls can meet into geom_, in canvas units. owner is the index in
// shapeOwners_, which leads from a shape found in geom_ back to its collider; the pieces of one
// collider share it.
void PhysicsWorld::RebuildShapes() {
    builtEpoch_ = geomEpoch_;
    geom_.Clear();
    shapeOwners_.clear();
    for (Collider2D* c : colliders_) {
        if (c->mode_ == Collider2D::Mode::None || c->pieces_.empty() || !c->node()) continue;
        b2Body* host = c->Host();
        if (!host) continue;
        // Moving bodies are not part of the board; triggers on their own proxies follow theirs.
        if (c->mode_ != Collider2D::Mode::Proxy && host->GetType() == b2_dynamicBody) continue;
        const b2Transform& xf = host->GetTransform();
        const int owner = int(shapeOwners_.size());
        shapeOwners_.push_back(c);
        for (const Collider2D::Piece& p : c->pieces_) {
            if (p.kind == Collider2D::Piece::Kind::Circle) {
                geom_.AddCircle(BodyPoint(xf, p.v[0]), double(p.radius) * kPixelsPerUnit, c->layer_, c->trigger_, owner);
            } else {
                std::array<balls::V2, 8> pts;
                const int n = p.kind == Collider2D::Piece::Kind::Edge ? 2 : std::min(p.count, 8);
                for (int i = 0; i < n; ++i) pts[size_t(i)] = BodyPoint(xf, p.v[size_t(i)]);
                geom_.AddPolygon(pts.data(), n, c->layer_, c->trigger_, owner);
            }
        }
    }
    geom_.Build(65);
}

// Takes one ball after the other through the whole step: skip it if at rest, try a free flight,
// otherwise push out, sweep with bounces, work out triggers and store the new pose. The sums are
// done in doubles and canvas units; the pose and velocity kept on the component are floats in
// world units.
void PhysicsWorld::StepBalls(float dt) {
    if (builtEpoch_ != geomEpoch_) RebuildShapes();
    if (solverBalls_ == 0) return;
    const double scale = kPixelsPerUnit;
    // Spin damping as Box2D applies it; the balls share one damping, so the division is done once.
    float lastDamping = -1, lastKeep = 1;
    // lastDamping starts at -1, which no caller passes, since they ask for positive dampings; so
    // the first call does the division. With dt 0.02 and damping 0.5 the factor is 1 / 1.01, about
    // 0.990.
    auto spinKeep = [&](float damping) {
        if (damping != lastDamping) lastDamping = damping, lastKeep = 1.0f / (1.0f + dt * damping);
        return lastKeep;
    };
    // A free flight's end: the new position, and the spin as Box2D integrates it.
    auto flown = [&](Rigidbody2D* rb, float x, float y) {
        float w = rb->solverW_;
        if (rb->angularDamping_ > 0) w *= spinKeep(rb->angularDamping_);
        rb->solverX_ = x;
        rb->solverY_ = y;
        rb->solverAngle_ = rb->solverAngle_ + dt * w;
        rb->solverW_ = w;
    };
    for (Rigidbody2D* rb : ballList_) {
        const bool movedByCode = rb->solverMoved_;
        const bool shapesChanged = rb->solverEpoch_ != geomEpoch_;
        // A ball at rest where the solver left it, among the same shapes, has nothing to do.
        if (rb->solverVx_ == 0 && rb->solverVy_ == 0 && !movedByCode && !shapesChanged && rb->solverW_ == 0) continue;
        rb->solverEpoch_ = geomEpoch_;
        rb->solverMoved_ = false;
        // Free flight, the common case: nothing under the whole step and no trigger to leave. A ball
        // moved by code or among changed shapes also flies free when nothing is near: the push-out,
        // the sweep and the trigger look below would all find nothing (the waiting balls at the
        // gun are moved every step). With SSE2 it is tried before anything of the sweep is worked
        // out, both axes at once: the same sums as the plain form below, lane by lane.
#ifdef __SSE2__
        if (rb->solverOffX_ == 0 && rb->solverOffY_ == 0 && rb->solverTouching_.empty()) {
            const __m128d s2 = _mm_set1_pd(scale);
            // (x + ca * ox - sa * oy, y + sa * ox + ca * oy) with the turn (ca, sa) = (1, 0).
            const double ox = rb->solverOffX_, oy = rb->solverOffY_;
            __m128d p =
                _mm_add_pd(_mm_set_pd(double(rb->solverY_), double(rb->solverX_)), _mm_set_pd(0.0 * ox, ox));
            p = _mm_mul_pd(_mm_sub_pd(p, _mm_set_pd(-oy, 0.0 * oy)), s2);
            const __m128d d =
                _mm_mul_pd(_mm_mul_pd(_mm_set_pd(double(rb->solverVy_), double(rb->solverVx_)), s2),
                           _mm_set1_pd(double(dt)));
            // With a clear path the end point is the start plus d and the velocity stays.
            // Otherwise pose and velocity are still untouched and the full sweep below starts from
            // them. PathClear is given no layer mask; layers are sorted out in that sweep.
            if (geom_.PathClear(p, d, rb->solverR_)) {
                const __m128 at = _mm_cvtpd_ps(_mm_div_pd(_mm_add_pd(p, d), s2));
                flown(rb, _mm_cvtss_f32(at), _mm_cvtss_f32(_mm_shuffle_ps(at, at, 1)));
                continue;
            }
        }
#else
        // The plain form, on locals of its own: p and v below are handed to Advance by reference, which
        // in WebAssembly keeps them in memory.
        if (rb->solverOffX_ == 0 && rb->solverOffY_ == 0 && rb->solverTouching_.empty()) {
            const double ox = rb->solverOffX_, oy = rb->solverOffY_;
            // The offset is zero here, so the turn does not matter and (1, 0) replaces the cosine
            // and sine.
            const double px = (double(rb->solverX_) + 1.0 * ox - 0.0 * oy) * scale;
            const double py = (double(rb->solverY_) + 0.0 * ox + 1.0 * oy) * scale;
            const double dx = double(rb->solverVx_) * scale * double(dt),
                         dy = double(rb->solverVy_) * scale * double(dt);
            if (geom_.PathClear(px, py, dx, dy, rb->solverR_)) {
                flown(rb, float((px + dx) / scale), float((py + dy) / scale));
                continue;
            }
        }
#endif

        const double r = rb->solverR_;
        const uint32_t mask = rb->solverMask_;
        // The circle's centre: the body's origin unless the collider is offset.
        const Vec2 off{rb->solverOffX_, rb->solverOffY_};
        double ca = 1, sa = 0;
        if (off.x != 0 || off.y != 0) ca = std::cos(double(rb->solverAngle_)), sa = std::sin(double(rb->solverAngle_));
        balls::V2 p{(double(rb->solverX_) + ca * off.x - sa * off.y) * scale,
                    (double(rb->solverY_) + sa * off.x + ca * off.y) * scale};
        balls::V2 v{double(rb->solverVx_) * scale, double(rb->solverVy_) * scale};
        contacts_.clear();
        path_.clear();
        if (movedByCode || shapesChanged) {
            // Put somewhere inside a shape (by code, or a shape moved onto it): out by the shortest way,
            // bouncing if it was heading in.
            balls::V2 n;
            int shape = -1;
            // A negative product means the ball is heading into the shape. With n (0, 1), v (3,
            // -4) gives -4 and bounces; v (3, 4) gives 4, so the ball is moved out but flies on
            // unchanged, without a contact.
            if (geom_.PushOut(p, r, mask, n, shape) && balls::Dot(v, n) < 0) {
                // Records the velocity before the reflection, which is what the handlers are told.
                // The contact point lies one radius from the centre, against the normal.
                contacts_.push_back({shape, n, p - n * r, v});
                v = balls::Reflect(v, n);
            }
        }
        // Contacts before this index come from the push-out and belong to no leg of the path.
        const size_t pushed = contacts_.size();
        const bool triggers = geom_.HasTriggers();
        balls::Advance(geom_, p, v, r, mask, dt, contacts_, triggers ? &path_ : nullptr);

        // Messages in the order things happened: the triggers crossed on each leg, then the bounce
        // that ends it.
        Collider2D* c = rb->colliders_[0];
        const uint32_t ownGen = c->gen_;
        auto collide = [&](const balls::Contact& k) {
            Collider2D* other = shapeOwners_[size_t(geom_.ShapeAt(k.shape).owner)];
            Event& e = queue_.emplace_back();
            e.Set(Event::Kind::Bounce, c, ownGen, other, other->gen_);
            // The solver's normal points from the shape to the ball, the event's from side a, the
            // ball, to b, hence the sign.
            e.normal = {float(-k.normal.x), float(-k.normal.y)};
            e.points[0] = ToVec2(k.point);
            e.pointCount = 1;
            // As Box2D tells it: the ball's velocity at the contact point, spin included.
            const double w = rb->solverW_;
            const balls::V2 arm = k.normal * (-r / scale);  // centre to contact point
            // Adds the spin's part, w times the arm turned by 90 degrees. With normal (0, 1), a
            // radius of 0.5 units and w 2, the arm is (0, -0.5) and the part is (1, 0).
            e.velA = {float(k.velocity.x / scale - w * arm.y), float(k.velocity.y / scale + w * arm.x)};
        };
        for (size_t k = 0; k < pushed; ++k) collide(contacts_[k]);
        touched_.clear();
        if (!triggers)
            for (size_t k = pushed; k < contacts_.size(); ++k) collide(contacts_[k]);
        // path_ holds the start, each bounce and the end. One bounce gives three points and two
        // legs; the first ends in contact pushed + 0, the second in none.
        for (size_t leg = 0; triggers && leg + 1 < path_.size(); ++leg) {
            if (triggers)
                geom_.ForTriggersTouching(path_[leg], path_[leg + 1], r, mask, [&](int si) {
                    Collider2D* t = shapeOwners_[size_t(geom_.ShapeAt(si).owner)];
                    if (std::find(touched_.begin(), touched_.end(), t) != touched_.end()) return;
                    touched_.push_back(t);
                    bool inside = false;
                    // Already inside means the same collider in the same generation; a rebuilt one
                    // is entered anew, and its old touch gets an exit below.
                    for (auto& k : rb->solverTouching_) inside |= k.other.get() == t && k.gen == t->gen_;
                    if (inside) return;
                    queue_.push_back(Event::Between(Event::Kind::TriggerEnter, c, ownGen, t, t->gen_));
                });
            if (pushed + leg < contacts_.size()) collide(contacts_[pushed + leg]);
        }
        // Triggers still holding the ball at the end of the step stay entered; the others are left.
        auto holds = [&](Collider2D* t) {
            bool held = false;
            geom_.ForTriggersHolding(
                p, r, [&](int si) { held |= shapeOwners_[size_t(geom_.ShapeAt(si).owner)] == t; });
            return held;
        };
        std::vector<Rigidbody2D::Touch>& now = rb->solverTouching_;
        for (size_t i = 0; (triggers || !now.empty()) && i < now.size();) {
            Collider2D* t = now[i].other.get();
            // A touch lasts while the trigger still exists, neither collider was rebuilt, and the
            // ball met the trigger in this step and ends in it.
            bool stays = t && now[i].gen == t->gen_ && now[i].ownGen == ownGen &&
                         std::find(touched_.begin(), touched_.end(), t) != touched_.end() && holds(t);
            if (stays) {
                ++i;
                continue;
            }
            QueueTouchExit(c, now[i].ownGen, t, now[i].gen, true);
            now.erase(now.begin() + long(i));
        }
        for (Collider2D* t : touched_) {
            bool known = false;
            // A trigger left in this step was removed from now above and comes by here again,
            // which queues a second exit. Deliver passes on just one, since the first takes the
            // mark out of entered_.
            for (auto& k : now) known |= k.other.get() == t;
            if (known) continue;
            if (holds(t)) now.push_back({Ref<Collider2D>(t), t->gen_, ownGen});
            else QueueTouchExit(c, ownGen, t, t->gen_, true);  // crossed within the step
        }

        // Spin as Box2D integrates it; the new pose and velocity stay with the body's component.
        float w = rb->solverW_;
        if (rb->angularDamping_ > 0) w *= spinKeep(rb->angularDamping_);
        const float angle = rb->solverAngle_ + dt * w;
        // The turn at the end of the step applies here, because the offset has swung round with
        // the body.
        if (off.x != 0 || off.y != 0) ca = std::cos(double(angle)), sa = std::sin(double(angle));
        // From the circle's centre back to the body's origin. With the centre at (5, 5), offset
        // (1, 0) and a turn of 90 degrees, the origin is (5, 4).
        rb->solverX_ = float(p.x / scale - (ca * off.x - sa * off.y));
        rb->solverY_ = float(p.y / scale - (sa * off.x + ca * off.y));
        rb->solverAngle_ = angle;
        rb->solverVx_ = float(v.x / scale);
        rb->solverVy_ = float(v.y / scale);
        rb->solverW_ = w;
    }
}

float PhysicsWorld::SolverDepth(Vec2 center, float radius, uint32_t layerMask) {
    if (!WorldUsable("SolverDepth")) return 0;
    Sync();
    // Checked after Sync, which may have moved or rebuilt shapes; a query can come before the next
    // step has renewed the board.
    if (builtEpoch_ != geomEpoch_) RebuildShapes();
    double d = geom_.Depth(ToV2(center), radius, layerMask);
    return std::isfinite(d) ? float(d) : -radius;
}

// Asks the ball solver's board and not Box2D, so solid shapes on dynamic bodies are not hit, other
// balls included.
std::optional<RaycastHit> PhysicsWorld::CastBall(Vec2 origin, Vec2 direction, float distance, float radius,
                                                 uint32_t layerMask) {
    Vec2 d = direction.Normalized();
    if (!(distance > 0) || d.SqrLength() == 0 || !(radius >= 0) || !WorldUsable("CastBall")) return std::nullopt;
    Sync();
    if (builtEpoch_ != geomEpoch_) RebuildShapes();
    balls::Hit hit;
    balls::V2 o = ToV2(origin), move = ToV2(d * distance);
    if (!geom_.Sweep(o, move, radius, layerMask, hit)) return std::nullopt;
    RaycastHit h;
    Collider2D* c = shapeOwners_[size_t(geom_.ShapeAt(hit.shape).owner)];
    // The centre of the ball at the moment of the hit, not the point where the surfaces meet: the
    // start plus the covered part of the move. With a distance of 400 and s 0.25 the ball has gone
    // 100 canvas units.
    h.point = ToVec2(o + move * hit.s);
    h.normal = ToVec2(hit.normal);
    h.fraction = float(hit.s);
    h.distance = float(hit.s * distance);
    h.collider = c;
    h.node = c->node();
    h.rigidbody = c->AttachedRigidbody();
    return h;
}

}  // namespace engine
