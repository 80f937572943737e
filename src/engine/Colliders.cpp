/*
 * Turns collider settings and node transforms into Box2D fixtures and keeps the two in step as
 * nodes move, scale or change layer. Resolve picks where the shape lives: on a rigidbody's body,
 * on a static body of its own, on a sensor body that follows, or nowhere. Build then has
 * BuildPieces cut the outline into circles, convex polygons and edges, in world units and in the
 * body's frame, and CreateFixtures makes one fixture from each piece. SyncStep and SyncOwnBody
 * carry later changes over once they exceed a small tolerance. Fixtures and pieces keep the same
 * order, which lets ApplyPieces alter shapes in place.
 */
#include "engine/Colliders.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registry.h"

namespace engine {

namespace {

inline b2Vec2 ToWorld(Vec2 canvas) { return {canvas.x / kPixelsPerUnit, canvas.y / kPixelsPerUnit}; }
inline Vec2 ToCanvas(const b2Vec2& w) { return {w.x * kPixelsPerUnit, w.y * kPixelsPerUnit}; }
// Changes the type only: pieces are already in world units, so scaling here as ToWorld does would
// divide by kPixelsPerUnit twice.
inline b2Vec2 B2(Vec2 v) { return {v.x, v.y}; }

// Generations are unique across colliders so that a message about an old shape never matches a new one.
uint32_t gGeneration = 1;
uint32_t NextGeneration() {
    // When the counter wraps round to 0 it goes on from 1, so 0 is never handed out.
    if (++gGeneration == 0) gGeneration = 1;
    return gGeneration;
}

// Box2D welds polygon points closer than this (world units); we refuse such shapes before it does.
constexpr float kWeld = 0.5f * b2_linearSlop;
constexpr float kMinArea = 1e-6f;        // world units^2
constexpr float kMinRadius = 1e-4f;      // world units
constexpr float kMovedTolerance = 0.01f;  // canvas units
// In degrees, as SyncOwnBody compares node rotations before turning them into radians.
constexpr float kTurnedTolerance = 0.001f;

// The tolerance is absolute up to 1 and relative above it: with tol 1e-4, a value of 0.5 may
// differ by 0.0001 and a value of 200 by 0.02.
bool Near(float a, float b, float tol) { return std::fabs(a - b) <= tol * std::max(1.0f, std::fabs(a)); }
bool NearAffine(const Affine& p, const Affine& q) {
    constexpr float k = 1e-4f;
    return Near(p.a, q.a, k) && Near(p.b, q.b, k) && Near(p.c, q.c, k) && Near(p.d, q.d, k) &&
           std::fabs(p.tx - q.tx) <= kMovedTolerance && std::fabs(p.ty - q.ty) <= kMovedTolerance;
}

// Twice the signed area of the triangle o, a, b: positive when b lies to the left of the line from
// o to a, near zero when the three are in line.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return Vec2::Cross(a - o, b - o); }

bool SegmentsTouch(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2, float eps) {
    // Each value tells on which side of one segment an end of the other lies. A true crossing has
    // both pairs of ends on opposite sides by more than eps; the rest, such as an end resting on
    // the other segment, is left to onSegment.
    float d1 = Cross(q1, q2, p1), d2 = Cross(q1, q2, p2), d3 = Cross(p1, p2, q1), d4 = Cross(p1, p2, q2);
    if (((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) && ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps)))
        return true;
    auto onSegment = [eps](Vec2 a, Vec2 b, Vec2 p, float d) {
        // Being near the infinite line is not enough, so the point must also fall in the segment's
        // bounding box. Here eps bounds a doubled area, while 1e-4 is a length.
        return std::fabs(d) <= eps && p.x >= std::min(a.x, b.x) - 1e-4f && p.x <= std::max(a.x, b.x) + 1e-4f &&
               p.y >= std::min(a.y, b.y) - 1e-4f && p.y <= std::max(a.y, b.y) + 1e-4f;
    };
    return onSegment(q1, q2, p1, d1) || onSegment(q1, q2, p2, d2) || onSegment(p1, p2, q1, d3) ||
           onSegment(p1, p2, q2, d4);
}

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    // Counter-clockwise triangle; points on the border count as inside.
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

}  // namespace

// ---------------------------------------------------------------- decomposition

