#pragma once
// Collider components. Shapes are given in the node's own canvas units (pivot at the origin) and
// follow the node's scale. A collider belongs to the nearest Rigidbody2D on its node or an ancestor;
// without one it gets a static body of its own.
#include <string>
#include <vector>

#include "engine/Physics.h"

struct b2Filter;
struct b2Transform;

namespace engine {

class Collider2D : public Component {
public:
    ~Collider2D() override;

    bool IsTrigger() const { return trigger_; }
    void SetTrigger(bool on);
    // Shift of the shape in the node's space, canvas units.
    Vec2 Offset() const { return offset_; }
    void SetOffset(Vec2 o);
    float Density() const { return density_; }
    void SetDensity(float d);
    float Friction() const { return friction_; }
    void SetFriction(float f);
    float Restitution() const { return restitution_; }
    void SetRestitution(float r);
    // Approach speed (world units/s) below which a contact does not bounce.
    float RestitutionThreshold() const { return restitutionThreshold_; }
    void SetRestitutionThreshold(float t);

    Rigidbody2D* AttachedRigidbody() const { return attached_; }
    // True while the collider takes part in the simulation with at least one shape.
    bool InSimulation() const { return !fixtures_.empty(); }
    bool OverlapPoint(Vec2 canvasPoint) const;
    // Axis-aligned bounds in canvas space (empty rect while not in the simulation).
    engine::Rect Bounds() const;

    void OnEnable() override;
    void OnDisable() override;
    // The node or an ancestor was moved under another parent: the collider finds its body again.
    void ParentChainChanged() { chainDirty_ = true; }

    // Template keys of every collider: isTrigger, offset, density, friction, restitution,
    // restitutionThreshold.
    template <class C>
    static void DescribeCommon(ComponentType<C>& t);

protected:
    // One convex piece in the body's frame, world units.
    struct Piece {
        enum class Kind : uint8_t { Circle, Polygon, Edge };
        Kind kind = Kind::Polygon;
        int count = 0;
        std::array<Vec2, 8> v{};  // circle: v[0] is the centre
        float radius = 0;
    };
    // Appends the pieces of the shape; `toBody` maps the node's space (canvas units) into the
    // body's frame (canvas units). Unusable (degenerate) pieces are left out.
    virtual void BuildPieces(const Affine& toBody, std::vector<Piece>& out) const = 0;
    // The shape changed: rebuilt before the next step or query.
    void MarkShapeDirty() { reshape_ = true; }
    std::string Label() const;  // for log lines
    // Helpers for BuildPieces: points in the body's frame, canvas units. False when degenerate.
    static bool AddPolygon(const Vec2* pts, int n, std::vector<Piece>& out);
    static bool AddCircle(Vec2 center, float radius, std::vector<Piece>& out);
    static bool AddEdge(Vec2 p0, Vec2 p1, std::vector<Piece>& out);

private:
    friend class PhysicsWorld;
    friend class Rigidbody2D;
    enum class Mode : uint8_t { None, OnBody, OwnStatic, Proxy };

    void Resolve();
    Rigidbody2D* ChainBody();
    void Build(Mode mode, Rigidbody2D* rb);
    void Teardown();
    void CreateFixtures(const std::vector<Piece>& pieces);
    void ApplyPieces(const std::vector<Piece>& pieces);
    b2Body* Host() const;
    // Where the host's shapes are: a ball the solver moves keeps its switched-off body where the
    // solver took it, so its pose comes from the solver.
    b2Transform HostTransform() const;
    b2Filter FilterData() const;
    void SyncStep(const Affine& frameInverse, const Affine& nodeWorld);
    void SyncOwnBody(Vec2 pos, float rot);
    void RefreshMaterial();
    bool IsCurrent(uint32_t gen) const { return gen == gen_ && mode_ != Mode::None; }

