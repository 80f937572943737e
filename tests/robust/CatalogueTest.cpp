// The player's copy of the level catalogue is checked when it is opened and refreshed from the packaged
// one, achievement rows kept; without a copy the packaged one is read as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../shell/TempDataDir.h"
#include "data/DataLevel.h"
#include "data/DataLevelAchievement.h"
#include "data/LevelDatabase.h"
#include "data/LevelValidation.h"
#include "engine/Engine.h"
#include "engine/Sql.h"

namespace fs = std::filesystem;

namespace {

// Members are destroyed in reverse order, so eng goes before dir, the folder its files live in.
class CatalogueTest : public ::testing::Test {
protected:
    // Gives 0 when the packaged catalogue is not found or cannot be opened; the test on damaged
    // copies turns that into a failure by asking for at least 100 rows.
    size_t PackagedRows() {
        engine::Sql db;
        const auto packaged = level_database::FindPackaged();
        if (!packaged || !db.Open(packaged->string(), engine::SqlOpenMode::ReadOnly)) return 0;
        return db.Query<DataLevel>("SELECT * FROM DataLevel").size();
    }
    std::string Copy() { return (dir.path / "levels.db").string(); }

    TempDataDir dir;
    engine::Engine eng;
};

// Runs each kind of damage through the same cycle: open to create the copy, store one achievement,
// damage the copy, open it again. The second open has to bring back the full catalogue, whatever
// was done to the first.
TEST_F(CatalogueTest, ADamagedCopyIsRefreshedAndKeepsItsAchievements) {
    const size_t rows = PackagedRows();
    ASSERT_GE(rows, 100u) << "the packaged catalogue is built with the tests";
    struct Case {
        const char* name;
        // A case sets one of the two functions and leaves the other empty. SQL damage needs the
        // open connection, while damage to raw bytes has to wait until that connection is gone.
        std::function<void(engine::Sql&)> damage;  // on the open copy
        std::function<void(const std::string&)> damageFile;  // or on the closed file
        // False for the two cases that damage the file itself, where the test does not ask for the
        // achievement row to survive.
        bool achievementsKept = true;
    };
    const std::vector<Case> cases = {
        {"rows deleted", [](engine::Sql& db) { db.Execute("DELETE FROM DataLevel WHERE level_id BETWEEN 10 AND 20"); }},
        {"row 0 deleted", [](engine::Sql& db) { db.Execute("DELETE FROM DataLevel WHERE level_id = 0"); }},
        {"the table emptied", [](engine::Sql& db) { db.Execute("DELETE FROM DataLevel"); }},
        {"the table dropped", [](engine::Sql& db) { db.Execute("DROP TABLE DataLevel"); }},
        {"wrong columns", [](engine::Sql& db) {
             db.Execute("DROP TABLE DataLevel");
             // The table exists and has a row 0, so looking merely for the table or for its first
             // row would accept this copy. What gives it away is the missing columns.
             db.Execute("CREATE TABLE DataLevel (level_id INTEGER PRIMARY KEY, stuff TEXT)");
             db.Execute("INSERT INTO DataLevel (level_id, stuff) VALUES (0, 'x')");
         }},
        {"ids shifted", [](engine::Sql& db) { db.Execute("UPDATE DataLevel SET level_id = level_id + 5000"); }},
        {"a row that cannot be played", [](engine::Sql& db) { db.Execute("UPDATE DataLevel SET ball_count = 0 WHERE level_id = 7"); }},
        {"a garbage grid", [](engine::Sql& db) { db.Execute("UPDATE DataLevel SET brick_type = 'garbage' WHERE level_id = 3"); }},
        {"a damaged page", nullptr, [](const std::string& path) {
             // Opening for both reading and writing overwrites in place; opening for writing alone
             // would empty the file first and turn this into the empty file case.
             std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
             // The junk covers bytes 12288 to 28671. The start of the file, with the SQLite
             // header, stays intact, so the file still looks like a database from its first bytes.
             f.seekp(4096 * 3);
             const std::string junk(4096 * 4, '\x5a');
             f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         }, false},
        {"an empty file", nullptr, [](const std::string& path) { fs::resize_file(path, 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts a case without any copy, so neither damage nor achievements carry over from the
        // case before.
        fs::remove_all(dir.path);
        fs::create_directories(dir.path);
        {
            // This scope ends the first connection before the file is damaged and opened again.
            engine::Sql db;
            ASSERT_TRUE(OpenPlayerLevelDatabase(db, Copy()));
            db.CreateTable<DataLevelAchievement>();
            // Execute returns the number of rows changed, so 1 confirms that the achievement was
            // stored before the damage is done.
            ASSERT_EQ(db.Execute("INSERT OR REPLACE INTO DataLevelAchievement (level_id, level_score, level_rank) "
                                 "VALUES (?, ?, ?)", {42, 900, 3}), 1);
            if (c.damage) c.damage(db);
        }
        if (c.damageFile) c.damageFile(Copy());

        // Capturing starts after the first open, so a message about creating the copy cannot
        // satisfy the log check below.
        CapturedLog log(engine::LogLevel::Warning);
        engine::Sql db;
        ASSERT_TRUE(OpenPlayerLevelDatabase(db, Copy()));
        const auto levels = db.Query<DataLevel>("SELECT * FROM DataLevel ORDER BY level_id ASC");
        ASSERT_EQ(levels.size(), rows);
        for (size_t i = 0; i < levels.size(); ++i) {
            // The rows are sorted by id, so this asks for the ids 0 to rows - 1 without a gap or a
            // shift. With ids moved up by 5000 the count would still match, but the first row
            // would fail here.
            ASSERT_EQ(levels[i].level_id, static_cast<int>(i));
            ASSERT_TRUE(LevelRowProblems(levels[i]).empty()) << i;
        }
        // The catalogue's own check must agree with the row by row one, given the packaged row
        // count as the size to expect.
        EXPECT_TRUE(level_database::CheckCatalogue(db, rows).empty());
        if (c.achievementsKept) {
            const auto kept = db.Query<DataLevelAchievement>("SELECT * FROM DataLevelAchievement");
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(kept[0], DataLevelAchievement(42, 900, 3));
        }
        EXPECT_TRUE(log.Contains("refresh") || log.Contains("damaged")) << (log.lines.empty() ? "" : log.lines[0]);
        // Writable again: the game records results in it.
        db.CreateTable<DataLevelAchievement>();  // as the level manager does on open
        // Level 1 has no achievement yet, so a result of 1 means a new row really went into the
        // refreshed copy.
        EXPECT_EQ(db.Execute("INSERT OR REPLACE INTO DataLevelAchievement (level_id, level_score, level_rank) "
                             "VALUES (?, ?, ?)", {1, 10, 1}), 1);
    }
}

TEST_F(CatalogueTest, WithoutACopyThePackagedCatalogueIsReadAsItIs) {
    // The copy's folder cannot exist: a file stands where it should be.
    std::ofstream(dir.path / "blocked") << "x";
    // The path leads through a regular file, so neither the folder nor the copy can be created and
    // the open has to fall back on the packaged catalogue.
    const std::string path = (dir.path / "blocked" / "levels.db").string();
    CapturedLog log(engine::LogLevel::Error);
    engine::Sql db;
    ASSERT_TRUE(OpenPlayerLevelDatabase(db, path));
    EXPECT_EQ(db.Query<DataLevel>("SELECT * FROM DataLevel").size(), PackagedRows());
    EXPECT_TRUE(log.Contains("read-only")) << (log.lines.empty() ? "" : log.lines[0]);
    // A copy that could not be made is a different matter from a damaged one, and the log must not
    // mix them up.
    EXPECT_FALSE(log.Contains("damaged"));
}

TEST(LevelRows, BadValuesAreRefused) {
    // One row of nine cells: semicolons part the cells and commas part the rows. It is static so
    // that the lambdas below can use it without a capture.
    static const std::string row = "1;1;1;1;1;1;1;1;1";
    // This level must pass before the cases run; otherwise a problem found later might not come
    // from the one field a case changes.
    const DataLevel good(0, 0, 5, 3, 100, row, row, row);
    ASSERT_TRUE(LevelRowProblems(good).empty());
    struct Case {
        const char* name;
        std::function<void(DataLevel&)> change;
        std::string reason;
    };
    // The type codes 21 and -5 lie just outside the range -4 to 20 that is checked at the end, so
    // the two together pin both ends of it.
    const std::vector<Case> cases = {
        {"no ball", [](DataLevel& l) { l.ball_count = 0; }, "ball count 0"},
        {"negative balls", [](DataLevel& l) { l.ball_count = -4; }, "ball count -4"},
        {"target 0", [](DataLevel& l) { l.target_score = 0; }, "target score 0"},
        {"colourful 2", [](DataLevel& l) { l.level_colorful = 2; }, "colourful flag 2"},
        {"negative maximum", [](DataLevel& l) { l.level_maxvalue = -1; }, "maximum value -1"},
        {"unknown type code", [](DataLevel& l) { l.brick_type = "1;1;1;21;1;1;1;1;1"; }, "unknown type code 21"},
        {"unknown negative code", [](DataLevel& l) { l.brick_type = "1;1;1;1;1;1;1;1;-5"; }, "unknown type code -5"},
        {"negative value", [](DataLevel& l) { l.brick_value = "1;1;-3;1;1;1;1;1;1"; }, "negative value -3"},
        {"garbage grid", [](DataLevel& l) { l.brick_type = "garbage"; }, "type grid"},
        {"empty grid", [](DataLevel& l) { l.brick_type = l.brick_value = ""; }, "no row"},
        {"grids of two shapes", [](DataLevel& l) { l.brick_value = row + "," + row; }, "value grid has 2 rows"},
        {"colour grid short on a colourful level", [](DataLevel& l) { l.level_colorful = 1; l.brick_colorhex = "a;b"; }, "colour grid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataLevel l = good;
        c.change(l);
        const auto problems = LevelRowProblems(l);
        ASSERT_FALSE(problems.empty());
        // The reason has to be part of the first problem reported, so a case cannot pass because
        // of some other complaint listed later.
        EXPECT_NE(problems[0].find(c.reason), std::string::npos) << problems[0];
    }
    // Every known code plays; the endless-only bricks are empty cells on a level board.
    for (int code = -4; code <= 20; ++code) EXPECT_TRUE(IsKnownLevelTypeCode(code)) << code;
}

}  // namespace