std::vector<std::vector<int>> DecomposePolygon(const std::vector<Vec2>& pts, int maxPoints) {
    // The parts returned are lists of indices into pts, counter-clockwise, and an empty result
    // means the outline is refused. The lower clamp of 3 also keeps the fan below moving: with 2,
    // its end would equal its start and the loop would not finish.
    maxPoints = std::clamp(maxPoints, 3, b2_maxPolygonVertices);
    std::vector<int> idx;
    // Compares with the last point kept, not the last one seen, so a run of tiny steps still
    // yields a point once it has gone far enough. The loop after it does the same across the
    // closing edge.
    for (int i = 0; i < int(pts.size()); ++i)
        if (idx.empty() || Vec2::Distance(pts[i], pts[idx.back()]) > 1e-4f) idx.push_back(i);
    while (idx.size() > 1 && Vec2::Distance(pts[idx.front()], pts[idx.back()]) <= 1e-4f) idx.pop_back();
    if (idx.size() < 3) return {};

    float extent = 0;
    for (int i : idx) extent = std::max({extent, std::fabs(pts[i].x), std::fabs(pts[i].y)});
    // Bounds doubled areas, whose rounding error grows with the square of the coordinates: points
    // reaching out to 100 give 1e-6 * 10000 = 0.01.
    const float eps = 1e-6f * std::max(1.0f, extent * extent);

    auto area2 = [&](const std::vector<int>& v) {
        float a = 0;
        for (size_t i = 0; i < v.size(); ++i) a += Vec2::Cross(pts[v[i]], pts[v[(i + 1) % v.size()]]);
        return a;
    };
    float a2 = area2(idx);
    // Refuses flat outlines, and also a figure of eight whose two lobes cancel out in the signed
    // sum.
    if (std::fabs(a2) <= eps) return {};
    // The convexity test and the ear clipping both take a left turn as a convex corner, so the
    // order must be counter-clockwise from here on.
    if (a2 < 0) std::reverse(idx.begin(), idx.end());

    // Drop points in the middle of a straight run: they make zero-area ears.
    for (bool changed = true; changed && idx.size() >= 3;) {
        changed = false;
        for (size_t i = 0; i < idx.size() && idx.size() >= 3; ++i) {
            size_t n = idx.size();
            Vec2 p = pts[idx[(i + n - 1) % n]], c = pts[idx[i]], q = pts[idx[(i + 1) % n]];
            // The dot product tells a straight run from a fold. From (0,0) over (5,0) to (10,0) it
            // is 25 and the middle point goes; from (0,0) over (10,0) back to (5,0) it is -50 and
            // the tip stays.
            if (std::fabs(Cross(p, c, q)) <= eps && Vec2::Dot(c - p, q - c) >= 0) {
                idx.erase(idx.begin() + i);
                changed = true;
                // Erasing gives the points on both sides new neighbours, so the scan starts over
                // from the first point.
                break;
            }
        }
    }
    size_t n = idx.size();
    if (n < 3) return {};

    // A crossing outline has no sensible inside.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
            // Edges that share a corner would always count as touching, so only pairs further
            // apart get here. An outline that merely touches itself at one point is refused too.
            if (SegmentsTouch(pts[idx[i]], pts[idx[(i + 1) % n]], pts[idx[j]], pts[idx[(j + 1) % n]], eps))
                return {};
        }

    // Looking for right turns is enough only because crossings are already ruled out: a
    // five-pointed star drawn in one stroke turns left at each corner without being convex.
    bool convex = true;
    for (size_t i = 0; i < n && convex; ++i)
        if (Cross(pts[idx[i]], pts[idx[(i + 1) % n]], pts[idx[(i + 2) % n]]) < -eps) convex = false;

    std::vector<std::vector<int>> parts;
    if (convex) {
        if (int(n) <= maxPoints) return {idx};
        // Fan of convex parts sharing the first point.
        for (size_t s = 1; s + 1 < n;) {
            // With 10 points and maxPoints 8, the first part is 0 and 1..7 and the second is 0 and
            // 7..9. Point e ends one part and starts the next, so the two share the edge from
            // point 0 to e and leave no gap.
            size_t e = std::min(s + size_t(maxPoints) - 2, n - 1);
            std::vector<int> part{idx[0]};
            for (size_t k = s; k <= e; ++k) part.push_back(idx[k]);
            parts.push_back(std::move(part));
            s = e;
        }
        return parts;
    }

    // Ear clipping into triangles.
    std::vector<int> rem = idx;
    // Each round cuts one triangle off and starts again on the smaller outline. An L of six
    // corners takes three rounds, and the three points left over make its fourth triangle.
    // maxPoints plays no part here.
    while (rem.size() > 3) {
        bool clipped = false;
        size_t m = rem.size();
        for (size_t k = 0; k < m; ++k) {
            int ia = rem[(k + m - 1) % m], ib = rem[k], ic = rem[(k + 1) % m];
            Vec2 a = pts[ia], b = pts[ib], c = pts[ic];
            // A flat or inward corner cannot be an ear.
            if (Cross(a, b, c) <= eps) continue;
            bool blocked = false;
            for (int o : rem) {
                if (o == ia || o == ib || o == ic) continue;
                // Another corner in the triangle, even on its border, means that cutting here
                // could cover ground outside the outline.
                if (InTriangle(pts[o], a, b, c)) {
                    blocked = true;
                    break;
                }
            }
            if (blocked) continue;
            parts.push_back({ia, ib, ic});
            rem.erase(rem.begin() + k);
            clipped = true;
            break;
        }
        // No ear was found, so the whole outline is refused rather than returning the triangles
        // cut so far as a partial shape.
        if (!clipped) return {};
    }
    if (Cross(pts[rem[0]], pts[rem[1]], pts[rem[2]]) > eps) parts.push_back(rem);
    return parts;
}

