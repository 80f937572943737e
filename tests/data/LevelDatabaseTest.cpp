/*
 * Drives level data from text files to the player's copy of the database, checking what each stage
 * accepts and leaves on disk. Most tests write small catalogues under a temporary resource root,
 * build a table or database file from them, then read the rows back through the manager or a
 * separate connection. The resource root and the manager instance are shared by the process, so
 * sources have to be written before the build that reads them. Failure tests start from good
 * sources and spoil one part, then look at the return code, the message and the absence of an
 * output file.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "DataFixture.h"
#include "data/DataLevelManager.h"
#include "data/LevelDatabase.h"
#include "data/LevelDatabaseBuild.h"
#include "data/LevelValidation.h"
#include "engine/DataDir.h"

namespace fs = std::filesystem;

// POSIX leaves it to the program to declare this variable; posix_spawn below needs it to hand the
// child this process's environment.
extern char** environ;

namespace {

// Joins nine equal cells with ";" and puts none after the last. With a one-digit value, cell c
// therefore sits at index 2 * c, so replacing the character at index 4 spoils cell 2.
std::string Row(int v) {
    std::string r;
    for (int c = 0; c < 9; ++c) r += std::to_string(v) + (c < 8 ? ";" : "");
    return r;
}
// Every row ends in ",", the last one too, and that trailing comma does not count as a further
// row: Grid(4, 1) is reported as 4 rows.
std::string Grid(int rows, int v) {
    std::string g;
    for (int r = 0; r < rows; ++r) g += Row(v) + ",";
    return g;
}
// Same shape as Grid, with a trailing comma after each row, but cells are six-digit colours. One
// row takes 63 characters, so 40 rows make a text of 2520.
std::string ColorGrid(int rows) {
    std::string g;
    for (int r = 0; r < rows; ++r) g += "FF0000;FF0000;FF0000;FF0000;FF0000;FF0000;FF0000;FF0000;FF0000,";
    return g;
}

class LevelDatabaseTest : public DataTest {
protected:
    // A manager on a fresh database file in the data directory.
    DataLevelManager& OpenManager(const std::string& file = "test-levels.db") {
        // The helper returns a reference, so it has to use EXPECT_TRUE: the ASSERT macros only
        // work in functions returning void. A failed open is recorded and Init still runs.
        auto* conn = eng.SceneRoot()->CreateChild("Db")->AddComponent<LevelDatabaseConnection>();
        EXPECT_TRUE(conn->OpenFile(engine::DataFile(file)));
        DataLevelManager* m = DataLevelManager::Instance();
        m->Init(conn);
        return *m;
    }
    // Four well-formed level files of `n` levels; level i has i + 2 rows.
    void WriteGoodSources(int n, const std::string& eol = "\n") {
        // Level 0 gets "1,10,1000,0,5" and level 1 gets "2,11,1001,1,6". Only level 1 is
        // colourful, which is why the case with too few colour rows has to spoil that level.
        std::string config, types, values, colors;
        for (int i = 0; i < n; ++i) {
            config += std::to_string(i + 1) + "," + std::to_string(10 + i) + "," + std::to_string(1000 + i) + "," +
                      (i == 1 ? "1" : "0") + "," + std::to_string(5 + i) + eol;
            types += Grid(i + 2, 1) + eol;
            values += Grid(i + 2, i + 3) + eol + eol;  // blank lines do not shift levels
            colors += ColorGrid(i + 2) + eol;
        }
        // The first write of a test moves the resource root and later ones clear the resource
        // cache, so a test may overwrite a source and have the next build read the new text.
        WriteLevelFile("LevelConfig", config);
        WriteLevelFile("LevelBrickType", types);
        WriteLevelFile("LevelBrickValue", values);
        WriteLevelFile("LevelBrickColor", colors);
    }
};

// Writes ids in the order 7, 2, 7, 0. The second 7 replaces the first in full, and reading returns
// 0, 2, 7 whatever the order of insertion.
TEST_F(LevelDatabaseTest, InsertOrReplaceKeepsOneRowPerLevelInIdOrder) {
    DataLevelManager& m = OpenManager();
    CapturedLog log(engine::LogLevel::Info);
    // 40 rows of 18 characters give 720, enough to show that long grid texts come back uncut.
    std::string longType = Grid(40, 2);  // several hundred characters
    ASSERT_GT(longType.size(), 600u);
    EXPECT_EQ(m.InsertLevelData(7, 0, 4, 10, 900, "a", "b", "c"), 1);
    m.InsertLevelData(2, 1, 9, 12, 2400, longType, Grid(40, 9), ColorGrid(40));
    m.InsertLevelData(7, 1, 5, 11, 950, "t", "v", "k");
    m.InsertLevelData(0, 0, 3, 5, 100, "", "", "");
    EXPECT_TRUE(log.Contains("InsertLevelData LevelId: 7, code: 1"));

    const std::vector<DataLevel> all = m.GetAllLevelData();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].level_id, 0);
    EXPECT_EQ(all[1], DataLevel(2, 1, 9, 12, 2400, longType, Grid(40, 9), ColorGrid(40)));
    EXPECT_EQ(all[2], DataLevel(7, 1, 5, 11, 950, "t", "v", "k"));

    // Achievements follow the same pattern: updating level 1, which has no row yet, creates one,
    // while updating level 5 overwrites 300 with 350.
    EXPECT_EQ(m.InsertLevelAchievementData(5, 300, 2), 1);
    m.UpdateLevelAchievementData(1, 100, 1);
    m.UpdateLevelAchievementData(5, 350, 3);
    EXPECT_TRUE(log.Contains("InsertLevelAchievementData LevelId: 5, code: 1"));
    EXPECT_EQ(m.GetAllLevelAchievementData(),
              (std::vector<DataLevelAchievement>{{1, 100, 1}, {5, 350, 3}}));
}

TEST_F(LevelDatabaseTest, TablesAreCreatedOnceAndRowsSurviveAReopen) {
    {
        DataLevelManager& m = OpenManager();
        m.InsertLevelData(0, 0, 3, 5, 100, "x", "y", "z");
        // A repeated check must find the tables in place and keep the stored row.
        m.CheckTables();
        EXPECT_EQ(m.GetAllLevelData().size(), 1u);
    }
    // Destruction takes effect during the next frame, not in this call. That is why the log
    // capture can start afterwards and still see the closing message, and why a frame has to run
    // before the file is opened again.
    engine::Node::Destroy(DataLevelManager::Instance()->node());
    CapturedLog log(engine::LogLevel::Info);
    eng.RunFrames(1);
    // Logged without the colour tags the text carries for the screen.
    EXPECT_TRUE(log.Contains("DataLevelManager Was Destroyed. Close Database."));
    EXPECT_FALSE(log.Contains("<color"));

    // A second, independent connection shows that the row reached the file and did not live only
    // in the manager.
    engine::Sql again;
    ASSERT_TRUE(again.Open(engine::DataFile("test-levels.db")));
    EXPECT_EQ(again.Query<DataLevel>("SELECT * FROM DataLevel").size(), 1u);
}

TEST_F(LevelDatabaseTest, SqlErrorsAreLoggedWithTheStatementAndPlayGoesOn) {
    DataLevelManager& m = OpenManager();
    m.InsertLevelData(0, 0, 3, 5, 100, "x", "y", "z");
    // Dropping the table behind the manager's back makes the next read and the next insert fail
    // with genuine SQL errors.
    m.dbManager->Db().Execute("DROP TABLE DataLevel");
    CapturedLog log(engine::LogLevel::Error);
    // A failed read gives an empty list, just as an empty table would, so the log is what tells
    // the two apart. A failed insert returns -1 instead of 1.
    EXPECT_TRUE(m.GetAllLevelData().empty());
    EXPECT_TRUE(log.Contains("SELECT * FROM DataLevel ORDER BY level_id ASC")) << ::testing::PrintToString(log.lines);
    EXPECT_EQ(m.InsertLevelData(1, 0, 3, 5, 100, "x", "y", "z"), -1);
}

TEST_F(LevelDatabaseTest, BuildingTheTableMapsConfigurationFields) {
    // Windows line ends check that no "\r" slips into the last configuration field or a grid text;
    // the comparison below is exact.
    WriteGoodSources(3, "\r\n");
    DataLevelManager& m = OpenManager();
    CapturedLog log(engine::LogLevel::Info);
    ASSERT_TRUE(m.BuildLevelTable("LevelConfig", "LevelBrickType", "LevelBrickValue", "LevelBrickColor"));
    EXPECT_TRUE(log.Contains("config.count = 3 brickType.count = 3 brickValue.count = 3"));
    const auto all = m.GetAllLevelData();
    // Level 1 comes from "2,11,1001,1,6": 1 is the flag, 6 the maximum, 11 the balls and 1001 the
    // target. The leading 2 is not used as the id, which is 1, the line's index from zero.
    ASSERT_EQ(all.size(), 3u);
    // id = line index, then flag (field 3), max value (4), balls (1), target score (2); texts as read.
    EXPECT_EQ(all[1], DataLevel(1, 1, 6, 11, 1001, Grid(3, 1), Grid(3, 4), ColorGrid(3)));
    EXPECT_EQ(all[2].level_colorful, 0);

    // Building again overwrites in place.
    ASSERT_TRUE(m.BuildLevelTable("LevelConfig", "LevelBrickType", "LevelBrickValue", "LevelBrickColor"));
    EXPECT_EQ(m.GetAllLevelData().size(), 3u);
}

// Each case replaces the second level in one file of a good set and expects return code 1, a
// message naming path, line and reason, and no output file.
TEST_F(LevelDatabaseTest, BuildStepFailsWithFileLineAndReason) {
    struct Case {
        const char* name;
        std::string file;  // which file gets the bad line 2 (the second level)
        std::string badLine;
        // Expected text directly after the file path, so it starts with the line number where the
        // problem belongs to one line.
        std::string reason;
        // Empties the line instead of replacing it. Blank lines are not levels, so the file then
        // holds 2 levels against 3 elsewhere, and the message names the file without a line.
        bool dropLevel = false;
    };
    const std::vector<Case> cases = {
        {"cell not an integer", "LevelBrickType", Row(1) + "," + Row(1).replace(4, 1, "q") + ",",
         ":2: type grid: row 1, cell 2: 'q' is not an integer"},
        {"value cell empty", "LevelBrickValue", Row(1) + ";," + Row(1),
         ":3: value grid: row 0, cell 9: '' is not an integer"},  // blank lines count as lines
        {"missing config fields", "LevelConfig", "2,11,1001", ":2: configuration line has 3 fields, needs 5"},
        {"config field not an integer", "LevelConfig", "2,11,lots,0,6",
         ":2: configuration line: field 2: 'lots' is not an integer"},
        {"type/value row mismatch", "LevelBrickType", Grid(4, 1), ":2: type grid has 4 rows but the value grid ("},
        {"row of eight cells", "LevelBrickValue", "1;1;1;1;1;1;1;1,", ":3: value grid: row 0 has 8 cells, expected 9"},
        {"colourful level's colours short", "LevelBrickColor", ColorGrid(1),
         ":2: colour grid of a colourful level has 1 rows but the type grid ("},
        {"a level missing from one file", "LevelBrickType", "", "has 2 levels but ", true},
        // Values the game could not play.
        {"no ball", "LevelConfig", "2,0,1001,1,6", ":2: configuration line: ball count 0 is below 1"},
        {"negative balls", "LevelConfig", "2,-4,1001,1,6", ":2: configuration line: ball count -4 is below 1"},
        {"target not above 0", "LevelConfig", "2,11,0,1,6", ":2: configuration line: target score 0 is not above 0"},
        {"colourful flag 2", "LevelConfig", "2,11,1001,2,6", ":2: configuration line: colourful flag 2 is not 0 or 1"},
        {"negative maximum", "LevelConfig", "2,11,1001,1,-6", ":2: configuration line: maximum value -6 is below 0"},
        {"unknown type code", "LevelBrickType", Grid(3, 99), ":2: type grid: row 0 cell 0 holds the unknown type code 99"},
        {"negative value", "LevelBrickValue", Grid(3, -2), ":3: value grid: row 0 cell 0 holds the negative value -2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All four files are rewritten for each case, so damage from the previous one cannot carry
        // over.
        WriteGoodSources(3);
        // Put the bad line in place of level 1.
        const fs::path file = dir.path / "res" / "Level" / (c.file + ".txt");
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        in.close();
        size_t seen = 0;
        for (auto& l : lines) {
            if (l.empty()) continue;
            if (seen++ == 1) {
                l = c.dropLevel ? "" : c.badLine;
                break;
            }
        }
        // Blank lines are written back too, which keeps the line numbers the expected messages
        // name.
        std::string text;
        for (auto& l : lines) text += l + "\n";
        WriteLevelFile(c.file, text);

        const fs::path out = dir.path / "out" / "levels.db";
        std::ostringstream messages;
        EXPECT_EQ(BuildLevelDatabase(out, messages), 1);
        const std::string where = file.string() + (c.dropLevel ? ": " : "") + c.reason;
        EXPECT_NE(messages.str().find(where), std::string::npos) << messages.str() << "\nwanted: " << where;
        EXPECT_NE(messages.str().find("no database written"), std::string::npos);
        EXPECT_FALSE(fs::exists(out));
    }
}

// The four files exist and agree with each other on zero levels, so comparing counts would not
// catch this; an empty catalogue has to be refused for its own sake.
TEST_F(LevelDatabaseTest, BuildStepRefusesACatalogueWithoutLevels) {
    for (const char* name : {"LevelConfig", "LevelBrickType", "LevelBrickValue", "LevelBrickColor"})
        WriteLevelFile(name, "\n");
    const fs::path out = dir.path / "out" / "levels.db";
    std::ostringstream messages;
    EXPECT_EQ(BuildLevelDatabase(out, messages), 1);
    EXPECT_NE(messages.str().find("holds no level"), std::string::npos) << messages.str();
    EXPECT_FALSE(fs::exists(out));
}

// A level far taller than any board is refused, as the editor's import refuses it (one shared check).
TEST_F(LevelDatabaseTest, BuildStepRefusesALevelOfAbsurdSize) {
    // One row above the limit in all three grids, so their row counts agree and the size alone is
    // the fault.
    WriteLevelFile("LevelConfig", "1,10,100,0,1\n");
    WriteLevelFile("LevelBrickType", Grid(int(kMaxLevelRows) + 1, 1) + "\n");
    WriteLevelFile("LevelBrickValue", Grid(int(kMaxLevelRows) + 1, 1) + "\n");
    WriteLevelFile("LevelBrickColor", ColorGrid(int(kMaxLevelRows) + 1) + "\n");
    const fs::path out = dir.path / "out" / "levels.db";
    std::ostringstream messages;
    EXPECT_EQ(BuildLevelDatabase(out, messages), 1);
    EXPECT_NE(messages.str().find(
                  "LevelBrickType.txt:1: type grid has 1001 rows, more than the 1000 a level may have"),
              std::string::npos)
        << messages.str();
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(LevelDatabaseTest, BuildStepWritesAVersionedDatabase) {
    WriteGoodSources(3);
    // The test does not create the "out" folder itself.
    const fs::path out = dir.path / "out" / "levels.db";
    std::ostringstream messages;
    ASSERT_EQ(BuildLevelDatabase(out, messages), 0) << messages.str();
    EXPECT_NE(messages.str().find("wrote 3 levels"), std::string::npos);
    engine::Sql db;
    ASSERT_TRUE(db.Open(out.string(), engine::SqlOpenMode::ReadOnly));
    EXPECT_EQ(db.Query<DataLevel>("SELECT * FROM DataLevel").size(), 3u);
    // The stored version has to be set, and has to equal the one computed from the same database's
    // contents.
    EXPECT_NE(level_database::ReadVersion(db), 0);
    EXPECT_EQ(level_database::ReadVersion(db), level_database::CatalogueVersion(db));
    // No partial file may remain beside the finished database.
    EXPECT_FALSE(fs::exists(out.string() + ".part"));
}

TEST_F(LevelDatabaseTest, ThePackagedCatalogueBuildsCleanlyWithEveryLevelId) {
    ASSERT_TRUE(engine::Res().SetRoot(engine::Resources::DefaultRoot()));
    ASSERT_TRUE(engine::Res().Exists("Level/LevelConfig"));
    const std::vector<LevelSourceProblem> problems = CheckLevelSources();
    // Each problem becomes a failure of its own, so one run lists every bad line of the packaged
    // texts.
    for (const auto& p : problems) ADD_FAILURE() << p.ToString();

    const fs::path out = dir.path / "levels.db";
    std::ostringstream messages;
    ASSERT_EQ(BuildLevelDatabase(out, messages), 0) << messages.str();
    engine::Sql db;
    ASSERT_TRUE(db.Open(out.string(), engine::SqlOpenMode::ReadOnly));
    const auto all = db.Query<DataLevel>("SELECT * FROM DataLevel ORDER BY level_id ASC");
    ASSERT_EQ(all.size(), 1000u);
    // With rows sorted by id, comparing each id to its index proves 0 to 999 without holes or
    // repeats. The assertion stops at the first mismatch, since one hole would shift all later
    // rows.
    for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i].level_id, static_cast<int>(i));
}

TEST_F(LevelDatabaseTest, TheGameFindsTheBuiltDatabaseBesideItsExecutable) {
    // The default resource root ships no database in a build tree; the build step writes it beside the
    // executables, where the game (and this test, built next to it) looks next.
    ASSERT_TRUE(engine::Res().SetRoot(engine::Resources::DefaultRoot()));
    const fs::path built = fs::path(PELLORIA_BINARY).parent_path() / "Data" / "levels.db";
    ASSERT_TRUE(fs::exists(built)) << built << " is made by the default build target";
    EXPECT_EQ(level_database::FindPackaged(), built);

    DataLevelManager* m = DataLevelManager::Instance();
    // Without a connection argument, Init opens the player's copy in the data directory and fills
    // it from the packaged database.
    m->Init();
    const auto all = m->GetAllLevelData();
    ASSERT_EQ(all.size(), 1000u);
    EXPECT_EQ(all.back().level_id, 999);
    EXPECT_TRUE(fs::exists(engine::DataFile("levels.db")));
}

TEST_F(LevelDatabaseTest, FirstRunCopiesThePackagedDatabaseAndANewCatalogueRefreshesLevelsOnly) {
    WriteGoodSources(2);
    // Placed under the resource root, where the lookup goes before trying the folder beside the
    // executable.
    const fs::path packaged = dir.path / "res" / "Data" / "levels.db";
    std::ostringstream messages;
    ASSERT_EQ(BuildLevelDatabase(packaged, messages), 0) << messages.str();
    ASSERT_EQ(level_database::FindPackaged(), packaged);

    DataLevelManager* m = DataLevelManager::Instance();
    m->Init();  // opens the player's copy in the data directory
    const fs::path copy = engine::DataFile("levels.db");
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_EQ(m->GetAllLevelData().size(), 2u);
    // Stands for the player's progress, which has to survive when the levels are refreshed.
    m->InsertLevelAchievementData(1, 500, 2);

    // A later build with another catalogue.
    WriteGoodSources(3);
    ASSERT_EQ(BuildLevelDatabase(packaged, messages), 0) << messages.str();
    engine::Sql db;
    // Opening notices the newer catalogue: the level table grows from 2 to 3 rows while the one
    // achievement stays.
    ASSERT_TRUE(OpenPlayerLevelDatabase(db));
    EXPECT_EQ(db.Query<DataLevel>("SELECT * FROM DataLevel").size(), 3u);
    EXPECT_EQ(db.Query<DataLevelAchievement>("SELECT * FROM DataLevelAchievement").size(), 1u);
    // This connection and the manager's are both closed before the file's bytes are overwritten
    // below.
    db.Close();

    // A damaged copy is kept aside and made again.
    m->dbManager->Close();
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << "this is not a database, it is forty bytes long";
    ASSERT_TRUE(OpenPlayerLevelDatabase(db));
    EXPECT_EQ(db.Query<DataLevel>("SELECT * FROM DataLevel").size(), 3u);
    EXPECT_TRUE(fs::exists(copy.string() + ".corrupt"));
}

TEST_F(LevelDatabaseTest, TheToolExitsNonZeroOnBadInput) {
    const fs::path tool = fs::path(PELLORIA_BINARY).parent_path() / "tools" / "leveldb" / "leveldb_build";
    ASSERT_TRUE(fs::exists(tool)) << tool << " is built with the default target";
    WriteGoodSources(2);
    // Only the second configuration line is short; the other three files stay good, so the tool
    // has one fault to report.
    WriteLevelFile("LevelConfig", "1,10,1000,0,5\n2,11\n");
    const fs::path out = dir.path / "tool.db";
    const fs::path errors = dir.path / "tool.err";
    const std::string res = (dir.path / "res").string();

    // Runs the tool with the same arguments each time and returns its exit code, or -1 if it did
    // not exit normally.
    auto run = [&]() {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Sends the child's standard error to a file, emptied at each run so that messages from an
        // earlier one do not remain.
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> args = {tool.string(), "--resources", res, "--out", out.string()};
        std::vector<char*> argv;
        // argv points into the strings of args, so args must stay alive and unchanged until the
        // spawn; the list has to end in a null pointer.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run(), 1);
    std::ifstream in(errors);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("LevelConfig.txt:2: configuration line has 2 fields"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(out));

    // With good sources the identical command succeeds, which ties the earlier failure to the bad
    // line and not to the set-up.
    WriteGoodSources(2);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(fs::exists(out));
}

}  // namespace
