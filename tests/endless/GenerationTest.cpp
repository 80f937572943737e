// Floor generation of the endless board: the rows a floor number is due, checked over many draws of
// the game's seeded generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "play/endless/UIBoardEndless.h"

namespace {

using Row = std::vector<int>;
int Count(const Row& row, int code) { return int(std::count(row.begin(), row.end(), code)); }
int Bricks(const Row& row) { return Count(row, 1) + Count(row, -1) + Count(row, 19); }
int Specials(const Row& row) { return Count(row, -1) + Count(row, 19); }
bool Has(const Row& row, int code) { return Count(row, code) > 0; }

// The brick count bounds of the table (upper excluded), before the keeping-up bonus.
std::pair<int, int> Bounds(int f) {
    if (f < 6) return {1, 2};
    if (f <= 30) return {1, 3};
    if (f <= 50) return {2, 3};
    if (f <= 80) return {2, 4};
    if (f <= 100) return {3, 4};
    if (f <= 120) return {3, 5};
    if (f <= 150) return {4, 6};
    if (f <= 200) return {4, 7};
    return {4, 8};
}

// Items a floor number may get besides the extra ball.
std::set<int> AllowedItems(int n) {
    if (n % 3 == 0) return {5};
    if (n % 4 == 0) return n >= 8 ? std::set<int>{6, 7, 8, 9} : std::set<int>{6};
    if (n % 5 == 0) return n >= 15 ? std::set<int>{3, 7, 8, 9} : std::set<int>{3};
    if (n % 7 == 0) return {10};
    return {};
}

struct Generated {
    std::vector<Row> types, values;
};

// A game where no brick is ever hit: each floor sees the one below it as it was generated.
Generated Generate(uint64_t seed, int floors) {
    engine::Random::InitState(seed);
    Generated g;
    int last = 0;
    for (int f = 0; f < floors; ++f) {
        const int newest = g.types.empty() ? 0 : UIBoardEndless::CountPlainBricks(g.types.back());
        Row types = UIBoardEndless::GetFloorList(f, newest, last);
        g.values.push_back(UIBoardEndless::GetFloorValueList(f, types));
        if (f == 0) last = UIBoardEndless::CountPlainBricks(types);
        g.types.push_back(std::move(types));
    }
    return g;
}

TEST(EndlessGeneration, TenThousandFloorsKeepTheRowRulesAndRepeatForASeed) {
    constexpr int kFloors = 10000;
    const Generated g = Generate(20261224, kFloors);
    const std::set<int> allowed = {0, 1, -1, 19, 2, 3, 5, 6, 7, 8, 9, 10};
    int last = 0;
    for (int f = 0; f < kFloors; ++f) {
        SCOPED_TRACE("floor index " + std::to_string(f));
        const Row& t = g.types[size_t(f)];
        const Row& v = g.values[size_t(f)];
        const int n = f + 1;
        ASSERT_EQ(t.size(), 9u);
        ASSERT_EQ(v.size(), 9u);
        for (int code : t) ASSERT_TRUE(allowed.count(code)) << code;
        ASSERT_LE(Specials(t), 3);
        if (n < 3) ASSERT_EQ(Specials(t), 0);
        // The extra ball always finds a free cell: a row has at most eight bricks.
        ASSERT_EQ(Count(t, 2), 1);
        const std::set<int> items = AllowedItems(n);
        for (int code : {3, 5, 6, 7, 8, 9, 10})
            if (Has(t, code)) ASSERT_TRUE(items.count(code)) << "item " << code;
        if (n % 5 == 0 && n % 3 != 0 && n % 4 != 0) ASSERT_EQ(Count(t, 3), 1) << "a coin is due";
        if (n % 7 == 0 && n % 3 != 0 && n % 4 != 0 && n % 5 != 0) ASSERT_EQ(Count(t, 10), 1);

        // Bricks: the table's bounds, one more at both ends for a player keeping up (no brick is hit
        // here, so only the empty first floors give the bonus). An item may take a brick's cell.
        const int newest = f == 0 ? 0 : UIBoardEndless::CountPlainBricks(g.types[size_t(f - 1)]);
        const bool bonus = f >= 6 && (last > 0 ? double(newest) / last < 0.5 : newest == 0);
        auto [lo, hi] = Bounds(f);
        if (bonus) ++lo, ++hi;
        ASSERT_LE(Bricks(t), hi - 1);
        const int placedItems = 9 - Count(t, 0) - Bricks(t) - 1;
        ASSERT_GE(Bricks(t) + placedItems, lo);
        if (f == 0) last = UIBoardEndless::CountPlainBricks(t);

        // Values: the floor number, some plain bricks doubled on every fifth floor from 20.
        int doubled = 0;
        for (size_t c = 0; c < 9; ++c) {
            if (v[c] == 2 * n && t[c] == 1) {
                ++doubled;
                continue;
            }
            ASSERT_EQ(v[c], n) << "column " << c;
        }
        const int plain = Count(t, 1);
        int expected = 0;
        if (f >= 16 && n % 5 == 0 && plain > 0) {
            if (n <= 50) expected = 1;
            else if (n >= 55 && plain >= 2) expected = plain / 2;
        }
        ASSERT_EQ(doubled, expected);
    }

    // The same seed gives the same rows; another seed does not.
    const Generated again = Generate(20261224, kFloors);
    EXPECT_EQ(again.types, g.types);
    EXPECT_EQ(again.values, g.values);
    EXPECT_NE(Generate(7, 200).types, Generate(8, 200).types);
}

TEST(EndlessGeneration, BrickCountFollowsTheTableAndTheKeepingUpBonus) {
    struct Case {
        const char* what;
        int floorIndex, newest, last;
        int lo, hi;  // smallest and largest count seen
    };
    const Case cases[] = {
        {"below floor index 6: always one", 5, 0, 0, 1, 1},
        {"floor index 6, nothing broken", 6, 2, 2, 1, 2},
        {"floor index 6, over an empty start (0 / 0)", 6, 0, 0, 2, 3},
        {"a positive count over 0 gives no bonus", 6, 1, 0, 1, 2},
        {"a game from checkpoint 7: the floor below is empty", 6, 0, 3, 2, 3},
        {"a game from checkpoint 40: the floor below is empty", 39, 0, 2, 3, 3},
        {"exactly half left: no bonus", 40, 2, 4, 2, 2},
        {"under half left: bonus", 40, 1, 4, 3, 3},
        {"floor index 51", 51, 3, 3, 2, 3},
        {"floor index 100", 100, 3, 3, 3, 3},
        {"floor index 150", 150, 5, 5, 4, 5},
        {"floor index 201", 201, 5, 5, 4, 7},
        {"floor index 201 with the bonus: eight at most", 201, 0, 5, 5, 8},
    };
    engine::Random::InitState(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int lo = 100, hi = -1;
        for (int i = 0; i < 400; ++i) {
            const int k = UIBoardEndless::GetRandomBrickNum(c.floorIndex, c.newest, c.last);
            lo = std::min(lo, k);
            hi = std::max(hi, k);
        }
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
    }
}

TEST(EndlessGeneration, FloorsTheRulesSingleOut) {
    // Over many seeds, each floor shows only what it is due and, across the seeds, what it may get.
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        engine::Random::InitState(seed);
        // Floor 1: one brick of value 1 (code 1) and one extra ball, nothing else.
        Row first = UIBoardEndless::GetFloorList(0, 0, 0);
        EXPECT_EQ(Count(first, 1), 1);
        EXPECT_EQ(Count(first, 2), 1);
        EXPECT_EQ(Count(first, 0), 7);
        EXPECT_EQ(UIBoardEndless::GetFloorValueList(0, first), Row(9, 1));
        // Floor 3 with nothing broken: a single brick, special only by the draw.
        Row third = UIBoardEndless::GetFloorList(2, 1, 1);
        EXPECT_EQ(Bricks(third), 1);
        // Floor 12 (divisible by 3 and 4): only the double-life chance.
        Row twelfth = UIBoardEndless::GetFloorList(11, 1, 1);
        for (int code : {3, 6, 7, 8, 9, 10}) EXPECT_FALSE(Has(twelfth, code)) << code;
        // Floor 14: an extra ball and a cross laser.
        Row fourteenth = UIBoardEndless::GetFloorList(13, 1, 1);
        EXPECT_EQ(Count(fourteenth, 2), 1);
        EXPECT_EQ(Count(fourteenth, 10), 1);
        // Floor 15 (divisible by 3 and 5): the double-life chance, never a coin.
        EXPECT_FALSE(Has(UIBoardEndless::GetFloorList(14, 1, 1), 3));
    }
    // The chances do come up across the seeds.
    int doubleLives = 0, thirdSpecial = 0;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        engine::Random::InitState(seed);
        doubleLives += Has(UIBoardEndless::GetFloorList(11, 1, 1), 5);
        const Row third = UIBoardEndless::GetFloorList(2, 1, 1);
        thirdSpecial += Specials(third);
    }
    EXPECT_GT(doubleLives, 100);
    EXPECT_LT(doubleLives, 200);
    EXPECT_GT(thirdSpecial, 30);
}

