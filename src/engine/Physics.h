#pragma once
// 2D physics over Box2D: rigid bodies, colliders, layers and their collision matrix, contact and
// trigger messages, ray casts.
//
// Positions, sizes, points and distances are in canvas units (kPixelsPerUnit canvas units make one
// Box2D world unit). Velocities, forces and gravity are in world units per second, the way game
// code talks about ball speed (12 units per second). Angles are degrees, counter-clockwise.
//
// Bodies follow their nodes: before every step a body takes the transform of its node when the node
// was moved by code; after the step a body that moved writes its position and rotation back. Contact
// and trigger messages are queued during the step and delivered after it, so game code never runs
// while Box2D is stepping and may create, destroy, move or switch off anything in its handlers.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/BallSolver.h"
#include "engine/Math.h"
#include "engine/Node.h"

// Benchmarks test for this to use PhysicsWorld::Timing().
#define PELLORIA_PHYSICS_STEP_TIMING 1
// Benchmarks and tools test for this to choose between Box2D and the ball solver.
#define PELLORIA_PHYSICS_ENGINES 1

class b2World;
class b2Body;
class b2Fixture;

namespace engine {

class Rigidbody2D;
class Collider2D;
template <class C>
class ComponentType;

// What a contact message tells the receiving side. `collider`, `node` and `rigidbody` are the other
// side's; `ownCollider` is the receiver's own collider.
struct Collision2D {
    Collider2D* collider = nullptr;
    Node* node = nullptr;
    Rigidbody2D* rigidbody = nullptr;  // null when the other collider has no Rigidbody2D
    Collider2D* ownCollider = nullptr;
    Vec2 normal;                       // unit, pointing from the other collider towards this one
    std::array<Vec2, 2> points{};      // canvas space
    int pointCount = 0;                // 0 on exit messages
    Vec2 relativeVelocity;             // own minus other at the first point, world units/s, before the bounce
};

// Which engine moves the balls. Box2D steps every body; Balls hands bodies that look like balls
// (dynamic, one solid circle, full bounce, no friction, no damping or gravity, not colliding with
// their own layer) to the ball solver and leaves the rest to Box2D.
enum class PhysicsEngine : uint8_t { Box2D, Balls };
const char* PhysicsEngineName(PhysicsEngine e);  // "box2d", "balls"
bool ParsePhysicsEngine(const std::string& name, PhysicsEngine& out);

struct RaycastHit {
    Vec2 point;           // canvas space
    Vec2 normal;          // unit surface normal at the point
    float distance = 0;   // canvas units from the origin
    float fraction = 0;   // of the cast length
    Collider2D* collider = nullptr;
    Node* node = nullptr;
    Rigidbody2D* rigidbody = nullptr;
};

class PhysicsWorld {
public:
    static constexpr int kLayerCount = 32;
    // The aim-ray layer: collides with nothing by default, only ray casts see it.
    static constexpr int kRaycastOnlyLayer = 13;

    PhysicsWorld();
    ~PhysicsWorld();
    // The engine of worlds made from now on (Balls unless set), and of this world.
    static void SetDefaultEngine(PhysicsEngine e);
    static PhysicsEngine DefaultEngine();
    void SetEngine(PhysicsEngine e);
    PhysicsEngine GetEngine() const { return engine_; }
    // Bodies the ball solver moved in the last step (0 with Box2D).
    int SolverBallCount() const { return solverBalls_; }
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One fixed step: node transforms in, Box2D step, moved bodies out to their nodes.
    void Step(float dt);
    // Delivers the messages queued by the step (and by colliders switched off since).
    void DeliverCallbacks();

    void SetGravity(Vec2 g);  // world units/s^2; zero by default
    Vec2 Gravity() const;
    void SetIterations(int velocityIterations, int positionIterations);

    // Collision matrix, symmetric. Default: every pair collides except with layer 13.
    void SetLayerCollision(int a, int b, bool collide);
    bool GetLayerCollision(int a, int b) const;
    uint32_t LayerCollisionMask(int layer) const;

