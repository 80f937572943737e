#include "engine/BallSolver.h"

#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace engine::balls {

namespace {

constexpr double kNoGap = std::numeric_limits<double>::infinity();
constexpr int kMaxGridCells = 1 << 16;
// Seams wider than a cell of the board are never welded: no ball is that big, and the shapes' boxes
// need not take in reaches that long.
constexpr double kMaxWeldGap = 65;
// The double after 1 (what std::nextafter(1.0, 2.0) gives, which WebAssembly calls a function
// for): a hit at exactly the end of a move is still found.
constexpr double kPastTheEnd = 1.0 + std::numeric_limits<double>::epsilon();

double Length(V2 a) { return std::sqrt(Dot(a, a)); }

// Distance from p to the segment a-b.
double PointSegment(V2 p, V2 a, V2 b) {
    V2 e = b - a;
    double ee = Dot(e, e);
    double t = ee > 0 ? std::clamp(Dot(p - a, e) / ee, 0.0, 1.0) : 0.0;
    return Length(p - (a + e * t));
}

bool SegmentsCross(V2 a, V2 b, V2 c, V2 d) {
    double d1 = Cross(b - a, c - a), d2 = Cross(b - a, d - a);
    double d3 = Cross(d - c, a - c), d4 = Cross(d - c, b - c);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

void Bounds(Shape& s) {
    if (s.kind == Shape::Kind::Circle) {
        s.minX = s.center.x - s.radius;
        s.maxX = s.center.x + s.radius;
        s.minY = s.center.y - s.radius;
        s.maxY = s.center.y + s.radius;
        return;
    }
    s.minX = s.maxX = s.v[0].x;
    s.minY = s.maxY = s.v[0].y;
    for (int i = 1; i < s.count; ++i) {
        s.minX = std::min(s.minX, s.v[i].x);
        s.maxX = std::max(s.maxX, s.v[i].x);
        s.minY = std::min(s.minY, s.v[i].y);
        s.maxY = std::max(s.maxY, s.v[i].y);
    }
}

}  // namespace

void Geometry::Clear() {
    shapes_.clear();
    triggers_ = 0;
    nx_ = ny_ = 0;
    lastX_ = lastY_ = -1;
    cellStart_.clear();
    cellShapes_.clear();
    trigStart_.clear();
    trigShapes_.clear();
    allRect4_.clear();
    blockRect4_.clear();
    ForgetNear();
}

void Geometry::ForgetNear() {
    nearStart_.clear();
    nearCount_.clear();
    nearList_.clear();
    nearReach_ = 0;
    aroundCell_ = -1;
    aroundX0_ = aroundY0_ = 1;
    aroundX1_ = aroundY1_ = 0;
}

int Geometry::AddPolygon(const V2* pts, int n, int layer, bool trigger, int owner) {
    if (n < 2 || n > 8) return -1;
    Shape s;
    s.kind = Shape::Kind::Polygon;
    s.trigger = trigger;
    s.layer = layer & 31;
    s.owner = owner;
    s.count = n;
    for (int i = 0; i < n; ++i) s.v[size_t(i)] = pts[i];
    if (n > 2) {
        double area = 0;
        for (int i = 0; i < n; ++i) area += Cross(pts[i], pts[(i + 1) % n]);
        if (!(std::fabs(area) > 1e-9)) return -1;
        if (area < 0) std::reverse(s.v.begin(), s.v.begin() + n);
    }
    for (int i = 0; i < n; ++i) {
        V2 e = s.v[size_t((i + 1) % n)] - s.v[size_t(i)];
        double l = Length(e);
        if (!(l > 1e-9)) return -1;
        s.length[size_t(i)] = l;
        s.normal[size_t(i)] = {e.y / l, -e.x / l};
        s.gapLo[size_t(i)] = s.gapHi[size_t(i)] = kNoGap;
        s.nbLo[size_t(i)] = s.nbHi[size_t(i)] = -1;
    }
    Bounds(s);
    shapes_.push_back(s);
    triggers_ += trigger;
    return int(shapes_.size()) - 1;
}

int Geometry::AddCircle(V2 center, double radius, int layer, bool trigger, int owner) {
    if (!(radius > 0)) return -1;
    Shape s;
    s.kind = Shape::Kind::Circle;
    s.trigger = trigger;
    s.layer = layer & 31;
    s.owner = owner;
    s.center = center;
    s.radius = radius;
    Bounds(s);
    shapes_.push_back(s);
    triggers_ += trigger;
    return int(shapes_.size()) - 1;
}

// Edges of different solid shapes lying on one line, facing the same way, are linked to their
// neighbours along the line with the gap between them; a ball narrower than the gap never sees it.
void Geometry::Weld() {
    struct EdgeRef {
        long nx, ny;  // normal, quantised
        double offset, lo, hi;
        int shape, edge;
    };
    std::vector<EdgeRef> edges;
    for (size_t si = 0; si < shapes_.size(); ++si) {
        const Shape& s = shapes_[si];
        if (s.trigger || s.kind != Shape::Kind::Polygon || s.count < 3) continue;
        for (int i = 0; i < s.count; ++i) {
            V2 n = s.normal[size_t(i)];
            V2 t{-n.y, n.x};
            V2 a = s.v[size_t(i)], b = s.v[size_t((i + 1) % s.count)];
            EdgeRef r;
            r.nx = std::lround(n.x * 1e4);
            r.ny = std::lround(n.y * 1e4);
            r.offset = Dot(n, a);
            // t turns the outward normal a quarter left, so the edge runs along +t from a to b.
            r.lo = Dot(t, a);
            r.hi = Dot(t, b);
            r.shape = int(si);
            r.edge = i;
            edges.push_back(r);
        }
    }
    std::sort(edges.begin(), edges.end(), [](const EdgeRef& a, const EdgeRef& b) {
        return std::tie(a.nx, a.ny, a.offset, a.lo, a.shape, a.edge) <
               std::tie(b.nx, b.ny, b.offset, b.lo, b.shape, b.edge);
    });
    constexpr double kLineTolerance = 0.05;
    for (size_t g = 0; g < edges.size();) {
        size_t end = g + 1;
        while (end < edges.size() && edges[end].nx == edges[g].nx && edges[end].ny == edges[g].ny &&
               edges[end].offset - edges[g].offset < kLineTolerance)
            ++end;
        if (end - g > 1) {
            std::vector<EdgeRef> line(edges.begin() + long(g), edges.begin() + long(end));
            std::sort(line.begin(), line.end(), [](const EdgeRef& a, const EdgeRef& b) {
                return std::tie(a.lo, a.shape, a.edge) < std::tie(b.lo, b.shape, b.edge);
            });
            for (size_t k = 0; k + 1 < line.size(); ++k) {
                const EdgeRef& left = line[k];
                const EdgeRef& right = line[k + 1];
                if (left.shape == right.shape) continue;
                double gap = std::max(0.0, right.lo - left.hi);
                // In edge terms: the first one's end (b) faces the second one's start (a).
                Shape& ls = shapes_[size_t(left.shape)];
                Shape& rs = shapes_[size_t(right.shape)];
                if (gap < ls.gapHi[size_t(left.edge)]) {
                    ls.gapHi[size_t(left.edge)] = gap;
                    ls.nbHi[size_t(left.edge)] = right.shape;
                }
                if (gap < rs.gapLo[size_t(right.edge)]) {
                    rs.gapLo[size_t(right.edge)] = gap;
                    rs.nbLo[size_t(right.edge)] = left.shape;
                }
            }
        }
        g = end;
    }
}

void Geometry::Build(double cellSize) {
    Weld();
    // A welded end reaches on past its corner, up to half the gap. Each shape's box takes in its
    // reaches, so that every lookup by boxes (the cells, the near lists, the filters) finds the
    // shape wherever a ball can meet it; on a slope of triangles the middle of a seam lies more
    // than a radius beside both boxes.
    for (Shape& s : shapes_) {
        if (s.kind != Shape::Kind::Polygon) continue;
        auto take = [&](V2 q) {
            s.minX = std::min(s.minX, q.x);
            s.maxX = std::max(s.maxX, q.x);
            s.minY = std::min(s.minY, q.y);
            s.maxY = std::max(s.maxY, q.y);
        };
        for (int i = 0; i < s.count; ++i) {
            const V2 a = s.v[size_t(i)], b = s.v[size_t((i + 1) % s.count)];
            const V2 along = (b - a) * (1.0 / s.length[size_t(i)]);
            if (s.gapLo[size_t(i)] <= kMaxWeldGap) take(a - along * (0.5 * s.gapLo[size_t(i)]));
            if (s.gapHi[size_t(i)] <= kMaxWeldGap) take(b + along * (0.5 * s.gapHi[size_t(i)]));
        }
    }
    ForgetNear();
    boxes_.resize(shapes_.size());
    for (size_t i = 0; i < shapes_.size(); ++i)
        boxes_[i] = {shapes_[i].minX, shapes_[i].minY, shapes_[i].maxX, shapes_[i].maxY};
    cell_ = cellSize > 0 ? cellSize : 65;
    invCell_ = 1 / cell_;
    if (shapes_.empty()) {
        nx_ = ny_ = 1;
        lastX_ = lastY_ = 0;
        originX_ = originY_ = 0;
        cellStart_.assign(2, 0);
        trigStart_.assign(2, 0);
        cellShapes_.clear();
        trigShapes_.clear();
        allRect4_.clear();
        blockRect4_.clear();
        return;
    }
    double x0 = shapes_[0].minX, y0 = shapes_[0].minY, x1 = shapes_[0].maxX, y1 = shapes_[0].maxY;
    for (const Shape& s : shapes_) {
        x0 = std::min(x0, s.minX);
        y0 = std::min(y0, s.minY);
        x1 = std::max(x1, s.maxX);
        y1 = std::max(y1, s.maxY);
    }
    // Huge worlds get coarser cells rather than a huge grid.
    while ((x1 - x0) / cell_ * ((y1 - y0) / cell_) > kMaxGridCells) cell_ *= 2;
    invCell_ = 1 / cell_;
    originX_ = x0;
    originY_ = y0;
    nx_ = std::max(1, int(std::floor((x1 - x0) / cell_)) + 1);
    ny_ = std::max(1, int(std::floor((y1 - y0) / cell_)) + 1);
    lastX_ = double(nx_ - 1);
    lastY_ = double(ny_ - 1);
    const size_t cells = size_t(nx_) * size_t(ny_);
    struct Rect {
        double minX, minY, maxX, maxY;
    };
    std::vector<Rect> allRect;
    for (int pass = 0; pass < 2; ++pass) {
        const bool trig = pass == 1;
        std::vector<int>& start = trig ? trigStart_ : cellStart_;
        std::vector<Entry>& list = trig ? trigShapes_ : cellShapes_;
        start.assign(cells + 1, 0);
        for (const Shape& s : shapes_) {
            if (s.trigger != trig) continue;
            for (int y = CellY(s.minY); y <= CellY(s.maxY); ++y)
                for (int x = CellX(s.minX); x <= CellX(s.maxX); ++x) ++start[size_t(y) * size_t(nx_) + size_t(x) + 1];
        }
        for (size_t c = 0; c < cells; ++c) start[c + 1] += start[c];
        list.assign(size_t(start[cells]), Entry{});
        std::vector<int> fill(start.begin(), start.end() - 1);
        constexpr double kInf = std::numeric_limits<double>::infinity();
        if (!trig) allRect.assign(cells, Rect{kInf, kInf, -kInf, -kInf});
        for (size_t si = 0; si < shapes_.size(); ++si) {
            const Shape& s = shapes_[si];
            if (s.trigger != trig) continue;
            for (int y = CellY(s.minY); y <= CellY(s.maxY); ++y)
                for (int x = CellX(s.minX); x <= CellX(s.maxX); ++x) {
                    const size_t cell = size_t(y) * size_t(nx_) + size_t(x);
                    list[size_t(fill[cell]++)] = {s.minX,  s.minY,        s.maxX,       s.maxY,
                                                  int(si), CellX(s.minX), CellY(s.minY)};
                    Rect& u = allRect[cell];
                    u.minX = std::min(u.minX, s.minX);
                    u.minY = std::min(u.minY, s.minY);
                    u.maxX = std::max(u.maxX, s.maxX);
                    u.maxY = std::max(u.maxY, s.maxY);
                }
        }
    }
    // Each cell's box is cut to the cell, a hair wider (the edge cells stay open outwards): a shape
    // whose box meets a query meets it at a point in one of the cells the query covers, and that
    // cell's cut box holds the point. Then each block of two by two cells gets the box around its
    // four cut boxes, for a ball's step that lies in one block: one look instead of four.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const double hair = 1e-6 * cell_;
    for (size_t c = 0; c < cells; ++c) {
        Rect& u = allRect[c];
        if (!(u.minX <= u.maxX)) continue;
        const int x = int(c % size_t(nx_)), y = int(c / size_t(nx_));
        // A cut that would leave nothing (coordinates too big for the hair) is not made.
        auto cut = [](double& lo, double& hi, double cellLo, double cellHi) {
            const double l = std::max(lo, cellLo), h = std::min(hi, cellHi);
            if (l <= h) lo = l, hi = h;
        };
        cut(u.minX, u.maxX, x > 0 ? originX_ + x * cell_ - hair : -kInf,
            x < nx_ - 1 ? originX_ + (x + 1) * cell_ + hair : kInf);
        cut(u.minY, u.maxY, y > 0 ? originY_ + y * cell_ - hair : -kInf,
            y < ny_ - 1 ? originY_ + (y + 1) * cell_ + hair : kInf);
    }
    auto four = [](const Rect& u) {
        return Rect4{{float(u.minX), float(u.minY), float(-u.maxX), float(-u.maxY)}};
    };
    allRect4_.resize(cells);
    blockRect4_.resize(cells);
    for (size_t c = 0; c < cells; ++c) {
        allRect4_[c] = four(allRect[c]);
        const size_t x = c % size_t(nx_), y = c / size_t(nx_);
        Rect b{kInf, kInf, -kInf, -kInf};
        for (size_t by = y; by <= std::min(y + 1, size_t(ny_ - 1)); ++by)
            for (size_t bx = x; bx <= std::min(x + 1, size_t(nx_ - 1)); ++bx) {
                const Rect& u = allRect[by * size_t(nx_) + bx];
                if (!(u.minX <= u.maxX)) continue;
                b.minX = std::min(b.minX, u.minX);
                b.minY = std::min(b.minY, u.minY);
                b.maxX = std::max(b.maxX, u.maxX);
                b.maxY = std::max(b.maxY, u.maxY);
            }
        blockRect4_[c] = four(b);
    }
}

void Geometry::Gather(double x0, double y0, double x1, double y1, bool triggers) const {
    found_.clear();
    aroundX0_ = aroundY0_ = 1;
    aroundX1_ = aroundY1_ = 0;
    aroundCell_ = -1;
    if (shapes_.empty()) return;
    const std::vector<int>& start = triggers ? trigStart_ : cellStart_;
    const std::vector<Entry>& list = triggers ? trigShapes_ : cellShapes_;
    const int cx0 = CellX(x0), cx1 = CellX(x1), cy0 = CellY(y0), cy1 = CellY(y1);
    for (int y = cy0; y <= cy1; ++y)
        for (int x = cx0; x <= cx1; ++x) {
            size_t c = size_t(y) * size_t(nx_) + size_t(x);
            for (int k = start[c]; k < start[c + 1]; ++k) {
                const Entry& s = list[size_t(k)];
                // Met in an earlier cell of this query already.
                if ((std::max(s.cx0, cx0) != x) | (std::max(s.cy0, cy0) != y)) continue;
                if (s.maxX < x0 || s.minX > x1 || s.maxY < y0 || s.minY > y1) continue;
                // Few shapes per query: keep them in shape order with an insertion sort.
                found_.push_back(s.shape);
                for (size_t j = found_.size() - 1; j > 0 && found_[j - 1] > found_[j]; --j)
                    std::swap(found_[j - 1], found_[j]);
            }
        }
}

bool Geometry::Welded(double gap, int nb, double r, uint32_t mask) const {
    return nb >= 0 && gap < 2 * r && gap <= kMaxWeldGap && ((mask >> shapes_[size_t(nb)].layer) & 1u);
}

// Entry of p + s*d (s in [0, best.s)) into the shape grown by r. Faces first, then corners, so a
// ball meeting a face exactly where its rounded corner begins takes the face.
bool Geometry::SweepShape(const Shape& s, uint32_t mask, V2 p, V2 d, double r, Hit& best) const {
    bool found = false;
    auto circle = [&](V2 c, double rad) {
        V2 m = p - c;
        double b = Dot(m, d);
        if (b >= 0) return;  // moving away or along
        double a = Dot(d, d);
        double cc = Dot(m, m) - rad * rad;
        if (cc < -2 * rad * kSkin) return;  // already inside: the push-out deals with it
        double disc = b * b - a * cc;
        if (disc < 0) return;
        double t = cc <= 0 ? 0.0 : (-b - std::sqrt(disc)) / a;
        if (!(t < best.s)) return;
        V2 n = (p + d * t - c) * (1.0 / rad);
        double nl = Length(n);
        if (!(nl > 0)) return;
        best.s = t;
        best.normal = n * (1.0 / nl);
        found = true;
    };
    if (s.kind == Shape::Kind::Circle) {
        circle(s.center, s.radius + r);
        return found;
    }
    const int n = s.count;
    bool faceInside = false;  // the earliest hit so far is on a face, away from its ends
    for (int i = 0; i < n; ++i) {
        V2 nm = s.normal[size_t(i)];
        double dn = Dot(nm, d);
        if (!(dn < 0)) continue;
        V2 a = s.v[size_t(i)];
        double dist = Dot(nm, p - a) - r;
        if (dist < -kSkin) continue;  // behind the face: never crosses it from outside
        double t = std::max(dist, 0.0) / -dn;
        if (!(t < best.s)) continue;
        V2 q = p + d * t;
        // Position along the edge from a; a welded end reaches to the middle of the gap.
        V2 e = s.v[size_t((i + 1) % n)] - a;
        double u = Dot(q - a, e) / s.length[size_t(i)];
        double lo = Welded(s.gapLo[size_t(i)], s.nbLo[size_t(i)], r, mask) ? -0.5 * s.gapLo[size_t(i)] : 0.0;
        double hi = s.length[size_t(i)] +
                    (Welded(s.gapHi[size_t(i)], s.nbHi[size_t(i)], r, mask) ? 0.5 * s.gapHi[size_t(i)] : 0.0);
        if (u < lo - 1e-9 || u > hi + 1e-9) continue;
        best.s = t;
        best.normal = nm;
        found = true;
        faceInside = u >= 1 && u <= s.length[size_t(i)] - 1;
    }
    // Every corner's rounding lies on the inner side of each face's grown line, so a path that
    // crosses a face's line well inside the face (a unit from its ends) meets no corner before it.
    if (faceInside) return true;
    for (int i = 0; i < n; ++i) {
        // A corner at a welded end lies under the flat seam and is never met.
        int prev = (i + n - 1) % n;
        if (Welded(s.gapLo[size_t(i)], s.nbLo[size_t(i)], r, mask) ||
            Welded(s.gapHi[size_t(prev)], s.nbHi[size_t(prev)], r, mask))
            continue;
        circle(s.v[size_t(i)], r);
    }
    return found;
}

bool Geometry::Sweep(V2 p, V2 d, double r, uint32_t mask, Hit& hit) const {
    // No quick look at the cells first: a ball gets here when its free-flight test found something
    // near, and the gathering finds nothing where there is nothing.
    const double x0 = std::min(p.x, p.x + d.x) - r - kSkin, y0 = std::min(p.y, p.y + d.y) - r - kSkin;
    const double x1 = std::max(p.x, p.x + d.x) + r + kSkin, y1 = std::max(p.y, p.y + d.y) + r + kSkin;
    Gather(x0, y0, x1, y1, false);
    return SweepFound(x0, y0, x1, y1, p, d, r, mask, hit, false);
}

void Geometry::GatherAround(V2 p, double reach) const {
    const double x0 = p.x - reach, y0 = p.y - reach, x1 = p.x + reach, y1 = p.y + reach;
    if (!shapes_.empty() && reach > 0 && reach < cell_) {
        if (nearReach_ == 0) nearReach_ = std::min(reach * 1.25, double(cell_));
        // The cell's grown box, open outwards at the edges of the grid as the cell lookup is.
        constexpr double kInf = std::numeric_limits<double>::infinity();
        const int cx = CellX(p.x), cy = CellY(p.y);
        const double nx0 = cx == 0 ? -kInf : originX_ + cx * cell_ - nearReach_;
        const double ny0 = cy == 0 ? -kInf : originY_ + cy * cell_ - nearReach_;
        const double nx1 = cx == nx_ - 1 ? kInf : originX_ + (cx + 1) * cell_ + nearReach_;
        const double ny1 = cy == ny_ - 1 ? kInf : originY_ + (cy + 1) * cell_ + nearReach_;
        if (x0 >= nx0 && y0 >= ny0 && x1 <= nx1 && y1 <= ny1) {
            MakeNearList(cy * nx_ + cx, nx0, ny0, nx1, ny1);
            aroundCell_ = cy * nx_ + cx;
            aroundX0_ = nx0;
            aroundY0_ = ny0;
            aroundX1_ = nx1;
            aroundY1_ = ny1;
            return;
        }
    }
    Gather(x0, y0, x1, y1, false);
    aroundX0_ = x0;
    aroundY0_ = y0;
    aroundX1_ = x1;
    aroundY1_ = y1;
}

void Geometry::MakeNearList(int cell, double x0, double y0, double x1, double y1) const {
    if (nearStart_.empty()) {
        nearStart_.assign(size_t(nx_) * size_t(ny_), -1);
        nearCount_.assign(size_t(nx_) * size_t(ny_), 0);
    }
    if (nearStart_[size_t(cell)] >= 0) return;
    // Gathered once for the same box the lookup checks, so it holds every shape a box inside it can
    // meet, in shape order.
    Gather(x0, y0, x1, y1, false);
    nearStart_[size_t(cell)] = int(nearList_.size());
    nearCount_[size_t(cell)] = int(found_.size());
    for (int si : found_) {
        const Shape& s = shapes_[size_t(si)];
        nearList_.push_back({s.minX, s.minY, s.maxX, s.maxY, si, s.layer});
    }
}

bool Geometry::SweepNear(int cell, double x0, double y0, double x1, double y1, V2 p, V2 d, double r,
                         uint32_t mask, Hit& hit) const {
    // SweepFound over the cell's list: the same filters, the same order.
    const Near* list = nearList_.data() + nearStart_[size_t(cell)];
    const int n = nearCount_[size_t(cell)];
    Hit best;
    best.s = kPastTheEnd;
    bool any = false;
    for (int k = 0; k < n; ++k) {
        const Near& e = list[k];
        if (e.maxX < x0 || e.minX > x1 || e.maxY < y0 || e.minY > y1 || !((mask >> e.layer) & 1u)) continue;
        if (Leaving(e.minX, e.minY, e.maxX, e.maxY, p, d, r)) continue;
        if (SweepShape(shapes_[size_t(e.shape)], mask, p, d, r, best)) {
            best.shape = e.shape;
            any = true;
        }
    }
    best.s = std::min(best.s, 1.0);
    if (any) hit = best;
    return any;
}

bool Geometry::SweepGathered(V2 p, V2 d, double r, uint32_t mask, Hit& hit) const {
    const double x0 = std::min(p.x, p.x + d.x) - r - kSkin, y0 = std::min(p.y, p.y + d.y) - r - kSkin;
    const double x1 = std::max(p.x, p.x + d.x) + r + kSkin, y1 = std::max(p.y, p.y + d.y) + r + kSkin;
    // Every shape whose box meets the move's box is among those gathered for a box holding it;
    // the same box test then leaves exactly the shapes a fresh gathering would find.
    if (x0 >= aroundX0_ && y0 >= aroundY0_ && x1 <= aroundX1_ && y1 <= aroundY1_)
        return aroundCell_ >= 0 ? SweepNear(aroundCell_, x0, y0, x1, y1, p, d, r, mask, hit)
                                : SweepFound(x0, y0, x1, y1, p, d, r, mask, hit, true);
    return Sweep(p, d, r, mask, hit);
}

bool Geometry::SweepFound(double x0, double y0, double x1, double y1, V2 p, V2 d, double r, uint32_t mask,
                          Hit& hit, bool filter) const {
    Hit best;
    best.s = kPastTheEnd;
    bool any = false;
    // Strictly earlier hits only: on a tie the shape added first keeps it.
    for (int si : found_) {
        const Shape& s = shapes_[size_t(si)];
        if (!((mask >> s.layer) & 1u)) continue;
        if (filter) {
            const Box& b = boxes_[size_t(si)];
            if (b.maxX < x0 || b.minX > x1 || b.maxY < y0 || b.minY > y1) continue;
        }
        if (Leaving(s.minX, s.minY, s.maxX, s.maxY, p, d, r)) continue;
        if (SweepShape(s, mask, p, d, r, best)) {
            best.shape = si;
            any = true;
        }
    }
    best.s = std::min(best.s, 1.0);
    if (any) hit = best;
    return any;
}

double Geometry::SignedDistance(const Shape& s, V2 p, V2* closestNormal) {
    if (s.kind == Shape::Kind::Circle) {
        V2 m = p - s.center;
        double l = Length(m);
        if (closestNormal) *closestNormal = l > 0 ? m * (1.0 / l) : V2{0, 1};
        return l - s.radius;
    }
    const int n = s.count;
    if (n == 2) {
        V2 a = s.v[0], b = s.v[1], e = b - a;
        double t = std::clamp(Dot(p - a, e) / Dot(e, e), 0.0, 1.0);
        V2 m = p - (a + e * t);
        double l = Length(m);
        if (closestNormal) *closestNormal = l > 0 ? m * (1.0 / l) : s.normal[0];
        return l;
    }
    double maxPlane = -std::numeric_limits<double>::infinity();
    int maxEdge = 0;
    for (int i = 0; i < n; ++i) {
        double dd = Dot(s.normal[size_t(i)], p - s.v[size_t(i)]);
        if (dd > maxPlane) maxPlane = dd, maxEdge = i;
    }
    if (maxPlane <= 0) {
        if (closestNormal) *closestNormal = s.normal[size_t(maxEdge)];
        return maxPlane;
    }
    double best = std::numeric_limits<double>::infinity();
    V2 bestN;
    for (int i = 0; i < n; ++i) {
        V2 a = s.v[size_t(i)], b = s.v[size_t((i + 1) % n)], e = b - a;
        double t = std::clamp(Dot(p - a, e) / Dot(e, e), 0.0, 1.0);
        V2 m = p - (a + e * t);
        double l = Length(m);
        if (l < best) best = l, bestN = l > 0 ? m * (1.0 / l) : s.normal[size_t(i)];
    }
    if (closestNormal) *closestNormal = bestN;
    return best;
}

double Geometry::SegmentDistance(const Shape& s, V2 a, V2 b) {
    if (s.kind == Shape::Kind::Circle) return std::max(0.0, PointSegment(s.center, a, b) - s.radius);
    const int n = s.count;
    if (n > 2 && (SignedDistance(s, a) <= 0 || SignedDistance(s, b) <= 0)) return 0;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
        V2 c = s.v[size_t(i)], d = s.v[size_t((i + 1) % n)];
        if (SegmentsCross(a, b, c, d)) return 0;
        best = std::min({best, PointSegment(c, a, b), PointSegment(a, c, d), PointSegment(b, c, d)});
        if (n == 2) break;
    }
    return best;
}