TEST(EndlessGeneration, ValuesDoubleOnFloorsTwentyAndSixty) {
    struct Case {
        const char* what;
        int floorIndex;
        Row types;
        int doubled;  // code-1 cells at twice the floor number
    };
    const Case cases[] = {
        {"floor 20, three plain bricks: one doubled", 19, {1, 0, 1, 2, 0, 0, 1, 0, 0}, 1},
        {"floor 20, only shaped bricks: none", 19, {19, 0, -1, 2, 0, 0, 0, 0, 0}, 0},
        {"floor 15 is too low", 14, {1, 1, 0, 2, 0, 0, 0, 0, 0}, 0},
        {"floor 50, the last single doubling", 49, {1, 1, 1, 2, 0, 0, 0, 0, 0}, 1},
        {"floor 55, one plain brick: none", 54, {1, 0, 0, 2, 0, 0, 0, 0, 0}, 0},
        {"floor 60, four plain bricks: two", 59, {1, 1, 0, 2, 1, 0, 1, 0, 19}, 2},
        {"floor 60, five plain bricks: two", 59, {1, 1, 1, 2, 1, 0, 1, 0, 0}, 2},
        {"floor 61 is not a fifth floor", 60, {1, 1, 1, 2, 1, 0, 1, 0, 0}, 0},
    };
    engine::Random::InitState(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int draw = 0; draw < 50; ++draw) {
            const Row v = UIBoardEndless::GetFloorValueList(c.floorIndex, c.types);
            const int n = c.floorIndex + 1;
            int doubled = 0;
            for (size_t i = 0; i < 9; ++i) {
                if (v[i] == 2 * n) {
                    EXPECT_EQ(c.types[i], 1) << "only plain bricks double";
                    ++doubled;
                } else {
                    EXPECT_EQ(v[i], n);
                }
            }
            EXPECT_EQ(doubled, c.doubled);
        }
    }
}

