#pragma once
// The ball solver: balls are points flying in straight lines against the static shapes of the board
// grown by the ball's radius (edges pushed out, corners rounded). Each step a ball sweeps to its
// first time of impact, reflects and goes on with the rest of the step. Shapes sit in a uniform grid,
// so a ball looks only at the few cells its step crosses; balls never look at each other.
//
// Flush neighbours: two edges on one line with a gap too narrow for the ball are welded, so the seam
// is one flat wall (each edge reaches to the middle of the gap and the corners at the seam are not
// used). A ball on the exact seam hits the first of the two shapes, never both.
//
// Everything is in canvas units and seconds, in doubles; the results depend only on the order the
// shapes were added in, so the same inputs give the same path on every build.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#if defined(__GNUC__)
#define PELLORIA_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define PELLORIA_ALWAYS_INLINE inline
#endif

namespace engine::balls {

struct V2 {
    double x = 0, y = 0;
    constexpr V2() = default;
    constexpr V2(double x_, double y_) : x(x_), y(y_) {}
    constexpr V2 operator+(V2 o) const { return {x + o.x, y + o.y}; }
    constexpr V2 operator-(V2 o) const { return {x - o.x, y - o.y}; }
    constexpr V2 operator-() const { return {-x, -y}; }
    constexpr V2 operator*(double s) const { return {x * s, y * s}; }
    constexpr bool operator==(const V2&) const = default;
};
constexpr double Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
constexpr double Cross(V2 a, V2 b) { return a.x * b.y - a.y * b.x; }

// Velocity after a bounce off a surface with unit normal n (full restitution, no friction).
constexpr V2 Reflect(V2 v, V2 n) { return v - n * (2 * Dot(v, n)); }

// How far a ball may be inside a surface before the solver sees it as inside (canvas units), and
// how far it is set off a surface after a bounce.
constexpr double kSkin = 1e-3;
constexpr int kMaxBouncesPerStep = 8;

struct Shape {
    enum class Kind : uint8_t { Polygon, Circle };
    Kind kind = Kind::Polygon;
    bool trigger = false;
    int layer = 0;
    int owner = -1;  // caller's index (a collider)
    int count = 0;   // polygon corners, counter-clockwise; 2 for a two-sided segment
    std::array<V2, 8> v{};
    std::array<V2, 8> normal{};  // of edge i (v[i] -> v[i+1])
    std::array<double, 8> length{};
    // Weld of edge i at its start and end: gap to the collinear neighbour (or a huge value) and
    // that neighbour's shape index.
    std::array<double, 8> gapLo{}, gapHi{};
    std::array<int, 8> nbLo{}, nbHi{};
    V2 center;          // circle
    double radius = 0;  // circle
    double minX = 0, minY = 0, maxX = 0, maxY = 0;  // after Build, with the welded ends' reaches
};

struct Hit {
    double s = 0;  // fraction of the displacement
    V2 normal;     // unit, out of the shape towards the ball
    int shape = -1;
};

struct Contact {
    int shape = -1;
    V2 normal;    // out of the shape towards the ball
    V2 point;     // on the surface of the shape
    V2 velocity;  // of the ball before the bounce
};

class Geometry {
public:
    void Clear();
    // Corners of a convex outline in any winding; degenerate outlines are refused (-1). Two points make a
    // two-sided segment. Returns the shape index.
    int AddPolygon(const V2* pts, int n, int layer, bool trigger, int owner);
    int AddCircle(V2 center, double radius, int layer, bool trigger, int owner);
    // Welds flush edges and fills the grid; call after the last Add and before any query.
    void Build(double cellSize = 65);

    size_t ShapeCount() const { return shapes_.size(); }
    const Shape& ShapeAt(int i) const { return shapes_[size_t(i)]; }