// ---------------------------------------------------------------- Collider2D

Collider2D::~Collider2D() {
    if (world_) {
        // Teardown reaches the Box2D world through world_, so it goes before Unregister.
        Teardown();
        world_->Unregister(this);
    }
}

void Collider2D::OnEnable() {
    if (auto* eng = Engine::Current()) eng->Physics().Register(this);
}

void Collider2D::OnDisable() {
    if (!world_) return;
    Teardown();
    world_->Unregister(this);
}

std::string Collider2D::Label() const {
    std::string s = TypeName();
    if (!node()) return s += " on no object";
    s += " on \"";
    s += node()->Path();
    s += '"';
    return s;
}

void Collider2D::SetTrigger(bool on) {
    if (on == trigger_) return;
    trigger_ = on;
    // A rebuild rather than a flip of the sensor flag, because a trigger may need another kind of
    // body: without a rigidbody, Resolve moves the shape from its own static body to a proxy.
    rebuild_ = true;
}

void Collider2D::SetOffset(Vec2 o) {
    offset_ = o;
    MarkShapeDirty();
}

void Collider2D::SetDensity(float d) {
    // Negative values become 0, and so does NaN, since std::max returns its first argument when
    // the comparison fails. The three setters below clamp the same way.
    density_ = std::max(0.0f, d);
    RefreshMaterial();
}

void Collider2D::SetFriction(float f) {
    friction_ = std::max(0.0f, f);
    RefreshMaterial();
}

void Collider2D::SetRestitution(float r) {
    restitution_ = std::max(0.0f, r);
    RefreshMaterial();
}

void Collider2D::SetRestitutionThreshold(float t) {
    restitutionThreshold_ = std::max(0.0f, t);
    RefreshMaterial();
}

b2Filter Collider2D::FilterData() const {
    // The contact filter reads the layer straight from the fixture (it runs for every new pair in
    // the broad phase) and looks at the collider itself only for shapes on bodies of their own.
    b2Filter f;
    // Box2D's default filter would read groupIndex as a collision group, so these values make
    // sense only to the contact filter that takes them as layers. The layer must fit in 16 bits.
    f.groupIndex = int16_t(layer_);
    // Depends on ownBody_, which Build therefore sets before it creates the fixtures.
    f.categoryBits = ownBody_ ? PhysicsWorld::kOwnBodyBit : 0;
    f.maskBits = 0xFFFF;
    return f;
}

b2Body* Collider2D::Host() const {
    // The own body comes first because a proxy under a rigidbody has both: its fixtures sit on the
    // proxy, while attached_ names the body it follows. Null while nothing is built.
    if (ownBody_) return ownBody_;
    return attached_ ? attached_->body_ : nullptr;
}