    // Closest hit along the segment, among colliders whose node layer is in `layerMask`.
    std::optional<RaycastHit> Raycast(Vec2 origin, Vec2 direction, float distance,
                                      uint32_t layerMask = 0xFFFFFFFFu, bool hitTriggers = true);
    // A collider containing the point, or null.
    Collider2D* OverlapPoint(Vec2 point, uint32_t layerMask = 0xFFFFFFFFu, bool hitTriggers = true);
    // Colliders overlapping the circle.
    std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius, uint32_t layerMask = 0xFFFFFFFFu,
                                              bool hitTriggers = true);
    Collider2D* OverlapCircle(Vec2 center, float radius, uint32_t layerMask = 0xFFFFFFFFu,
                              bool hitTriggers = true);
    // The ball solver's view of the first solid, non-dynamic shape that a ball of `radius` (0: a
    // ray) moving from `origin` along `direction` for `distance` meets, among colliders whose node
    // layer is in `layerMask`: `point` is where the ball's centre is at the contact, `normal` the
    // surface normal there. Works with either engine.
    std::optional<RaycastHit> CastBall(Vec2 origin, Vec2 direction, float distance, float radius,
                                       uint32_t layerMask = 0xFFFFFFFFu);
    // How deep a ball of `radius` at `center` is inside the solid non-dynamic shapes of those
    // layers, canvas units (0 or less: clear of them).
    float SolverDepth(Vec2 center, float radius, uint32_t layerMask = 0xFFFFFFFFu);

    // Brings pending changes and moved nodes into Box2D now. Step and the queries do it themselves.
    void SyncTransforms();
    // Makes every collider check its Rigidbody2D again. Moving a node under another parent, adding
    // or removing a body, enabling and disabling do this by themselves.
    void MarkStructureDirty() { structureDirty_ = true; }

    // With timing on, every Step adds its whole cost (transforms in, Box2D, poses out) and the
    // cost of Box2D's own b2World::Step to these sums: benchmarks set the two side by side.
    struct StepTiming {
        double stepSeconds = 0;
        double box2dSeconds = 0;
        double solverSeconds = 0;  // the ball solver's own part (shapes rebuilt, balls moved)
        int64_t steps = 0;
        // Box2D steps and solver steps timed: each of their times holds one reading of the clock
        // (steady_clock), which benchmarks can take away.
        int64_t timedParts = 0;
    };
    void SetStepTiming(bool on) { timing_ = on; }
    const StepTiming& Timing() const { return stepTiming_; }
    void ResetTiming() { stepTiming_ = {}; }

    // True while a simulated body is awake and moving (the window must keep drawing frames).
    bool AnyBodyMoving() const;

    bool Stepping() const { return stepping_; }
    int64_t StepCount() const { return stepCount_; }
    int BodyCount() const;
    // For benchmarks and debugging; game code stays on the components.
    b2World* NativeWorld() { return world_.get(); }

private:
    friend class Rigidbody2D;
    friend class Collider2D;
    static constexpr uint16_t kOwnBodyBit = 1;  // fixture filter: the shape is on a body of its own
    class Listener;
    class Filter;

    struct Event {
        // A bounce is a collision's enter and, right after it, its exit (with no contact data), as
        // the ball solver's contacts last no longer than the step: one event instead of two.
        enum class Kind : uint8_t { CollisionEnter, CollisionExit, TriggerEnter, TriggerExit, Bounce };
        Kind kind;
        Ref<Collider2D> a, b;
        uint32_t genA = 0, genB = 0;
        Vec2 normal;  // from a to b
        std::array<Vec2, 2> points{};
        int pointCount = 0;
        Vec2 velA, velB;
        // An event of `kind` between a and b, as they are now (their generations), without contact data.
        static Event Between(Kind kind, Collider2D* a, uint32_t genA, Collider2D* b, uint32_t genB) {
            Event e;
            e.Set(kind, a, genA, b, genB);
            return e;
        }
        // The same on an event already in place (an event is a hundred bytes and two handles).
        void Set(Kind k, Collider2D* ca, uint32_t ga, Collider2D* cb, uint32_t gb) {
            kind = k;
            a = ca;
            b = cb;
            genA = ga;
            genB = gb;
        }
    };
    struct PairKey {
        const Collider2D* a;
        const Collider2D* b;
        bool operator==(const PairKey&) const = default;
    };
    struct PairHash {
        size_t operator()(const PairKey& k) const {
            return std::hash<const void*>()(k.a) * 31u ^ std::hash<const void*>()(k.b);
        }
    };