TEST(EndlessGeneration, AnItemWithoutAnEmptyCellReplacesABrickButNeverTheLastOne) {
    struct Case {
        const char* what;
        Row row;
        bool inserted;
    };
    const Case cases[] = {
        {"eight bricks and an extra ball, a coin due", {1, -1, 1, 1, 2, 1, -4, 1, 1}, true},
        {"a free cell takes it", {1, 1, 0, 1, 2, 1, 1, 1, 1}, true},
        {"full, one plain brick among shaped ones of the larger kind", {19, 19, 1, 19, 2, 19, 19, 19, 19}, false},
        {"full, no brick to replace", {19, 19, 19, 19, 2, 19, 19, 19, 19}, false},
    };
    engine::Random::InitState(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int draw = 0; draw < 30; ++draw) {
            Row row = c.row;
            UIBoardEndless::InsertIntoFloorList(row, 3);
            ASSERT_EQ(Count(row, 3), c.inserted ? 1 : 0);
            if (!c.inserted) continue;
            // Exactly one cell changed, and it held a free cell or a plain or small-shaped brick.
            int changed = 0;
            for (size_t i = 0; i < 9; ++i)
                if (row[i] != c.row[i]) {
                    ++changed;
                    const bool free = std::count(c.row.begin(), c.row.end(), 0) > 0;
                    if (free) EXPECT_EQ(c.row[i], 0);
                    else EXPECT_TRUE(c.row[i] == 1 || (c.row[i] <= -1 && c.row[i] >= -4)) << c.row[i];
                    EXPECT_NE(c.row[i], 2);
                }
            EXPECT_EQ(changed, 1);
        }
    }
}

}  // namespace