void Collider2D::RefreshMaterial() {
    if (world_) world_->TouchBalls();  // a ball's bounce material decides whether it is a ball
    b2Body* host = Host();
    // The new values are already stored in the collider, so returning early loses nothing for
    // fixtures made later.
    if (!host || fixtures_.empty() || !world_ || !world_->WorldUsable("Changing a collider")) return;
    for (b2Fixture* f : fixtures_) {
        f->SetDensity(density_);
        f->SetFriction(friction_);
        f->SetRestitution(restitution_);
        f->SetRestitutionThreshold(restitutionThreshold_);
    }
    // SetDensity leaves the body's mass as it was until this call.
    if (host->GetType() == b2_dynamicBody) host->ResetMassData();
    // Contacts mix their materials when they start; existing ones take the new values too.
    for (b2ContactEdge* ce = host->GetContactList(); ce; ce = ce->next) {
        b2Contact* k = ce->contact;
        // The list holds the contacts of the whole body, which may carry several colliders, so
        // those that don't involve this one are passed over.
        if (k->GetFixtureA()->GetUserData().pointer == reinterpret_cast<uintptr_t>(this) ||
            k->GetFixtureB()->GetUserData().pointer == reinterpret_cast<uintptr_t>(this)) {
            k->ResetFriction();
            k->ResetRestitution();
            k->ResetRestitutionThreshold();
        }
    }
}

Rigidbody2D* Collider2D::ChainBody() {
    Rigidbody2D* rb = chainBody_.get();
    // A cached "no body" can be trusted until the chain is marked dirty. A cached body is looked
    // up again when its reference has gone null or it is leaving, and chainHasBody_ is what tells
    // a lost body from none at all.
    if (!chainDirty_ && (!chainHasBody_ || (rb && !rb->leaving_))) return rb;
    rb = node()->GetComponentInParent<Rigidbody2D>();
    chainBody_ = rb;
    chainHasBody_ = rb != nullptr;
    chainDirty_ = false;
    return rb;
}

void Collider2D::Resolve() {
    Node* n = node();
    if (!n || !world_) return;
    Rigidbody2D* rb = ChainBody();
    Mode want;
    if (rb) {
        // A rigidbody without a Box2D body, or in another world, leaves the collider without a
        // shape; it does not fall back to a static body of its own. A later Resolve builds it once
        // the body is there.
        if (!rb->body_ || rb->world_ != world_) want = Mode::None;
        else if (trigger_ && rb->type_ != BodyType::Dynamic) want = Mode::Proxy;
        else want = Mode::OnBody;
    } else {
        want = trigger_ ? Mode::Proxy : Mode::OwnStatic;
    }
    Rigidbody2D* wantRb = want == Mode::None ? nullptr : rb;
    // attached_ is compared as well as the mode, so moving from one rigidbody to another rebuilds
    // even when both call for OnBody.
    if (!rebuild_ && want == mode_ && wantRb == attached_) return;
    Teardown();
    rebuild_ = false;
    if (want != Mode::None) Build(want, wantRb);
}

void Collider2D::Build(Mode mode, Rigidbody2D* rb) {
    Node* frameNode = rb ? rb->node() : node();
    Vec2 pos = frameNode->WorldPosition();
    float rot = frameNode->WorldRotation();
    mode_ = mode;
    attached_ = rb;
    // Teardown takes this entry out again, so the list holds a collider once however often it is
    // rebuilt.
    if (rb) rb->colliders_.push_back(this);
    layer_ = node()->Layer();
    gen_ = NextGeneration();
    if (mode == Mode::OwnStatic || mode == Mode::Proxy) {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = ToWorld(pos);
        def.angle = rot * kDeg2Rad;
        if (mode == Mode::Proxy) {
            // Box2D only reports overlaps where one body is dynamic and awake: a trigger on a static
            // or kinematic body lives on an always-awake dynamic sensor that follows it.
            def.type = b2_dynamicBody;
            def.gravityScale = 0;
            def.allowSleep = false;
            def.awake = true;
            // Starts the proxy with the body's pose and velocities, so it moves along with it from
            // the first step.
            if (rb) {
                def.position = rb->body_->GetPosition();
                def.angle = rb->body_->GetAngle();
                def.linearVelocity = rb->body_->GetLinearVelocity();
                def.angularVelocity = rb->body_->GetAngularVelocity();
            }
        }
        ownBody_ = world_->world_->CreateBody(&def);
        // The pose last given to the body, against which SyncOwnBody measures movement.
        ownPos_ = pos;
        ownRot_ = rot;
    }
    // Box2D bodies have no scale, so the frame is taken with scale 1 and the node's scale stays in
    // the matrix. For a node scaled by 2 with its own body, the local point (10, 0) becomes (20,
    // 0) in the body's frame.
    toBody_ = Affine::TRS(pos, rot, {1, 1}).Inverse() * node()->LocalToWorld();
    syncedVersion_ = 0;
    pieces_.clear();
    BuildPieces(toBody_, pieces_);
    CreateFixtures(pieces_);
    reshape_ = false;
    world_->ShapeChanged(this);
}