    bool IsSolverBall(const Rigidbody2D* rb) const;
    template <class F>
    void ForSolverBalls(uint32_t layerMask, F&& f);
    void PrepareBalls();
    void RebuildShapes();
    void StepBalls(float dt);
    // Hands a ball back to Box2D (`keep`), or only forgets it (its body is being destroyed).
    void ReleaseBall(Rigidbody2D* rb, bool keep = true);
    void QueueTouchExit(Collider2D* ball, uint32_t ballGen, Collider2D* other, uint32_t otherGen, bool trigger);
    // Shapes of non-dynamic colliders changed (moved, rebuilt, removed).
    void TouchShapes() {
        ++geomEpoch_;
        ++nativeEpoch_;
        ++ballsEpoch_;
    }
    // Something Box2D must see in its next step changed.
    void TouchNative() {
        ++nativeEpoch_;
        ++ballsEpoch_;
    }
    // Something that may decide whether a body is a ball changed.
    void TouchBalls() { ++ballsEpoch_; }
    // A collider was built, reshaped, moved or removed.
    void ShapeChanged(const Collider2D* c);

    void Register(Rigidbody2D* rb);
    void Unregister(Rigidbody2D* rb);
    void Register(Collider2D* c);
    void Unregister(Collider2D* c);
    void Sync();
    void Deliver(const Event& e);
    void Deliver(const Event& e, Event::Kind kind, bool bare);
    void DeliverSide(const Event& e, Event::Kind kind, bool bare, bool sideA);
    bool WorldUsable(const char* what) const;

    std::unique_ptr<b2World> world_;
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<Filter> filter_;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    std::unordered_map<PairKey, int, PairHash> touching_;  // fixtures touching per collider pair
    std::unordered_set<uint64_t> entered_;  // (receiver, other) shape generations told of an enter
    std::vector<Event> queue_, delivering_;
    std::array<uint32_t, kLayerCount> masks_{};
    int velocityIterations_ = 8, positionIterations_ = 3;
    bool structureDirty_ = false;
    bool filtersDirty_ = false;
    bool stepping_ = false;
    bool timing_ = false;
    StepTiming stepTiming_;
    float lastDt_ = 0.02f;
    int64_t stepCount_ = 0;

    PhysicsEngine engine_;
    balls::Geometry geom_;
    std::vector<Collider2D*> shapeOwners_;  // collider of each solver shape owner index
    uint64_t geomEpoch_ = 1, builtEpoch_ = 0;
    uint64_t nativeEpoch_ = 1, nativeSteppedEpoch_ = 0;
    bool nativeNeeded_ = true;
    int solverBalls_ = 0;
    std::vector<balls::Contact> contacts_;
    std::vector<balls::V2> path_;
    std::vector<Collider2D*> touched_;
    std::vector<Rigidbody2D*> ballList_;     // the solver's balls, in body order
    std::vector<Rigidbody2D*> otherBodies_;  // bodies left with Box2D
    std::vector<Collider2D*> proxies_;       // trigger proxies (dynamic bodies of their own)
    uint64_t ballsEpoch_ = 1, classifiedEpoch_ = 0;
};

enum class BodyType { Dynamic, Kinematic, Static };

class Rigidbody2D : public Component {
public:
    ~Rigidbody2D() override;
    // Template keys: bodyType ("Dynamic", "Kinematic", "Static"), gravityScale, bullet, fixedRotation,
    // simulated, linearDamping, angularDamping, sleepingAllowed, velocity, angularVelocity.
    static void Describe(ComponentType<Rigidbody2D>& t);

