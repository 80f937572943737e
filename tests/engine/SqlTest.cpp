/*
 * Exercises the Sql wrapper against real SQLite files, each test in its own temporary folder.
 * Record structs tie column names to members in DescribeTable; CreateTable derives the schema from
 * that description, and Query uses it to fill records from result rows. Execute binds positional
 * parameters and returns the number of changed rows, or -1 on failure. The fixture opens the
 * database and collects warnings and errors, so tests can demand silence on success and a single
 * line on failure.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Sql.h"

namespace fs = std::filesystem;
using engine::Sql;
using engine::SqlColumn;
using engine::SqlValue;

namespace {

// A record with integer and text columns. The order of the Column calls is the order of the
// columns in the CREATE TABLE text that a test compares literally, so moving a line here changes
// the expected schema.
struct Level {
    int level_id = 0;
    int level_colorful = 0;
    int level_maxvalue = 0;
    int ball_count = 0;
    int target_score = 0;
    std::string brick_type;
    std::string brick_value;
    std::string brick_colorhex;
    static void DescribeTable(engine::SqlTable<Level>& t) {
        t.Name("DataLevel");
        // The primary key is what makes INSERT OR REPLACE overwrite a level instead of adding a
        // second row with the same id.
        t.Column("level_id", &Level::level_id, SqlColumn::PrimaryKey);
        t.Column("level_colorful", &Level::level_colorful);
        t.Column("level_maxvalue", &Level::level_maxvalue);
        t.Column("ball_count", &Level::ball_count);
        t.Column("target_score", &Level::target_score);
        // The third argument can also be a type text, which replaces the default type of the
        // member. SQLite does not enforce the length 140, so longer texts are stored whole.
        t.Column("brick_type", &Level::brick_type, "varchar(140)");
        t.Column("brick_value", &Level::brick_value, "varchar(140)");
        t.Column("brick_colorhex", &Level::brick_colorhex, "varchar(140)");
    }
};

// A small table for the tests on counts, failures and open modes. Its key on level_id makes a
// second plain INSERT of the same id fail.
struct Achievement {
    int level_id = 0;
    int level_score = 0;
    int level_rank = 0;
    static void DescribeTable(engine::SqlTable<Achievement>& t) {
        t.Name("DataLevelAchievement");
        t.Column("level_id", &Achievement::level_id, SqlColumn::PrimaryKey);
        t.Column("level_score", &Achievement::level_score);
        t.Column("level_rank", &Achievement::level_rank);
    }
};

// Reads DataLevel rows with fewer fields, one the table lacks, and other types.
struct LevelView {
    // The numeric and text defaults differ from what the tests insert, so a field the mapping left
    // alone can be told from one it filled.
    std::int64_t level_id = -1;
    double ball_count = -1;
    std::string brick_colorhex = "unset";
    int not_in_table = 42;
    bool level_colorful = false;
    static void DescribeTable(engine::SqlTable<LevelView>& t) {
        t.Name("DataLevel");
        t.Column("level_id", &LevelView::level_id, SqlColumn::PrimaryKey);
        t.Column("ball_count", &LevelView::ball_count);
        t.Column("brick_colorhex", &LevelView::brick_colorhex);
        t.Column("not_in_table", &LevelView::not_in_table);
        t.Column("level_colorful", &LevelView::level_colorful);
    }
};

// The placeholders are positional: the column order here must match the value list in InsertLevel.
const char* kInsertLevel =
    "INSERT OR REPLACE INTO DataLevel (level_id, level_colorful, level_maxvalue, ball_count, target_score, "
    "brick_type, brick_value, brick_colorhex) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";

// Gives each test an open, empty database. Members are shared by the test bodies, which may close
// and reopen db on the same path.
class SqlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer;
        // afterwards the string holds the name of the new folder.
        std::string pattern = (fs::temp_directory_path() / "pelloria-sql-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = (dir / "levels.db").string();
        engine::SetLogSink([this](engine::LogLevel level, const std::string& line) {
            // Warnings count as well as errors, so a test that expects an empty list also rules
            // out mere warnings.
            if (level >= engine::LogLevel::Warning) logged.push_back(line);
        });
        // The file does not exist yet in the fresh folder, so the default open mode has to create
        // it.
        ASSERT_TRUE(db.Open(path));
    }
    // Closes the connection before deleting its file, and drops the sink because it captures this.
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    void TearDown() override {
        db.Close();
        engine::SetLogSink(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Derives the remaining columns from the id so tests can predict them: id 3 stores
    // level_colorful 3 % 2 = 1, level_maxvalue 9 and target_score 300. Returns what Execute
    // returns, 1 for a stored row.
    int InsertLevel(int id, int ballCount, std::string type = "1;0", std::string colors = "#fff") {
        return db.Execute(kInsertLevel, {id, id % 2, 9, ballCount, 100 * id, type, "3;4", colors});
    }
    fs::path dir;
    std::string path;
    Sql db;
    std::vector<std::string> logged;
};

TEST_F(SqlTest, CreateTableReadsAsTheRecordDeclaresAndKeepsRows) {
    ASSERT_TRUE(db.CreateTable<Level>());
    ASSERT_TRUE(db.CreateTable<Achievement>());
    // Reads back the statement text SQLite keeps for each table, so quoting, spacing and type
    // names all have to match. Sorting by name puts DataLevel at index 0.
    auto schema = db.QueryRows("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name");
    ASSERT_EQ(schema.size(), 2u);
    EXPECT_EQ(schema[0]["sql"].AsText(),
              "CREATE TABLE \"DataLevel\" (\"level_id\" integer PRIMARY KEY, \"level_colorful\" integer, "
              "\"level_maxvalue\" integer, \"ball_count\" integer, \"target_score\" integer, "
              "\"brick_type\" varchar(140), \"brick_value\" varchar(140), \"brick_colorhex\" varchar(140))");
    EXPECT_EQ(
        schema[1]["sql"].AsText(),
        "CREATE TABLE \"DataLevelAchievement\" (\"level_id\" integer PRIMARY KEY, \"level_score\" integer, "
        "\"level_rank\" integer)");

    ASSERT_EQ(InsertLevel(7, 30), 1);
    // Creating a table that already exists must succeed and leave the row in it. The reopening
    // below repeats this with a mode that needs an existing file.
    ASSERT_TRUE(db.CreateTable<Level>());
    db.Close();
    db.Close();  // idempotent
    ASSERT_TRUE(db.Open(path, engine::SqlOpenMode::ReadWrite));
    ASSERT_TRUE(db.CreateTable<Level>());
    auto levels = db.Query<Level>("SELECT * FROM DataLevel");
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].ball_count, 30);
    EXPECT_TRUE(logged.empty());
}

TEST_F(SqlTest, ReplaceKeepsOneRowAndQueriesComeBackOrdered) {
    ASSERT_TRUE(db.CreateTable<Level>());
    // A grid text of several hundred characters, well past the declared varchar(140).
    std::string grid;
    // Builds 40 rows of 9 cells, with ';' between cells and ',' between rows. The 360 cells have
    // at least one digit each and need 320 + 39 separators, so the text has at least 719
    // characters.
    for (int row = 0; row < 40; ++row) {
        if (row) grid += ",";
        for (int c = 0; c < 9; ++c) {
            if (c) grid += ';';
            grid += std::to_string((row * 9 + c) % 37);
        }
    }
    ASSERT_GT(grid.size(), 500u);
    // Inserted out of order, so that the sorted result must come from ORDER BY.
    for (int id : {5, 1, 3}) ASSERT_EQ(InsertLevel(id, 10 + id), 1);
    // Replacing counts as one changed row, not as a delete plus an insert. The quotes in the
    // colour text need no escaping because the value is bound, not pasted into the SQL.
    ASSERT_EQ(InsertLevel(3, 99, grid, "#FF00FFFF;it's \"odd\""), 1);

    auto levels = db.Query<Level>("SELECT * FROM DataLevel ORDER BY level_id ASC");
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].level_id, 1);
    EXPECT_EQ(levels[1].level_id, 3);
    EXPECT_EQ(levels[2].level_id, 5);
    const Level& replaced = levels[1];
    EXPECT_EQ(replaced.ball_count, 99);
    // From InsertLevel with id 3: 3 % 2 = 1 here, and 100 * 3 = 300 for the target score below.
    EXPECT_EQ(replaced.level_colorful, 1);
    EXPECT_EQ(replaced.level_maxvalue, 9);
    EXPECT_EQ(replaced.target_score, 300);
    EXPECT_EQ(replaced.brick_type, grid);
    EXPECT_EQ(replaced.brick_value, "3;4");
    EXPECT_EQ(replaced.brick_colorhex, "#FF00FFFF;it's \"odd\"");

    // The bound 3 is inclusive: levels 3 and 5 qualify, level 1 does not, and DESC puts 5 first.
    auto fromThree =
        db.Query<Level>("SELECT * FROM DataLevel WHERE level_id >= ? ORDER BY level_id DESC", {3});
    ASSERT_EQ(fromThree.size(), 2u);
    EXPECT_EQ(fromThree[0].level_id, 5);
    EXPECT_EQ(fromThree[1].level_id, 3);
    EXPECT_TRUE(logged.empty());
}

TEST_F(SqlTest, RowsMapToRecordsByColumnName) {
    ASSERT_TRUE(db.CreateTable<Level>());
    ASSERT_EQ(InsertLevel(2, 25, "1;1", "#123456"), 1);
    // The columns not named here have no default in the schema, so SQLite stores null in them, as
    // it does for the bound nullptr.
    ASSERT_EQ(db.Execute("INSERT INTO DataLevel (level_id, ball_count) VALUES (?, ?)", {4, nullptr}), 1);

    // Columns in another order, one the record lacks, a name in other case, and a null.
    auto views = db.Query<LevelView>(
        "SELECT target_score, brick_colorhex AS Brick_ColorHex, level_colorful, ball_count, level_id FROM "
        "DataLevel "
        "ORDER BY level_id");
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].level_id, 2);
    // The integer 25 from the table converts to the double member.
    EXPECT_DOUBLE_EQ(views[0].ball_count, 25.0);
    EXPECT_EQ(views[0].brick_colorhex, "#123456");
    // Level 2 stores 2 % 2 = 0, which reads as false.
    EXPECT_EQ(views[0].level_colorful, false);
    // A described column that is absent from the result is skipped without a log line; the last
    // check of this test confirms the silence.
    EXPECT_EQ(views[0].not_in_table, 42);
    EXPECT_EQ(views[1].level_id, 4);
    EXPECT_DOUBLE_EQ(views[1].ball_count, -1.0);  // null keeps the default
    EXPECT_EQ(views[1].brick_colorhex, "unset");  // null keeps the default
    EXPECT_EQ(views[1].level_colorful, false);

    // A record field the row lacks keeps its default; a row of only unknown columns still yields a record.
    auto partial = db.Query<Level>("SELECT level_id, 'x' AS unknown FROM DataLevel WHERE level_id = ?", {2});
    ASSERT_EQ(partial.size(), 1u);
    EXPECT_EQ(partial[0].level_id, 2);
    EXPECT_EQ(partial[0].ball_count, 0);
    EXPECT_EQ(partial[0].brick_type, "");
    // The row count is kept even when no column matches: one row in, one record of defaults out.
    EXPECT_EQ(db.Query<Level>("SELECT 1 AS nothing_known").size(), 1u);

    // Raw rows need no record type. A null stays visible as a null value here, whereas mapping to
    // a record hides it behind the default.
    auto rows = db.QueryRows(
        "SELECT level_id, 2.5 AS half, brick_type, NULL AS gone FROM DataLevel WHERE level_id = ?", {2});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["level_id"], SqlValue(2));
    EXPECT_EQ(rows[0]["half"], SqlValue(2.5));
    EXPECT_EQ(rows[0]["brick_type"], SqlValue("1;1"));
    EXPECT_TRUE(rows[0]["gone"].IsNull());
    EXPECT_TRUE(logged.empty());
}

TEST_F(SqlTest, ExecuteCountsOnlyRowsThisStatementChanged) {
    ASSERT_TRUE(db.CreateTable<Achievement>());
    for (int id = 0; id < 3; ++id)
        ASSERT_EQ(db.Execute("INSERT INTO DataLevelAchievement VALUES (?, ?, ?)", {id, 10, 1}), 1);
    // All three rows were inserted with score 10, so all three change.
    EXPECT_EQ(db.Execute("UPDATE DataLevelAchievement SET level_rank = ? WHERE level_score = ?", {3, 10}), 3);
    // Statements that change nothing must not report the previous statement's count.
    EXPECT_EQ(db.Execute("CREATE TABLE IF NOT EXISTS Other (x integer)"), 0);
    EXPECT_EQ(db.Execute("DELETE FROM DataLevelAchievement WHERE level_id = ?", {77}), 0);
    EXPECT_EQ(db.Execute("SELECT * FROM DataLevelAchievement"), 0);
    // Ids 0 and 1 lie below 2, so two of the three rows go.
    EXPECT_EQ(db.Execute("DELETE FROM DataLevelAchievement WHERE level_id < ?", {2}), 2);
}

TEST_F(SqlTest, FailedStatementReturnsMinusOneAndLogsItOnce) {
    ASSERT_TRUE(db.CreateTable<Achievement>());
    // This row sets up the duplicate key case below and later shows whether a failed statement
    // changed anything.
    ASSERT_EQ(db.Execute("INSERT INTO DataLevelAchievement VALUES (?, ?, ?)", {1, 2, 3}), 1);
    struct Case {
        std::string sql;
        engine::SqlParams params;
        std::string message;
    };
    // Some cases fail inside SQLite, others by the wrapper's own rules: two placeholders with one
    // value, a named parameter, and two statements in one string. In the last case the DELETE
    // before the semicolon must not run either.
    const std::vector<Case> cases = {
        {"INSERT INTO Missing (a) VALUES (?)", {1}, "no such table"},
        {"INSERT INTO DataLevelAchievement VALUES (?, ?, ?)", {1, 5, 5}, "UNIQUE constraint failed"},
        {"SELEC level_id FROM DataLevelAchievement", {}, "syntax error"},
        {"UPDATE DataLevelAchievement SET level_score = ? WHERE level_id = ?", {9}, "2 parameters, 1 given"},
        {"UPDATE DataLevelAchievement SET level_score = :score", {9}, "positional"},
        {"DELETE FROM DataLevelAchievement; DROP TABLE DataLevelAchievement", {}, "more than one statement"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // Cleared for each case, so the count of one belongs to this statement alone.
        logged.clear();
        EXPECT_EQ(db.Execute(c.sql, c.params), -1);
        ASSERT_EQ(logged.size(), 1u);
        // The log line has to quote the whole statement, since the return value of -1 tells a
        // reader nothing about which one failed.
        EXPECT_NE(logged[0].find(c.sql), std::string::npos) << logged[0];
        EXPECT_NE(logged[0].find(c.message), std::string::npos) << logged[0];
        EXPECT_NE(db.LastError().find(c.message), std::string::npos);
    }
    logged.clear();
    // A failed query returns an empty list, just as a query without matches does; the log line is
    // what tells them apart.
    EXPECT_TRUE(db.Query<Achievement>("SELECT * FROM Missing").empty());
    EXPECT_EQ(logged.size(), 1u);

    // Nothing of the failed statements took effect and the connection goes on.
    auto rows = db.Query<Achievement>("SELECT * FROM DataLevelAchievement");
    // One row with score 2 proves it: the duplicate INSERT would have written 5, and the DELETE
    // would have left none.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].level_score, 2);
    EXPECT_EQ(db.Execute("INSERT OR REPLACE INTO DataLevelAchievement VALUES (?, ?, ?)", {1, 5, 5}), 1);
    // A statement that works leaves no old error text behind, so LastError speaks of the latest
    // statement.
    EXPECT_TRUE(db.LastError().empty());
}

TEST_F(SqlTest, OpenModes) {
    ASSERT_TRUE(db.CreateTable<Achievement>());
    ASSERT_EQ(db.Execute("INSERT INTO DataLevelAchievement VALUES (?, ?, ?)", {4, 40, 2}), 1);
    // Release, like Close, ends the connection; using db afterwards fails with a log line instead
    // of crashing.
    db.Release();
    EXPECT_FALSE(db.IsOpen());
    logged.clear();
    EXPECT_EQ(db.Execute("DELETE FROM DataLevelAchievement"), -1);  // closed
    EXPECT_EQ(logged.size(), 1u);

    ASSERT_TRUE(db.Open(path, engine::SqlOpenMode::ReadOnly));
    EXPECT_TRUE(db.CreateTable<Achievement>());  // present already: fine on a read-only file
    EXPECT_EQ(db.Query<Achievement>("SELECT * FROM DataLevelAchievement").size(), 1u);
    logged.clear();
    EXPECT_EQ(db.Execute("DELETE FROM DataLevelAchievement"), -1);
    EXPECT_EQ(logged.size(), 1u);
    // The Level table is absent, and a read-only connection cannot add it.
    EXPECT_FALSE(db.CreateTable<Level>());

    const std::string missing = (dir / "missing.db").string();
    const std::string garbage = (dir / "garbage.db").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before Open
    // reads it. SQLite files begin with a fixed signature that this text lacks.
    std::ofstream(garbage) << "not a database at all, just text that is long enough to have a header";
    // On the first round db still holds the read-only connection from above; a failed Open must
    // leave it closed. SQLite itself reads a file lazily, so rejecting the garbage file means Open
    // has to touch its content.
    for (auto [file, mode] : {std::pair{missing, engine::SqlOpenMode::ReadWrite},
                              std::pair{missing, engine::SqlOpenMode::ReadOnly},
                              std::pair{garbage, engine::SqlOpenMode::ReadOnly},
                              std::pair{garbage, engine::SqlOpenMode::ReadWriteCreate}}) {
        logged.clear();
        EXPECT_FALSE(db.Open(file, mode)) << file;
        EXPECT_FALSE(db.IsOpen());
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(file), std::string::npos);
    }
    // Neither ReadWrite nor ReadOnly may create the file they failed to find.
    EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
