#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/BallSolver.h"

using namespace engine::balls;

namespace {

constexpr double kHalf = 28.59;  // a brick's outline in its 65-unit cell
constexpr double kCell = 65;
constexpr double kR = 14;        // ball radius
constexpr double kSpeed = 1200;  // canvas units per second
constexpr uint32_t kAll = 0xFFFFFFFFu;

// Brick outlines in a cell: the square and the four right triangles (the corner they fill).
enum class Piece { Square, BottomLeft, BottomRight, TopRight, TopLeft };

std::vector<V2> Outline(Piece p, V2 c) {
    const double h = kHalf;
    std::vector<V2> local;
    switch (p) {
        case Piece::Square: local = {{-h, -h}, {h, -h}, {h, h}, {-h, h}}; break;
        case Piece::BottomLeft: local = {{-h, -h}, {h, -h}, {-h, h}}; break;
        case Piece::BottomRight: local = {{-h, -h}, {h, -h}, {h, h}}; break;
        case Piece::TopRight: local = {{h, -h}, {h, h}, {-h, h}}; break;
        case Piece::TopLeft: local = {{-h, -h}, {h, h}, {-h, h}}; break;
    }
    for (V2& v : local) v = v + c;
    return local;
}

int AddBrick(Geometry& g, Piece p, V2 c, int owner, int layer = 9) {
    auto pts = Outline(p, c);
    return g.AddPolygon(pts.data(), int(pts.size()), layer, false, owner);
}

int AddBox(Geometry& g, double x0, double y0, double x1, double y1, int owner, int layer = 5) {
    V2 pts[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    return g.AddPolygon(pts, 4, layer, false, owner);
}

struct Flight {
    V2 p, v;
    std::vector<Contact> contacts;
};

Flight Fly(const Geometry& g, V2 p, V2 v, double dt, double r = kR) {
    Flight run{p, v, {}};
    Advance(g, run.p, run.v, r, kAll, dt, run.contacts);
    return run;
}

double Len(V2 a) { return std::sqrt(Dot(a, a)); }

// The board of the property tests: nine columns between walls, a top wall and a bottom border.
constexpr double kLeft = -4.5 * kCell, kRight = 4.5 * kCell, kBottom = -6 * kCell, kTop = 8 * kCell;

void AddWalls(Geometry& g, int& owner) {
    AddBox(g, kLeft - 100, kBottom - 100, kLeft, kTop + 100, owner++);
    AddBox(g, kRight, kBottom - 100, kRight + 100, kTop + 100, owner++);
    AddBox(g, kLeft - 100, kTop, kRight + 100, kTop + 100, owner++);
    AddBox(g, kLeft - 100, kBottom - 100, kRight + 100, kBottom, owner++);
}

V2 CellCenter(int row, int col) { return {kLeft + kCell * (col + 0.5), kCell * (row + 0.5)}; }

uint32_t Next(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

}  // namespace

// Exact paths on hand-made boards: where the ball meets the surface, which way it leaves, and
// where it is at the end of the step.
TEST(BallSolver, HandMadePaths) {
    struct Case {
        const char* name;
        std::vector<std::pair<Piece, V2>> bricks;
        V2 start, velocity;
        double dt;
        int contacts;
        int shape;  // of the first contact
        V2 centreAtContact, normal, velocityAfter, end;
    };
    const double h = kHalf;
    const double s2 = std::sqrt(0.5);
    // A lone corner met 7 units in from its side: the rounded corner's normal.
    const double cy = std::sqrt(kR * kR - 49);
    const std::vector<Case> cases = {
        {"straight onto a face",
         {{Piece::Square, {0, 0}}},
         {0, 200},
         {0, -kSpeed},
         0.2,
         1,
         0,
         {0, h + kR},
         {0, 1},
         {0, kSpeed},
         {0, h + kR + (0.2 * kSpeed - (200 - h - kR))}},
        {"the seam of two flush bricks is one flat wall, and only the first is hit",
         {{Piece::Square, {-kCell / 2, 0}}, {Piece::Square, {kCell / 2, 0}}},
         {-100, 100 + h + kR},
         {600, -600},
         0.2,
         1,
         0,
         {0, h + kR},
         {0, 1},
         {600, 600},
         {20, h + kR + 20}},
        {"just right of the seam it is the second brick's face",
         {{Piece::Square, {-kCell / 2, 0}}, {Piece::Square, {kCell / 2, 0}}},
         {1, 100},
         {0, -kSpeed},
         0.1,
         1,
         1,
         {1, h + kR},
         {0, 1},
         {0, kSpeed},
         {1, h + kR + (120 - (100 - h - kR))}},
        {"a lone corner bounces off its rounding",
         {{Piece::Square, {0, 0}}},
         {h + 7, 100},
         {0, -kSpeed},
         0.05,
         1,
         0,
         {h + 7, h + cy},
         {7 / kR, cy / kR},
         Reflect({0, -kSpeed}, {7 / kR, cy / kR}),
         {0, 0}},
        {"a triangle's slope turns a level ball straight up",
         {{Piece::BottomLeft, {0, 0}}},
         {200, -10},
         {-kSpeed, 0},
         0.2,
         1,
         0,
         {kR * std::sqrt(2.0) + 10, -10},
         {s2, s2},
         {0, kSpeed},
         {kR * std::sqrt(2.0) + 10, -10 + (240 - (200 - kR * std::sqrt(2.0) - 10))}},
        {"grazing past a corner just out of reach goes straight on",
         {{Piece::Square, {0, 0}}},
         {h + kR + 1e-3, 100},
         {0, -kSpeed},
         0.2,
         0,
         -1,
         {},
         {},
         {0, -kSpeed},
         {h + kR + 1e-3, 100 - 240}},
        {"grazing a corner just within reach barely turns",
         {{Piece::Square, {0, 0}}},
         {h + kR - 1e-3, 100},
         {0, -kSpeed},
         0.2,
         1,
         0,
         {h + kR - 1e-3, h + std::sqrt(kR * kR - (kR - 1e-3) * (kR - 1e-3))},
         {(kR - 1e-3) / kR, std::sqrt(kR * kR - (kR - 1e-3) * (kR - 1e-3)) / kR},
         Reflect({0, -kSpeed}, {(kR - 1e-3) / kR, std::sqrt(kR * kR - (kR - 1e-3) * (kR - 1e-3)) / kR}),
         {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Geometry g;
        int owner = 0;
        for (auto& [piece, at] : c.bricks) AddBrick(g, piece, at, owner++);
        g.Build();
        Flight run = Fly(g, c.start, c.velocity, c.dt);
        ASSERT_EQ(int(run.contacts.size()), c.contacts);
        EXPECT_NEAR(run.v.x, c.velocityAfter.x, 1e-6);
        EXPECT_NEAR(run.v.y, c.velocityAfter.y, 1e-6);
        if (c.contacts == 0) {
            EXPECT_NEAR(run.p.x, c.end.x, 1e-6);
            EXPECT_NEAR(run.p.y, c.end.y, 1e-6);
            continue;
        }
        const Contact& k = run.contacts[0];
        EXPECT_EQ(k.shape, c.shape);
        EXPECT_NEAR(k.normal.x, c.normal.x, 1e-9);
        EXPECT_NEAR(k.normal.y, c.normal.y, 1e-9);
        V2 centre = k.point + k.normal * kR;
        EXPECT_NEAR(centre.x, c.centreAtContact.x, 1e-6);
        EXPECT_NEAR(centre.y, c.centreAtContact.y, 1e-6);
        EXPECT_NEAR(k.velocity.x, c.velocity.x, 1e-9);
        EXPECT_NEAR(k.velocity.y, c.velocity.y, 1e-9);
        if (c.end.x != 0 || c.end.y != 0) {
            EXPECT_NEAR(run.p.x, c.end.x, 2e-3);  // set off the surface by the solver's skin
            EXPECT_NEAR(run.p.y, c.end.y, 2e-3);
        }
    }
}

// A ball narrower than the gap between two bricks still goes through it; welding is only for
// gaps the ball cannot pass.
TEST(BallSolver, GapsWideEnoughForTheBallStayOpen) {
    Geometry g;
    AddBrick(g, Piece::Square, {-kCell / 2, 0}, 0);
    AddBrick(g, Piece::Square, {kCell / 2, 0}, 1);
    g.Build();
    const double gap = kCell - 2 * kHalf;  // 7.82
    Flight small = Fly(g, {0, 100}, {0, -kSpeed}, 0.2, gap / 2 - 0.5);
    EXPECT_TRUE(small.contacts.empty());
    EXPECT_NEAR(small.p.y, 100 - 240, 1e-6);
    Flight big = Fly(g, {0, 100}, {0, -kSpeed}, 0.2, kR);
    ASSERT_EQ(big.contacts.size(), 1u);
    EXPECT_EQ(big.contacts[0].normal, (V2{0, 1}));
}

// Two triangles in diagonal cells make one flat slope: their seam is welded, each edge reaching to
// the middle of the gap. A ball dropping steeply onto the last bit of one edge's reach meets it
// there, although its centre is then more than a radius beside either triangle's own box.
TEST(BallSolver, DiagonalSeamsHoldWhereTheyAreFarFromBothBricks) {
    Geometry g;
    AddBrick(g, Piece::BottomLeft, {0, 0}, 0);
    AddBrick(g, Piece::BottomLeft, {kCell, -kCell}, 1);
    g.Build();
    const double r = 12, s2 = std::sqrt(0.5);
    // Where the centre meets the slope: 5.3 past the first triangle's corner (half the gap is 5.53).
    const V2 foot{kHalf + 5.3 * s2, -kHalf - 5.3 * s2};
    const V2 meet = foot + V2{s2, s2} * r;
    ASSERT_GT(meet.x - kHalf, r + 0.01);             // beside the first triangle's box
    ASSERT_GT(meet.y - (-kCell + kHalf), r + 0.01);  // above the second's
    const V2 v{100, -1000};
    Flight run = Fly(g, meet - v * 0.0012, v, 0.02, r);
    ASSERT_EQ(run.contacts.size(), 1u);
    EXPECT_NEAR(run.contacts[0].normal.x, s2, 1e-9);
    EXPECT_NEAR(run.contacts[0].normal.y, s2, 1e-9);
    EXPECT_LE(g.Depth(run.p, r, kAll), 0);
    EXPECT_GT(Dot(run.v, V2{s2, s2}), 0);
}

// Random boards of squares and triangles, random shots: after every step the ball is outside every
// brick and inside the walls, its speed is unchanged, and every contact names one shape that the
// ball touches right there. On boards of whole rows of squares every bounce is flat.
TEST(BallSolver, RandomShotsNeverEndInsideAndCountEachContactOnce) {
    uint32_t seed = 2027;
    int totalContacts = 0, slopes = 0, corners = 0;
    for (int board = 0; board < 40; ++board) {
        SCOPED_TRACE("board " + std::to_string(board));
        const bool rowsOnly = board % 4 == 0;
        Geometry g;
        int owner = 0;
        AddWalls(g, owner);
        for (int row = 0; row < 8; ++row) {
            bool fullRow = rowsOnly && row % 3 == 1;
            for (int col = 0; col < 9; ++col) {
                if (rowsOnly && !fullRow) continue;
                if (!rowsOnly && Next(seed) % 100 < 45) continue;
                Piece p = rowsOnly ? Piece::Square : Piece(Next(seed) % 5);
                AddBrick(g, p, CellCenter(row, col), owner++);
            }
        }
        g.Build();
        for (int shot = 0; shot < 6; ++shot) {
            double a = (10 + double(Next(seed) % 16000) / 100) * M_PI / 180;
            V2 p{kLeft + kR + 1 + double(Next(seed) % 1000) / 1000 * (kRight - kLeft - 2 * kR - 2), kBottom + kR + 5};
            V2 v{kSpeed * std::cos(a), kSpeed * std::sin(a)};
            for (int step = 0; step < 600; ++step) {
                std::vector<Contact> contacts;
                Advance(g, p, v, kR, kAll, 0.02, contacts);
                ASSERT_NEAR(Len(v), kSpeed, 1e-6 * kSpeed);
                ASSERT_GE(p.x, kLeft + kR - 1e-2);
                ASSERT_LE(p.x, kRight - kR + 1e-2);
                ASSERT_GE(p.y, kBottom + kR - 1e-2);
                ASSERT_LE(p.y, kTop - kR + 1e-2);
                for (size_t s = 0; s < g.ShapeCount(); ++s)
                    ASSERT_GT(Geometry::SignedDistance(g.ShapeAt(int(s)), p), kR - 1e-2) << "inside shape " << s;
                for (const Contact& k : contacts) {
                    ++totalContacts;
                    ASSERT_GE(k.shape, 0);
                    // The contact point is on the named shape, or within half the gap of a welded
                    // seam (a diagonal one between triangles is the widest).
                    double d = Geometry::SignedDistance(g.ShapeAt(k.shape), k.point);
                    ASSERT_LT(std::fabs(d), (kCell - 2 * kHalf) * std::sqrt(0.5) + 1e-6);
                    // No other shape is nearer to where the ball touched.
                    for (size_t s = 0; s < g.ShapeCount(); ++s)
                        if (int(s) != k.shape)
                            ASSERT_GE(Geometry::SignedDistance(g.ShapeAt(int(s)), k.point), -1e-6);
                    const bool axis = std::fabs(k.normal.x) < 1e-12 || std::fabs(k.normal.y) < 1e-12;
                    const bool diagonal = std::fabs(std::fabs(k.normal.x) - std::sqrt(0.5)) < 1e-9;
                    if (rowsOnly) ASSERT_TRUE(axis) << "n = " << k.normal.x << ", " << k.normal.y;
                    slopes += diagonal;
                    corners += !axis && !diagonal;
                }
                if (p.y < kBottom + kR + 1e-2 && v.y < 0) break;
            }
        }
    }
    // The boards were rich enough to try every kind of surface.
    EXPECT_GT(totalContacts, 2000);
    EXPECT_GT(slopes, 50);
    EXPECT_GT(corners, 50);
}

// Triggers: a ball crossing an item within one step still touches it; a ball passing beside it
// does not. Welding leaves triggers alone.
TEST(BallSolver, TriggersAreSweptNotSampled) {
    Geometry g;
    int item = g.AddCircle({0, 0}, 22, 10, true, 0);
    g.Build();
    struct Case {
        V2 a, b;
        bool touches;
    };
    const Case cases[] = {{{-40, 0}, {40, 0}, true},  // right through, both ends outside the item
                          {{-40, 35.9}, {40, 35.9}, true},
                          {{-40, 36.1}, {40, 36.1}, false},
                          {{100, 100}, {100, 100}, false},
                          {{10, 10}, {10, 10}, true}};
    for (const Case& c : cases) {
        int seen = 0;
        g.ForTriggersTouching(c.a, c.b, kR, kAll, [&](int s) { seen += s == item; });
        EXPECT_EQ(seen, c.touches ? 1 : 0) << c.a.x << "," << c.a.y;
    }
    // A layer outside the mask is not seen.
    int seen = 0;
    g.ForTriggersTouching({-40, 0}, {40, 0}, kR, ~(1u << 10), [&](int) { ++seen; });
    EXPECT_EQ(seen, 0);
}

// Put inside a brick (by code, or a brick moved onto it), a ball comes out by the shortest way.
TEST(BallSolver, PushOutLeavesByTheShortestWay) {
    Geometry g;
    AddBrick(g, Piece::Square, {0, 0}, 0);
    g.Build();
    V2 p{10, kHalf + 3};  // 11 units deep through the top face
    V2 n;
    int shape = -1;
    ASSERT_TRUE(g.PushOut(p, kR, kAll, n, shape));
    EXPECT_EQ(shape, 0);
    EXPECT_EQ(n, (V2{0, 1}));
    EXPECT_NEAR(p.y, kHalf + kR, 1e-2);
    EXPECT_LE(g.Depth(p, kR, kAll), 0);
    V2 outside{100, 100};
    EXPECT_FALSE(g.PushOut(outside, kR, kAll, n, shape));
}

// The free-flight shortcut: a step it calls clear meets no solid shape and no trigger, and a ball
// beside a wall (in the wall's cells, not near the wall) still flies free.
TEST(BallSolver, ClearPathsMeetNothing) {
    uint32_t seed = 99;
    int clear = 0, blocked = 0;
    for (int board = 0; board < 10; ++board) {
        Geometry g;
        int owner = 0;
        AddWalls(g, owner);
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 9; ++col) {
                const uint32_t k = Next(seed) % 100;
                if (k < 40) AddBrick(g, Piece(Next(seed) % 5), CellCenter(row, col), owner++);
                else if (k < 50) g.AddCircle(CellCenter(row, col), 20, 10, true, owner++);
            }
        g.Build();
        for (int i = 0; i < 4000; ++i) {
            V2 p{kLeft + double(Next(seed) % 10000) / 10000 * (kRight - kLeft),
                 kBottom + double(Next(seed) % 10000) / 10000 * (kTop - kBottom)};
            const double a = double(Next(seed) % 36000) / 100 * M_PI / 180;
            const double len = double(Next(seed) % 6000) / 100;
            const V2 d{len * std::cos(a), len * std::sin(a)};
            if (!g.PathClear(p, d, kR)) {
                ++blocked;
                continue;
            }
            ++clear;
            Hit hit;
            ASSERT_FALSE(g.Sweep(p, d, kR, kAll, hit)) << p.x << "," << p.y;
            int triggers = 0;
            g.ForTriggersTouching(p, p + d, kR, kAll, [&](int) { ++triggers; });
            ASSERT_EQ(triggers, 0) << p.x << "," << p.y;
        }
    }
    EXPECT_GT(clear, 1000);
    EXPECT_GT(blocked, 1000);

    // Small shapes strewn anywhere, not on the brick grid, so that they sit in every part of the
    // lookup's cells: whenever a shape's box comes within the ball's radius of a step's box, the
    // step is not clear.
    for (int board = 0; board < 10; ++board) {
        Geometry g;
        std::vector<V2> centers;
        for (int k = 0; k < 60; ++k) {
            centers.push_back({kLeft + double(Next(seed) % 10000) / 10000 * (kRight - kLeft),
                               kBottom + double(Next(seed) % 10000) / 10000 * (kTop - kBottom)});
            g.AddCircle(centers.back(), 2, 9, k % 4 == 0, k);
        }
        g.Build();
        int near = 0;
        for (int i = 0; i < 4000; ++i) {
            V2 p{kLeft + double(Next(seed) % 10000) / 10000 * (kRight - kLeft),
                 kBottom + double(Next(seed) % 10000) / 10000 * (kTop - kBottom)};
            const V2 d{double(Next(seed) % 6000) / 100 - 30, double(Next(seed) % 6000) / 100 - 30};
            bool meets = false;
            for (V2 c : centers)
                meets |= c.x + 2 >= std::min(p.x, p.x + d.x) - kR &&
                         c.x - 2 <= std::max(p.x, p.x + d.x) + kR &&
                         c.y + 2 >= std::min(p.y, p.y + d.y) - kR && c.y - 2 <= std::max(p.y, p.y + d.y) + kR;
            near += meets;
            if (meets)
                ASSERT_FALSE(g.PathClear(p, d, kR)) << p.x << "," << p.y << " by " << d.x << "," << d.y;
        }
        EXPECT_GT(near, 100);
    }

    Geometry walls;
    int owner = 0;
    AddWalls(walls, owner);
    walls.Build();
    EXPECT_TRUE(walls.PathClear({kLeft + 40, 0}, {0, 20}, kR));
    EXPECT_FALSE(walls.PathClear({kLeft + kR + 0.5, 0}, {-1, 20}, kR));
}