void Collider2D::CreateFixtures(const std::vector<Piece>& pieces) {
    b2Body* host = Host();
    if (!host) return;
    for (const Piece& p : pieces) {
        b2FixtureDef fd;
        fd.density = density_;
        fd.friction = friction_;
        fd.restitution = restitution_;
        fd.restitutionThreshold = restitutionThreshold_;
        fd.isSensor = trigger_;
        // Leads from a fixture back to its collider; RefreshMaterial finds its contacts by it.
        fd.userData.pointer = reinterpret_cast<uintptr_t>(this);
        fd.filter = FilterData();
        b2CircleShape circle;
        b2PolygonShape poly;
        b2EdgeShape edge;
        switch (p.kind) {
            case Piece::Kind::Circle:
                circle.m_p = B2(p.v[0]);
                circle.m_radius = p.radius;
                fd.shape = &circle;
                break;
            case Piece::Kind::Polygon: {
                b2Vec2 v[b2_maxPolygonVertices];
                for (int i = 0; i < p.count; ++i) v[i] = B2(p.v[i]);
                poly.Set(v, p.count);
                fd.shape = &poly;
                break;
            }
            case Piece::Kind::Edge:
                edge.SetTwoSided(B2(p.v[0]), B2(p.v[1]));
                fd.shape = &edge;
                break;
        }
        // Box2D copies the shape, so the local shape objects may go out of scope. Appending in
        // piece order keeps fixtures_[i] matched to pieces_[i].
        fixtures_.push_back(host->CreateFixture(&fd));
    }
}

void Collider2D::ApplyPieces(const std::vector<Piece>& pieces) {
    b2Body* host = Host();
    if (!host) return;
    if (world_) world_->ShapeChanged(this);
    // Only the number and kinds of the pieces must match. A polygon that gains a corner is still
    // changed in place, while an outline that goes from two parts to three gets new fixtures.
    bool sameKinds = pieces.size() == fixtures_.size() && pieces.size() == pieces_.size();
    for (size_t i = 0; sameKinds && i < pieces.size(); ++i) sameKinds = pieces[i].kind == pieces_[i].kind;
    if (!sameKinds) {
        for (b2Fixture* f : fixtures_) host->DestroyFixture(f);
        fixtures_.clear();
        pieces_ = pieces;
        CreateFixtures(pieces_);
        return;
    }
    // Same parts, new geometry (a scale tween, a new radius): change the shapes in place so that
    // running contacts go on instead of ending and starting again.
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        b2Shape* s = fixtures_[i]->GetShape();
        switch (p.kind) {
            case Piece::Kind::Circle: {
                auto* c = static_cast<b2CircleShape*>(s);
                c->m_p = B2(p.v[0]);
                c->m_radius = p.radius;
                break;
            }
            case Piece::Kind::Polygon: {
                b2Vec2 v[b2_maxPolygonVertices];
                for (int k = 0; k < p.count; ++k) v[k] = B2(p.v[k]);
                static_cast<b2PolygonShape*>(s)->Set(v, p.count);
                break;
            }
            case Piece::Kind::Edge:
                static_cast<b2EdgeShape*>(s)->SetTwoSided(B2(p.v[0]), B2(p.v[1]));
                break;
        }
    }
    pieces_ = pieces;
    host->SetTransform(host->GetPosition(), host->GetAngle());  // refreshes the broad-phase boxes
    // Mass follows from area and density. Creating and destroying fixtures updates it within
    // Box2D, but changing a shape in place does not.
    if (host->GetType() == b2_dynamicBody) host->ResetMassData();
}

void Collider2D::Teardown() {
    // Returns before anything is cleared, so the collider's pointers still match what exists in
    // Box2D.
    if (world_ && !world_->WorldUsable("Removing a collider")) return;
    b2World* w = world_ ? world_->world_.get() : nullptr;
    // Whether the shape was part of the board (the ball solver's shapes) or rode a moving body.
    const bool moving = mode_ != Mode::Proxy && Host() && Host()->GetType() == b2_dynamicBody;
    // Destroying the own body takes its fixtures with it. An attached body belongs to the
    // Rigidbody2D and may carry other colliders, so only this one's fixtures are removed. Whether
    // the shape was moving is worked out above, while Host() still has an answer.
    if (w) {
        // Box2D ends the touching contacts here; their exits are queued like any other.
        if (ownBody_) w->DestroyBody(ownBody_);
        else if (attached_ && attached_->body_)
            for (b2Fixture* f : fixtures_) attached_->body_->DestroyFixture(f);
    }
    ownBody_ = nullptr;
    fixtures_.clear();
    pieces_.clear();
    if (attached_) {
        auto& v = attached_->colliders_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        attached_ = nullptr;
    }
    if (mode_ != Mode::None) {
        gen_ = NextGeneration();
        // A proxy counts as not moving here although its body is dynamic, so it takes the
        // TouchShapes branch.
        if (world_ && moving) world_->TouchBalls();  // Box2D has ended its contacts already
        else if (world_) world_->TouchShapes();
    }
    mode_ = Mode::None;
    syncedVersion_ = 0;
}