    PhysicsWorld* world_ = nullptr;
    int slot_ = -1;
    Mode mode_ = Mode::None;
    Rigidbody2D* attached_ = nullptr;
    // The nearest Rigidbody2D on the node or an ancestor, as last looked up; looked up again when
    // the parent chain changes, a body joins the chain or the one found goes away.
    Ref<Rigidbody2D> chainBody_;
    bool chainHasBody_ = false;
    bool chainDirty_ = true;
    // Node transform last brought into Box2D (0: not yet).
    uint64_t syncedVersion_ = 0;
    b2Body* ownBody_ = nullptr;  // own static body or trigger proxy
    std::vector<b2Fixture*> fixtures_;
    std::vector<Piece> pieces_;  // as last given to Box2D
    Affine toBody_;
    int layer_ = 0;
    uint32_t gen_ = 1;  // bumped whenever the shapes are torn down or rebuilt
    bool rebuild_ = true;
    bool reshape_ = false;
    bool trigger_ = false;
    Vec2 offset_;
    float density_ = 1, friction_ = 0.4f, restitution_ = 0, restitutionThreshold_ = 1;
    Vec2 ownPos_;
    float ownRot_ = 0;
};

// Circle of `radius` canvas units around the offset; radius 0 fits the node's rect.
class CircleCollider2D : public Collider2D {
public:
    static void Describe(ComponentType<CircleCollider2D>& t);  // + "radius"
    CircleCollider2D() = default;
    explicit CircleCollider2D(float radius) : radius_(radius) {}
    float Radius() const { return radius_; }
    void SetRadius(float r);

protected:
    void BuildPieces(const Affine& toBody, std::vector<Piece>& out) const override;

private:
    float radius_ = 0;
};

// Rectangle of `size` canvas units centred on the offset; size (0, 0) is the node's rect.
class BoxCollider2D : public Collider2D {
public:
    static void Describe(ComponentType<BoxCollider2D>& t);  // + "size"
    BoxCollider2D() = default;
    explicit BoxCollider2D(Vec2 size) : size_(size) {}
    Vec2 Size() const { return size_; }
    void SetSize(Vec2 s);

protected:
    void BuildPieces(const Affine& toBody, std::vector<Piece>& out) const override;

private:
    Vec2 size_;
};

// Closed outline in the node's space. Convex outlines of up to 8 points are one shape; longer or
// concave simple outlines are split into convex parts; self-crossing ones are refused with a log line.
class PolygonCollider2D : public Collider2D {
public:
    static void Describe(ComponentType<PolygonCollider2D>& t);  // + "points"
    PolygonCollider2D() = default;
    explicit PolygonCollider2D(std::vector<Vec2> points) { SetPoints(std::move(points)); }
    const std::vector<Vec2>& Points() const { return points_; }
    void SetPoints(std::vector<Vec2> points);
    // Number of convex parts the outline was split into (0 when refused).
    size_t PartCount() const { return parts_.size(); }

protected:
    void BuildPieces(const Affine& toBody, std::vector<Piece>& out) const override;

private:
    std::vector<Vec2> points_;
    std::vector<std::vector<int>> parts_;  // indices into points_, each part convex, <= 8 points
    mutable bool refusalLogged_ = false;
};

// Open polyline of two-sided segments.
class EdgeCollider2D : public Collider2D {
public:
    static void Describe(ComponentType<EdgeCollider2D>& t);  // + "points"
    EdgeCollider2D() = default;
    explicit EdgeCollider2D(std::vector<Vec2> points) : points_(std::move(points)) {}
    const std::vector<Vec2>& Points() const { return points_; }
    void SetPoints(std::vector<Vec2> points);

protected:
    void BuildPieces(const Affine& toBody, std::vector<Piece>& out) const override;

private:
    std::vector<Vec2> points_;
};

// Splits a simple outline into convex parts of at most `maxPoints` points (indices into `pts`);
// empty when the outline is degenerate or crosses itself.
std::vector<std::vector<int>> DecomposePolygon(const std::vector<Vec2>& pts, int maxPoints = 8);

}  // namespace engine