    BodyType GetBodyType() const { return type_; }
    void SetBodyType(BodyType t);
    float GravityScale() const { return gravityScale_; }
    void SetGravityScale(float s);
    // Continuous collision against other dynamic bodies too (static and kinematic ones always).
    bool IsBullet() const { return bullet_; }
    void SetBullet(bool on);
    bool FixedRotation() const { return fixedRotation_; }
    void SetFixedRotation(bool on);
    // Out of the simulation while false (its colliders too); velocity is kept.
    bool Simulated() const { return simulated_; }
    void SetSimulated(bool on);
    float LinearDamping() const { return linearDamping_; }
    void SetLinearDamping(float d);
    float AngularDamping() const { return angularDamping_; }
    void SetAngularDamping(float d);
    bool SleepingAllowed() const { return sleepingAllowed_; }
    void SetSleepingAllowed(bool on);

    // World units per second.
    Vec2 Velocity() const;
    void SetVelocity(Vec2 v);
    // Degrees per second, counter-clockwise.
    float AngularVelocity() const;
    void SetAngularVelocity(float degPerSec);
    void AddForce(Vec2 force);
    void AddImpulse(Vec2 impulse);
    void AddTorque(float torque);
    // Moves to the canvas position (rotation in degrees) during the next step, pushing what is in the way.
    void MovePosition(Vec2 position);
    void MoveRotation(float degrees);

    // Canvas position and rotation of the body (of the node while the body is not simulated).
    Vec2 Position() const;
    float Rotation() const;
    float Mass() const;
    bool IsAwake() const;
    void WakeUp();
    b2Body* NativeBody() const { return body_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend class Collider2D;
    void CreateBody();
    void DestroyBody();
    void CaptureState();

    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    std::vector<Collider2D*> colliders_;  // colliders whose shapes this body carries or whose proxies follow it
    int slot_ = -1;
    BodyType type_ = BodyType::Dynamic;
    float gravityScale_ = 1, linearDamping_ = 0, angularDamping_ = 0.05f;
    bool bullet_ = false, fixedRotation_ = false, simulated_ = true, sleepingAllowed_ = true;
    Vec2 velocity_;               // kept while there is no body
    float angularVelocity_ = 0;   // degrees/s, kept while there is no body
    Vec2 pendingForce_, pendingImpulse_;
    float pendingTorque_ = 0;
    std::optional<Vec2> movePosition_;
    std::optional<float> moveRotation_;
    // Node pose last given to or taken from the body; a node found elsewhere was moved by code.
    Vec2 syncedPos_;
    float syncedRot_ = 0;
    uint64_t syncedVersion_ = 0;  // node transform last compared with the body (0: not yet)
    bool leaving_ = false;        // destroyed at the end of this frame
    // Frame of the node this step, shared with the colliders on the same node.
    Affine nodeWorld_;
    Affine frameInverse_;
    // Body pose and velocity before the step, to see what moved.
    float preX_ = 0, preY_ = 0, preAngle_ = 0;
    Vec2 savedVelocity_;
    float savedAngular_ = 0;
    bool moving_ = false;
    // Moved by the ball solver: the Box2D body is switched off.
    bool solverBall_ = false;
    uint64_t solverEpoch_ = 0;  // shapes the ball was last checked against
    // While solverBall_, the pose and velocity live here (world units, radians) and the body gets
    // them back when the ball leaves the solver.
    float solverX_ = 0, solverY_ = 0, solverAngle_ = 0;
    float solverVx_ = 0, solverVy_ = 0, solverW_ = 0;
    bool solverMoved_ = false;  // put somewhere by code (or just handed over) since the last step
    double solverR_ = 0;                     // circle radius, canvas units
    float solverOffX_ = 0, solverOffY_ = 0;  // circle centre in the body, world units
    uint32_t solverMask_ = 0;                // layers it collides with
    bool nativeFresh_ = false;               // created or given shapes: Box2D has not stepped it yet
    struct Touch {
        Ref<Collider2D> other;
        uint32_t gen = 0, ownGen = 0;
    };
    std::vector<Touch> solverTouching_;  // triggers the ball is inside
};

}  // namespace engine

#include "engine/Colliders.h"