double Geometry::Depth(V2 p, double r, uint32_t mask, int* shape) const {
    Gather(p.x - r, p.y - r, p.x + r, p.y + r, false);
    double deepest = -std::numeric_limits<double>::infinity();
    for (int si : found_) {
        const Shape& s = shapes_[size_t(si)];
        if (!((mask >> s.layer) & 1u)) continue;
        double depth = r - SignedDistance(s, p);
        if (depth > deepest) {
            deepest = depth;
            if (shape) *shape = si;
        }
    }
    return deepest;
}

bool Geometry::PushOut(V2& p, double r, uint32_t mask, V2& n, int& shape) const {
    bool pushed = false;
    for (int round = 0; round < 4; ++round) {
        Gather(p.x - r, p.y - r, p.x + r, p.y + r, false);
        double deepest = kSkin;
        int which = -1;
        V2 normal;
        for (int si : found_) {
            const Shape& s = shapes_[size_t(si)];
            if (!((mask >> s.layer) & 1u)) continue;
            V2 cn;
            double depth = r - SignedDistance(s, p, &cn);
            if (depth > deepest) deepest = depth, which = si, normal = cn;
        }
        if (which < 0) break;
        p = p + normal * (deepest + kSkin);
        n = normal;
        shape = which;
        pushed = true;
    }
    return pushed;
}