void Collider2D::SyncOwnBody(Vec2 pos, float rot) {
    if (!ownBody_) return;
    // Measured from the last pose applied, not from the last call, so slow drift is not lost: at
    // 0.004 units a step, the third step reaches 0.012 and moves the body.
    if ((pos - ownPos_).SqrLength() > kMovedTolerance * kMovedTolerance || std::fabs(rot - ownRot_) > kTurnedTolerance) {
        ownBody_->SetTransform(ToWorld(pos), rot * kDeg2Rad);
        if (world_) world_->ShapeChanged(this);
        ownPos_ = pos;
        ownRot_ = rot;
    }
}

void Collider2D::SyncStep(const Affine& frameInverse, const Affine& nodeWorld) {
    int layer = node()->Layer();
    if (layer != layer_) {
        layer_ = layer;
        b2Filter filter = FilterData();
        for (b2Fixture* f : fixtures_) f->SetFilterData(filter);  // refilters its contacts
        if (world_) world_->ShapeChanged(this);
    }
    Affine t = frameInverse * nodeWorld;
    // toBody_ changes only together with the shape, so small changes add up until they pass the
    // tolerance. Skipping the rest spares the rebuild of pieces and the mass update in steps where
    // nothing moved within the frame.
    if (reshape_ || !NearAffine(t, toBody_)) {
        toBody_ = t;
        reshape_ = false;
        std::vector<Piece> pieces;
        BuildPieces(t, pieces);
        ApplyPieces(pieces);
    }
}

b2Transform Collider2D::HostTransform() const {
    b2Body* host = Host();
    // For a ball run by the solver the pose is read from the solver's fields instead of the Box2D
    // body. A proxy following it has a host of its own and keeps that body's transform. Callers
    // must check Host() first, as it is dereferenced below.
    if (attached_ && attached_->solverBall_ && host == attached_->body_)
        return b2Transform({attached_->solverX_, attached_->solverY_}, b2Rot(attached_->solverAngle_));
    return host->GetTransform();
}

bool Collider2D::OverlapPoint(Vec2 canvasPoint) const {
    if (world_) world_->SyncTransforms();
    if (!Host()) return false;
    const b2Transform xf = HostTransform();
    b2Vec2 p = ToWorld(canvasPoint);
    // Box2D's edge shapes contain no point, so an edge collider gives false here even for a point
    // on its line.
    for (b2Fixture* f : fixtures_)
        if (f->GetShape()->TestPoint(xf, p)) return true;
    return false;
}