    // First entry of the point p moving by d into a solid shape (grown by r) whose layer is in
    // `mask`. False when the whole move is free.
    bool Sweep(V2 p, V2 d, double r, uint32_t mask, Hit& hit) const;
    // The same, looking first among the shapes gathered for a box around p (GatherAround) when
    // the move's box lies inside it: a ball's bounces within one step gather once.
    bool SweepGathered(V2 p, V2 d, double r, uint32_t mask, Hit& hit) const;
    void GatherAround(V2 p, double reach) const;
    // Moves a point that starts inside solid shapes out along the shortest way; the surface normal
    // of the last push in n. False when it was outside.
    bool PushOut(V2& p, double r, uint32_t mask, V2& n, int& shape) const;
    // How deep the point is inside the deepest solid shape grown by r (<= 0: outside).
    double Depth(V2 p, double r, uint32_t mask, int* shape = nullptr) const;
    // Calls f(shapeIndex) once for every trigger shape (layer in `mask`) that the segment a-b comes
    // within r of, in shape order.
    template <class F>
    void ForTriggersTouching(V2 a, V2 b, double r, uint32_t mask, F&& f) const {
        Gather(std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r,
               true);
        for (int i : found_) {
            const Shape& s = shapes_[size_t(i)];
            if (((mask >> s.layer) & 1u) && SegmentDistance(s, a, b) <= r) f(i);
        }
    }
    // Calls f(shapeIndex) for every trigger shape, of any layer, within r of the point p. The cells
    // are gathered a skin wider, so no rounding of the box can leave out one the distance lets in.
    template <class F>
    void ForTriggersHolding(V2 p, double r, F&& f) const {
        const double reach = r + kSkin;
        Gather(p.x - reach, p.y - reach, p.x + reach, p.y + reach, true);
        for (int i : found_)
            if (SegmentDistance(shapes_[size_t(i)], p, p) <= r) f(i);
    }
    bool HasTriggers() const { return triggers_ > 0; }
    // True when no shape at all (solid or trigger) has its box near the path p -> p + d grown by
    // r: the ball flies straight on and touches nothing.
    bool PathClear(V2 p, V2 d, double r) const {
#ifdef __SSE2__
        return PathClear(_mm_set_pd(p.y, p.x), _mm_set_pd(d.y, d.x), r);
#else
        return Empty(p.x, p.y, d.x, d.y, r);
#endif
    }
#ifndef __SSE2__
    // The same on plain numbers, which WebAssembly keeps out of memory.
    PELLORIA_ALWAYS_INLINE bool PathClear(double px, double py, double dx, double dy, double r) const {
        return Empty(px, py, dx, dy, r);
    }
#endif

#ifdef __SSE2__
    // The same with p and d as (x, y) pairs: both axes at once, with the same operations in the same
    // order (the min and max operands are ordered as std::min and std::max pick them).
    bool PathClear(__m128d p, __m128d d, double r) const {
        const __m128d to = _mm_add_pd(p, d);
        const __m128d grow = _mm_set1_pd(r), skin = _mm_set1_pd(kSkin);
        return EmptyBox(_mm_sub_pd(_mm_sub_pd(_mm_min_pd(to, p), grow), skin),
                        _mm_add_pd(_mm_add_pd(_mm_max_pd(to, p), grow), skin));
    }
#endif

    // Distance between a shape (not grown) and the segment a-b; 0 when they cross.
    static double SegmentDistance(const Shape& s, V2 a, V2 b);
    // Distance from the point to the shape's outline, negative inside.
    static double SignedDistance(const Shape& s, V2 p, V2* closestNormal = nullptr);

private:
    // Fills found_ with the shapes (triggers or solids) in the cells touching the box, each once, in
    // ascending shape order.
    void Gather(double x0, double y0, double x1, double y1, bool triggers) const;
    bool SweepShape(const Shape& s, uint32_t mask, V2 p, V2 d, double r, Hit& best) const;
    bool SweepFound(double x0, double y0, double x1, double y1, V2 p, V2 d, double r, uint32_t mask, Hit& hit,
                    bool filter) const;
    bool Welded(double gap, int nb, double r, uint32_t mask) const;
    // True when no cell's box under the box meets it: most steps of most balls. The box from lo to
    // hi, each holding (x, y), with SSE2; from the step without.
#ifdef __SSE2__
    // Whether `meets` holds for none of the cells from (cx0, cy0) to (cx1, cy1).
    template <class F>
    bool NoCellMeets(int cx0, int cy0, int cx1, int cy1, F&& meets) const;
    bool EmptyBox(__m128d lo, __m128d hi) const;
#else
    bool Empty(double px, double py, double dx, double dy, double r) const;
    int CellClamped(double v, double origin, int last) const;
#endif
    void Weld();
    int CellX(double x) const;
    int CellY(double y) const;

