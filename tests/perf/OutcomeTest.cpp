// Speed work must not change how the game plays: a fixed seed and the same aims give the same balls
// in flight, board, floor and score as before it. The expected values were recorded from the tree
// before the frame-cost work (bench_record_outcome prints the full record for a diff), playing the
// catalogue rows of that time (fixtures/catalogue_rows.txt), so a rebalanced catalogue leaves them valid.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../bench/LevelPlay.h"

namespace {
// Rows as "id|colorful|maxvalue|balls|target|types|values|colours".
std::map<int, DataLevel> FixtureRows() {
    std::map<int, DataLevel> rows;
    std::ifstream in(std::string(PELLORIA_TEST_DIR) + "/fixtures/catalogue_rows.txt");
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string part; std::getline(ss, part, '|');) f.push_back(part);
        if (f.size() != 8) continue;
        rows[std::stoi(f[0])] = DataLevel(std::stoi(f[0]), std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]),
                                          std::stoi(f[4]), f[5], f[6], f[7]);
    }
    return rows;
}
}  // namespace

// Box2D's outcomes are the ones recorded before the ball solver; the ball solver's were recorded
// when it came, the same on release and sanitized builds.
TEST(Outcome, FixedSeedAndAimsPlayAsBefore) {
    const auto rows = FixtureRows();
    struct Case {
        engine::PhysicsEngine physics;
        int level;  // counted from 1
        uint64_t seed;
        std::vector<float> angles;
        std::vector<int> scores;  // after each shot
        uint64_t fingerprint;     // of the whole record
    };
    using engine::PhysicsEngine;
    const std::vector<Case> cases = {
        {PhysicsEngine::Box2D, 1, 7, {80, 60, 120}, {150, 600, 700}, 11735657516235720389ull},
        {PhysicsEngine::Box2D, 880, 7, {100, 70}, {5610, 7710}, 15620030646538620506ull},
        {PhysicsEngine::Balls, 1, 7, {80, 60, 120}, {150, 700, 1150}, 1436967304031642677ull},
        {PhysicsEngine::Balls, 880, 7, {100, 70}, {660, 4440}, 9960948257384839308ull},
    };
    const PhysicsEngine before = engine::PhysicsWorld::DefaultEngine();
    struct Restore {
        PhysicsEngine e;
        ~Restore() { engine::PhysicsWorld::SetDefaultEngine(e); }
    } restore{before};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(engine::PhysicsEngineName(c.physics)) + " level " + std::to_string(c.level));
        engine::PhysicsWorld::SetDefaultEngine(c.physics);
        std::string record, error;
        auto row = rows.find(c.level - 1);
        ASSERT_NE(row, rows.end()) << "no fixture row";
        ASSERT_TRUE(levelplay::RecordOutcome(c.level - 1, c.seed, c.angles, record, error, &row->second)) << error;
        std::vector<int> scores;
        for (size_t at = record.find("\"score\":"); at != std::string::npos; at = record.find("\"score\":", at + 1))
            scores.push_back(std::stoi(record.substr(at + 8)));
        EXPECT_EQ(scores, c.scores);
        EXPECT_EQ(levelplay::Fingerprint(record), c.fingerprint) << record;
    }
}