engine::Rect Collider2D::Bounds() const {
    b2Body* host = Host();
    if (!host || fixtures_.empty()) return {};
    const b2Transform xf = HostTransform();
    b2AABB box;
    // Starts inside out, so the first Combine takes over the first box whole.
    box.lowerBound.Set(FLT_MAX, FLT_MAX);
    box.upperBound.Set(-FLT_MAX, -FLT_MAX);
    for (b2Fixture* f : fixtures_) {
        const b2Shape* s = f->GetShape();
        for (int i = 0; i < s->GetChildCount(); ++i) {
            b2AABB b;
            // Box2D adds its small polygon radius to the boxes of polygons and edges, so the
            // result is slightly larger than the outline.
            s->ComputeAABB(&b, xf, i);
            box.Combine(b);
        }
    }
    Vec2 lo = ToCanvas(box.lowerBound), hi = ToCanvas(box.upperBound);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool Collider2D::AddPolygon(const Vec2* pts, int n, std::vector<Piece>& out) {
    // A refused outline leaves `out` untouched, here and at the later checks.
    if (n < 3 || n > b2_maxPolygonVertices) return false;
    Vec2 w[b2_maxPolygonVertices];
    int m = 0;
    for (int i = 0; i < n; ++i) {
        Vec2 p = pts[i] / kPixelsPerUnit;
        bool unique = true;
        // Checked against each point kept so far, not just the previous one, since Box2D would
        // merge any two that are this close.
        for (int j = 0; j < m && unique; ++j) unique = (p - w[j]).SqrLength() >= kWeld * kWeld;
        if (unique) w[m++] = p;
    }
    if (m < 3) return false;
    // Convex hull, counter-clockwise (monotone chain).
    for (int i = 1; i < m; ++i)  // at most 8 points
        for (int j = i; j > 0 && (w[j].x < w[j - 1].x || (w[j].x == w[j - 1].x && w[j].y < w[j - 1].y)); --j)
            std::swap(w[j], w[j - 1]);
    Vec2 hull[2 * b2_maxPolygonVertices];
    int k = 0;
    // With the points sorted by x, then y, this pass builds the lower chain from left to right and
    // the next one the upper chain back. Using the hull also restores counter-clockwise order when
    // a mirroring transform has reversed it.
    for (int i = 0; i < m; ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], w[i]) <= 0) --k;
        hull[k++] = w[i];
    }
    // `lower` keeps the second pass from popping points of the finished lower chain.
    for (int i = m - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], w[i]) <= 0) --k;
        hull[k++] = w[i];
    }
    // The second pass ends on the starting point again, which is not counted twice: a unit square
    // ends with k = 5 and has 4 corners.
    int count = k - 1;
    if (count < 3) return false;
    float area2 = 0;
    for (int i = 0; i < count; ++i) area2 += Vec2::Cross(hull[i], hull[(i + 1) % count]);
    if (area2 * 0.5f < kMinArea) return false;
    Piece piece;
    piece.kind = Piece::Kind::Polygon;
    piece.count = count;
    for (int i = 0; i < count; ++i) piece.v[i] = hull[i];
    out.push_back(piece);
    return true;
}

bool Collider2D::AddCircle(Vec2 center, float radius, std::vector<Piece>& out) {
    float r = radius / kPixelsPerUnit;
    // Written as a negation so that a NaN radius is refused along with zero and negative ones.
    if (!(r > kMinRadius)) return false;
    Piece piece;
    piece.kind = Piece::Kind::Circle;
    piece.count = 1;
    piece.v[0] = center / kPixelsPerUnit;
    piece.radius = r;
    out.push_back(piece);
    return true;
}

bool Collider2D::AddEdge(Vec2 p0, Vec2 p1, std::vector<Piece>& out) {
    Vec2 a = p0 / kPixelsPerUnit, b = p1 / kPixelsPerUnit;
    if ((a - b).SqrLength() < kWeld * kWeld) return false;
    Piece piece;
    piece.kind = Piece::Kind::Edge;
    piece.count = 2;
    piece.v[0] = a;
    piece.v[1] = b;
    out.push_back(piece);
    return true;
}

// ---------------------------------------------------------------- template keys

namespace {
template <class C, class V, class Set>
void BindSetter(ComponentType<C>& t, const char* key, Set set) {
    t.Custom(key, [set](C& c, const Json& v, BindContext& ctx) {
        V value{};
        // A value that does not bind never reaches the setter, so the collider keeps its old one.
        // Going through the setter, not the field, gives template values the same clamping and
        // rebuild marks as calls from code.
        if (!FieldBinding<V>::Bind(value, v, ctx)) return false;
        (c.*set)(value);
        return true;
    });
}
}  // namespace

template <class C>
void Collider2D::DescribeCommon(ComponentType<C>& t) {
    BindSetter<C, bool>(t, "isTrigger", &Collider2D::SetTrigger);
    BindSetter<C, Vec2>(t, "offset", &Collider2D::SetOffset);
    BindSetter<C, float>(t, "density", &Collider2D::SetDensity);
    BindSetter<C, float>(t, "friction", &Collider2D::SetFriction);
    BindSetter<C, float>(t, "restitution", &Collider2D::SetRestitution);
    BindSetter<C, float>(t, "restitutionThreshold", &Collider2D::SetRestitutionThreshold);
}

void CircleCollider2D::Describe(ComponentType<CircleCollider2D>& t) {
    DescribeCommon(t);
    BindSetter<CircleCollider2D, float>(t, "radius", &CircleCollider2D::SetRadius);
}

void BoxCollider2D::Describe(ComponentType<BoxCollider2D>& t) {
    DescribeCommon(t);
    BindSetter<BoxCollider2D, Vec2>(t, "size", &BoxCollider2D::SetSize);
}