    std::vector<Shape> shapes_;
    struct Box {
        double minX, minY, maxX, maxY;
    };
    std::vector<Box> boxes_;  // of shapes_, kept apart for the grid walk
    int triggers_ = 0;
    double cell_ = 65, invCell_ = 1 / 65.0, originX_ = 0, originY_ = 0;
    int nx_ = 0, ny_ = 0;
    double lastX_ = 0, lastY_ = 0;  // nx_ - 1 and ny_ - 1, for the clamps of CellX and CellY
    // A shape in a cell's list, with its box and the first cell it lies in: a query meets it first
    // in the cell where both ranges start, and skips it in the others.
    struct Entry {
        double minX, minY, maxX, maxY;
        int shape;
        int cx0, cy0;
    };
    std::vector<int> cellStart_;  // nx_*ny_+1 offsets into cellShapes_, per kind
    std::vector<Entry> cellShapes_;
    std::vector<int> trigStart_;
    std::vector<Entry> trigShapes_;
    // Per cell, the box around the boxes of all its shapes, solid and trigger (inside out when
    // there are none): a path that misses it meets none of them, however big they are (the side
    // walls run through many cells). Kept as floats, stored as (minX, minY, -maxX, -maxY): one
    // compare of four lanes tells whether a box meets a query (x1, y1, -x0, -y0), and a box that
    // meets the query in doubles always meets it here (rounding to nearest keeps order).
    struct alignas(16) Rect4 {
        float v[4];
    };
#ifndef __SSE2__
    static bool Meets(const Rect4& box, float qx1, float qy1, float qx0, float qy0, bool nan) {
        return ((box.v[0] <= qx1) & (box.v[1] <= qy1) & (box.v[2] <= qx0) & (box.v[3] <= qy0)) | nan;
    }
#endif
    std::vector<Rect4> allRect4_;
    std::vector<Rect4> blockRect4_;  // per cell: around the boxes of the cells x..x+1, y..y+1
    mutable std::vector<int> found_;
    // The box GatherAround's shapes were gathered for (inside out when another query took them),
    // and where they are: found_, or a cell's list of the shapes near it.
    mutable double aroundX0_ = 1, aroundY0_ = 1, aroundX1_ = 0, aroundY1_ = 0;
    // The solid shapes whose boxes meet a cell's box grown by nearReach_, in shape order, with their
    // boxes and layers at hand: a ball's step in the cell looks among them without gathering. Each
    // cell's list is made when a ball first asks for it; the reach is set by the first ask after a
    // Build, a little wider than it.
    struct Near {
        double minX, minY, maxX, maxY;
        int shape, layer;
    };
    // True when the point p, moving by d, lies beyond a shape's box grown by r on a side it is not
    // moving towards: a ball meets a shape only within r of it (or of a welded reach, which the
    // box holds), so nothing of this one can be met. A ball just bounced off a face is a skin off
    // it, and the margin of half a skin tells it from one touching the face.
    static bool Leaving(double minX, double minY, double maxX, double maxY, V2 p, V2 d, double r) {
        const double m = r + 0.5 * kSkin;
        return (d.x >= 0 && p.x - m > maxX) || (d.x <= 0 && p.x + m < minX) || (d.y >= 0 && p.y - m > maxY) ||
               (d.y <= 0 && p.y + m < minY);
    }
    mutable std::vector<int> nearStart_, nearCount_;  // per cell; start -1 until made
    mutable std::vector<Near> nearList_;
    mutable double nearReach_ = 0;
    mutable int aroundCell_ = -1;  // the cell whose list GatherAround took, or -1 for found_
    // Makes the cell's list from the shapes gathered for its grown box, unless it is made.
    void MakeNearList(int cell, double x0, double y0, double x1, double y1) const;
    void ForgetNear();
    bool SweepNear(int cell, double x0, double y0, double x1, double y1, V2 p, V2 d, double r, uint32_t mask,
                   Hit& hit) const;
};

// Advances one ball by dt seconds: position p and velocity v (canvas units per second), radius r.
// Appends the bounces in order to `contacts` and returns how many there were. The ball never ends
// inside a solid shape: bounces beyond kMaxBouncesPerStep leave it where the last one put it.
int Advance(const Geometry& g, V2& p, V2& v, double r, uint32_t mask, double dt, std::vector<Contact>& contacts,
            std::vector<V2>* path = nullptr);

// Inline for the ball loop as well.
inline int Geometry::CellX(double x) const {
    double c = (x - originX_) * invCell_;
    if (!(c > 0)) return 0;  // NaN too
    return c >= lastX_ ? nx_ - 1 : int(c);
}

inline int Geometry::CellY(double y) const {
    double c = (y - originY_) * invCell_;
    if (!(c > 0)) return 0;
    return c >= lastY_ ? ny_ - 1 : int(c);
}

#ifdef __SSE2__
template <class F>
inline bool Geometry::NoCellMeets(int cx0, int cy0, int cx1, int cy1, F&& meets) const {
    if (unsigned(cx1 - cx0) <= 1u && unsigned(cy1 - cy0) <= 1u) {
        // A ball's step: one to four cells, all four looked at without branching (whether the step
        // crosses a cell border is a coin toss); a cell counted twice changes nothing.
        const size_t r0 = size_t(cy0) * size_t(nx_), r1 = size_t(cy1) * size_t(nx_);
        return !(meets(r0 + size_t(cx0)) | meets(r0 + size_t(cx1)) | meets(r1 + size_t(cx0)) |
                 meets(r1 + size_t(cx1)));
    }
    for (int y = cy0; y <= cy1; ++y) {
        const size_t row = size_t(y) * size_t(nx_);
        for (int x = cx0; x <= cx1; ++x)
            if (meets(row + size_t(x))) return false;
    }
    return true;
}

// In the header so that the ball loop inlines it: it is most of a free ball's step.
inline bool Geometry::EmptyBox(__m128d lo, __m128d hi) const {
    if (shapes_.empty()) return true;
    // CellX and CellY on both corners, two lanes at a time: the same sums, the same clamps (the
    // max gives its second operand, 0, for NaN).
    const __m128d origin = _mm_set_pd(originY_, originX_), inv = _mm_set1_pd(invCell_);
    const __m128d last = _mm_set_pd(lastY_, lastX_), zero = _mm_setzero_pd();
    auto cells = [&](__m128d v) {
        __m128d c = _mm_mul_pd(_mm_sub_pd(v, origin), inv);
        return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(c, zero), last));
    };
    const __m128i c0 = cells(lo), c1 = cells(hi);
    const int cx0 = _mm_cvtsi128_si32(c0), cy0 = _mm_cvtsi128_si32(_mm_shuffle_epi32(c0, 1));
    const int cx1 = _mm_cvtsi128_si32(c1), cy1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(c1, 1));
    // The same test as the gathering's, on a box holding all of the cell's: no box of a shape meets
    // this one when the cell's does not. A cell without shapes has its box inside out. All four
    // sides at once in floats; a query with a NaN meets every box, as in doubles.
    const __m128 q = _mm_movelh_ps(_mm_cvtpd_ps(hi), _mm_cvtpd_ps(_mm_sub_pd(_mm_setzero_pd(), lo)));
    const int nan = _mm_movemask_ps(_mm_cmpunord_ps(q, q));
    auto meets = [&](const Rect4& box) {
        return (_mm_movemask_ps(_mm_cmple_ps(_mm_load_ps(box.v), q)) == 0xF) | (nan != 0);
    };
    const bool inBlock = unsigned(cx1 - cx0) <= 1u && unsigned(cy1 - cy0) <= 1u;
    if (inBlock && !meets(blockRect4_[size_t(cy0) * size_t(nx_) + size_t(cx0)])) return true;
    const Rect4* r4 = allRect4_.data();
    return NoCellMeets(cx0, cy0, cx1, cy1, [&](size_t cell) { return meets(r4[cell]); });
}
#endif