int Advance(const Geometry& g, V2& p, V2& v, double r, uint32_t mask, double dt, std::vector<Contact>& contacts,
            std::vector<V2>* path) {
    int bounces = 0;
    double left = dt;
    if (path) path->push_back(p);
    // Bounces keep the speed and add a skin each, so the whole step stays in this box; a move that
    // would leave it (it cannot) gathers afresh.
    const double speed = std::sqrt(Dot(v, v));
    g.GatherAround(p, speed * dt * (1 + 1e-9) + r + kSkin * (kMaxBouncesPerStep + 2) + 1e-6);
    while (left > 0) {
        V2 d = v * left;
        Hit hit;
        if (!g.SweepGathered(p, d, r, mask, hit)) {
            p = p + d;
            break;
        }
        p = p + d * hit.s;
        Contact c;
        c.shape = hit.shape;
        c.normal = hit.normal;
        c.point = p - hit.normal * r;
        c.velocity = v;
        contacts.push_back(c);
        v = Reflect(v, hit.normal);
        p = p + hit.normal * kSkin;
        if (path) path->push_back(p);
        left *= 1 - hit.s;
        if (++bounces >= kMaxBouncesPerStep) break;
    }
    if (path) path->push_back(p);
    return bounces;
}

}  // namespace engine::balls