void PolygonCollider2D::Describe(ComponentType<PolygonCollider2D>& t) {
    DescribeCommon(t);
    BindSetter<PolygonCollider2D, std::vector<Vec2>>(t, "points", &PolygonCollider2D::SetPoints);
}

void EdgeCollider2D::Describe(ComponentType<EdgeCollider2D>& t) {
    DescribeCommon(t);
    BindSetter<EdgeCollider2D, std::vector<Vec2>>(t, "points", &EdgeCollider2D::SetPoints);
}

PELLORIA_COMPONENT(CircleCollider2D);
PELLORIA_COMPONENT(BoxCollider2D);
PELLORIA_COMPONENT(PolygonCollider2D);
PELLORIA_COMPONENT(EdgeCollider2D);

// ---------------------------------------------------------------- shapes

void CircleCollider2D::SetRadius(float r) {
    radius_ = r;
    MarkShapeDirty();
}

void CircleCollider2D::BuildPieces(const Affine& toBody, std::vector<Piece>& out) const {
    Vec2 c = Offset();
    float r = radius_;
    // Without a radius of its own the circle is fitted to the node's rect: a 100 x 60 rect gives
    // radius 30 around the rect's centre, moved by the offset.
    if (r <= 0) {
        engine::Rect lr = node()->LocalRect();
        r = 0.5f * std::min(std::fabs(lr.w), std::fabs(lr.h));
        c = lr.Center() + Offset();
    }
    Vec2 s = toBody.Scale();
    // Box2D has no ellipses, so under uneven scale the larger factor wins: radius 10 scaled by (1,
    // 2) becomes 20.
    AddCircle(toBody.Apply(c), r * std::max(s.x, s.y), out);
}

void BoxCollider2D::SetSize(Vec2 s) {
    size_ = s;
    MarkShapeDirty();
}

void BoxCollider2D::BuildPieces(const Affine& toBody, std::vector<Piece>& out) const {
    Vec2 size = size_, c = Offset();
    // Both sides must be 0 for the rect to be used. A size of (50, 0) is kept, leaves only two
    // distinct corners and so gives no piece.
    if (size.x == 0 && size.y == 0) {
        engine::Rect lr = node()->LocalRect();
        size = {lr.w, lr.h};
        c = lr.Center() + Offset();
    }
    Vec2 h{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
    Vec2 pts[4] = {toBody.Apply(c + Vec2{-h.x, -h.y}), toBody.Apply(c + Vec2{h.x, -h.y}),
                   toBody.Apply(c + Vec2{h.x, h.y}), toBody.Apply(c + Vec2{-h.x, h.y})};
    AddPolygon(pts, 4, out);
}

void PolygonCollider2D::SetPoints(std::vector<Vec2> points) {
    points_ = std::move(points);
    // Decomposed once per outline, in local space; an affine transform keeps convex parts convex,
    // so BuildPieces need only move the points. parts_ holds indices into points_, so the two must
    // be replaced together.
    parts_ = DecomposePolygon(points_);
    refusalLogged_ = false;
    MarkShapeDirty();
}

void PolygonCollider2D::BuildPieces(const Affine& toBody, std::vector<Piece>& out) const {
    // Pieces are built again on each reshape, so the flag limits the warning to one per outline. A
    // collider without points stays silent.
    if (parts_.empty() && !points_.empty() && !refusalLogged_) {
        refusalLogged_ = true;
        LogWarning(Label() + ": outline of " + std::to_string(points_.size()) +
                   " points crosses itself or encloses no area; the collider has no shape");
    }
    Vec2 pts[b2_maxPolygonVertices];
    for (const auto& part : parts_) {
        int n = 0;
        for (int i : part) pts[n++] = toBody.Apply(points_[i] + Offset());
        AddPolygon(pts, n, out);
    }
}

void EdgeCollider2D::SetPoints(std::vector<Vec2> points) {
    points_ = std::move(points);
    MarkShapeDirty();
}

void EdgeCollider2D::BuildPieces(const Affine& toBody, std::vector<Piece>& out) const {
    // The line is open: three points give two edges, and a closed loop must repeat its first
    // point. Writing i + 1 on the left avoids the unsigned wrap that size() - 1 would have on an
    // empty list.
    for (size_t i = 0; i + 1 < points_.size(); ++i)
        AddEdge(toBody.Apply(points_[i] + Offset()), toBody.Apply(points_[i + 1] + Offset()), out);
}

}  // namespace engine