#ifndef __SSE2__
// EmptyBox one lane at a time, on the same float boxes with the same answers, written for WebAssembly
// engines, which turn a float min, max or select into a branch that the sign of the step makes a
// coin toss: the sides from |d|, the cells by clamping integers, and no lambda holding references
// (what it refers to would be kept in memory).
PELLORIA_ALWAYS_INLINE int Geometry::CellClamped(double v, double origin, int last) const {
    const double c = (v - origin) * invCell_;
#if defined(__wasm_nontrapping_fptoint__)
    // Saturating: NaN gives 0 and out-of-range values the nearest int, so the clamp below gives
    // what CellX gives for every input.
    int i = __builtin_wasm_trunc_saturate_s_i32_f64(c);
#else
    int i = !(c > 0) ? 0 : c >= double(last) ? last : int(c);
#endif
    i = i < 0 ? 0 : i;
    return i > last ? last : i;
}

PELLORIA_ALWAYS_INLINE bool Geometry::Empty(double px, double py, double dx, double dy, double r) const {
    if (shapes_.empty()) return true;
    // p + (d - |d|) / 2 is p + d when d < 0 and p + 0 otherwise, to the bit: std::min(p, p + d).
    const double ax = std::fabs(dx), ay = std::fabs(dy);
    const double x0 = px + 0.5 * (dx - ax) - r - kSkin, y0 = py + 0.5 * (dy - ay) - r - kSkin;
    const double x1 = px + 0.5 * (dx + ax) + r + kSkin, y1 = py + 0.5 * (dy + ay) + r + kSkin;
    const float qx1 = float(x1), qy1 = float(y1), qx0 = float(0.0 - x0), qy0 = float(0.0 - y0);
    const bool nan = (qx1 != qx1) | (qy1 != qy1) | (qx0 != qx0) | (qy0 != qy0);
    const int cx0 = CellClamped(x0, originX_, nx_ - 1), cy0 = CellClamped(y0, originY_, ny_ - 1);
    const int cx1 = CellClamped(x1, originX_, nx_ - 1), cy1 = CellClamped(y1, originY_, ny_ - 1);
    const size_t nx = size_t(nx_);
    const Rect4* r4 = allRect4_.data();
    if (unsigned(cx1 - cx0) <= 1u && unsigned(cy1 - cy0) <= 1u) {
        const size_t r0 = size_t(cy0) * nx, r1 = size_t(cy1) * nx;
        if (!Meets(blockRect4_[r0 + size_t(cx0)], qx1, qy1, qx0, qy0, nan)) return true;
        const int met = int(Meets(r4[r0 + size_t(cx0)], qx1, qy1, qx0, qy0, nan)) |
                        int(Meets(r4[r0 + size_t(cx1)], qx1, qy1, qx0, qy0, nan)) |
                        int(Meets(r4[r1 + size_t(cx0)], qx1, qy1, qx0, qy0, nan)) |
                        int(Meets(r4[r1 + size_t(cx1)], qx1, qy1, qx0, qy0, nan));
        return met == 0;
    }
    for (int y = cy0; y <= cy1; ++y)
        for (int x = cx0; x <= cx1; ++x)
            if (Meets(r4[size_t(y) * nx + size_t(x)], qx1, qy1, qx0, qy0, nan)) return false;
    return true;
}
#endif

}  // namespace engine::balls
