// The editor's three files become catalogue levels: placed at their number in the four level texts,
// checked by the same rules as the packaged database's build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../shell/TempDataDir.h"
#include "data/LevelDatabaseBuild.h"
#include "editor/EditorImport.h"
#include "engine/Engine.h"
#include "engine/Resources.h"

namespace fs = std::filesystem;

namespace {

// Three empty rows ending in ",", ready for more rows to follow. kRow has no trailing comma, so
// kEmpty3 + kRow is a grid of four rows whose last is row 3.
const std::string kEmpty3 = "0;0;0;0;0;0;0;0;0,0;0;0;0;0;0;0;0;0,0;0;0;0;0;0;0;0;0,";
const std::string kRow = "1;1;1;1;1;1;1;1;1";
const std::string kWhiteRow = "FFFFFF;FFFFFF;FFFFFF;FFFFFF;FFFFFF;FFFFFF;FFFFFF;FFFFFF;FFFFFF";

// Keeps a small catalogue and the editor's output in two folders of one temporary directory. The
// import works on paths alone, so an engine is created only where a test needs the resource root.
class EditorImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The parent folder can serve as a resource root, both for the engine and for the tool's
        // --resources option.
        level = dir.path / "resources" / "Level";
        editor = dir.path / "editor";
        fs::create_directories(level);
        fs::create_directories(editor);
        // A catalogue of two one-row levels.
        Write(level / "LevelConfig.txt", "1,10,100,0,1\n2,11,200,0,1\n");
        Write(level / "LevelBrickType.txt", kRow + "\n" + kRow + "\n");
        Write(level / "LevelBrickValue.txt", kRow + "\n" + kRow + "\n");
        Write(level / "LevelBrickColor.txt", kWhiteRow + "\n" + kWhiteRow + "\n");
    }
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it.
    static void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    // Returns the bytes unchanged, line ends included; a file that cannot be opened gives an empty
    // string.
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The editor supplies no colours and only three configuration fields; the import has to work
    // out the rest.
    void Editor(const std::string& config, const std::string& types, const std::string& values) {
        Write(editor / "LevelConfig111.csv", config);
        Write(editor / "LevelBrickType111.csv", types);
        Write(editor / "LevelBrickValue111.csv", values);
    }
    // Joins the four texts under their names, so one string comparison shows a change in any of
    // them.
    std::string Catalogue() const {
        std::string all;
        for (const char* f : {"LevelConfig.txt", "LevelBrickType.txt", "LevelBrickValue.txt", "LevelBrickColor.txt"})
            all += std::string(f) + ":\n" + Read(level / f);
        return all;
    }

    TempDataDir dir;
    fs::path level, editor;
};

TEST_F(EditorImportTest, LevelsReplaceTheirNumberOrFollowTheLast) {
    // Level 2 again, and a new level 3 (written "\r\n", as another editor might).
    Editor("2,50,20\r\n3,40,40\r\n",
           kEmpty3 + "1;0;0;0;0;0;0;0;0\r\n" + kEmpty3 + "0;2;0;0;0;0;0;0;-1,15;0;0;0;0;0;0;0;0\r\n",
           kEmpty3 + "5;0;0;0;0;0;0;0;0\r\n" + kEmpty3 + "0;0;0;0;0;0;0;0;7,3;0;0;0;0;0;0;0;0\r\n");
    std::ostringstream log;
    ASSERT_EQ(AppendEditorLevels(editor, level, log), 0) << log.str();
    EXPECT_NE(log.str().find("1 level(s) replaced and 1 added"), std::string::npos) << log.str();
    // The import adds the flag 0 and the grid's highest value. Level 2 has a single 5 and becomes
    // "2,50,20,0,5"; level 3 holds 7 and 3, so its last field is 7. The "\r\n" ends have become
    // "\n".
    EXPECT_EQ(Read(level / "LevelConfig.txt"), "1,10,100,0,1\n2,50,20,0,5\n3,40,40,0,7\n");
    EXPECT_EQ(Read(level / "LevelBrickType.txt"),
              kRow + "\n" + kEmpty3 + "1;0;0;0;0;0;0;0;0\n" + kEmpty3 + "0;2;0;0;0;0;0;0;-1,15;0;0;0;0;0;0;0;0\n");
    EXPECT_EQ(Read(level / "LevelBrickValue.txt"),
              kRow + "\n" + kEmpty3 + "5;0;0;0;0;0;0;0;0\n" + kEmpty3 + "0;0;0;0;0;0;0;0;7,3;0;0;0;0;0;0;0;0\n");
    // Colours are filled in as white, one row for each row of the type grid: four for level 2 and
    // five for level 3.
    const std::string white4 = kWhiteRow + "," + kWhiteRow + "," + kWhiteRow + "," + kWhiteRow;
    EXPECT_EQ(Read(level / "LevelBrickColor.txt"),
              kWhiteRow + "\n" + white4 + "\n" + white4 + "," + kWhiteRow + "\n");

    // The result passes the database build's own checks.
    engine::Engine eng;
    ASSERT_TRUE(engine::Res().SetRoot((dir.path / "resources").string()));
    for (const auto& p : CheckLevelSources()) ADD_FAILURE() << p.ToString();
    // The resource root outlives this test's engine, so it is set back for tests that run later in
    // the same process.
    ASSERT_TRUE(engine::Res().SetRoot(PELLORIA_SOURCE_RESOURCES));

    // Importing again changes nothing more.
    const std::string once = Catalogue();
    // Both levels now exist, so this run replaces the two of them and must give identical bytes.
    ASSERT_EQ(AppendEditorLevels(editor, level, log), 0);
    EXPECT_EQ(Catalogue(), once);
}

// Anything wrong in the editor's files or the catalogue leaves every level text as it was.
TEST_F(EditorImportTest, ProblemsChangeNothing) {
    // A valid four-row grid that serves as types and as values, so a case using it fails only for
    // the fault it names.
    const std::string one = kEmpty3 + kRow + "\n";
    std::string tall;  // 200 000 rows
    for (int r = 0; r < 200000; ++r) tall += (r ? "," : "") + kRow;
    tall += "\n";
    // The last field is a part of the expected message. In "good then bad", level 3 would be
    // accepted alone, but level 5 leaves a gap after it, and then neither may be written.
    struct Case {
        const char* name;
        std::string config, types, values, expect;
    } cases[] = {
        {"gap", "4,50,20\n", one, one, "would leave a gap: the catalogue has 2 levels"},
        {"past the packs", "1001,50,20\n", one, one, "past the catalogue's 1000 levels"},
        {"two fields", "3,50\n", one, one, "3 fields"},
        {"not a number", "3,fifty,20\n", one, one, "fifty"},
        {"no balls", "3,0,20\n", one, one, "at least 1"},
        {"level zero", "0,50,20\n", one, one, "at least 1"},
        {"short row", "3,50,20\n", kEmpty3 + "1;1;1\n", kEmpty3 + "1;1;1\n", "row 3 has 3 cells, expected 9"},
        {"bad cell", "3,50,20\n", kEmpty3 + "1;x;1;1;1;1;1;1;1\n", one, "x"},
        {"row counts differ", "3,50,20\n", one, kRow + "\n",
         "the type grid has 4 rows but the value grid has 1"},
        {"line counts differ", "3,50,20\n4,50,20\n", one, one, "has 1 levels but"},
        {"good then bad", "3,50,20\n5,50,20\n", one + one, one + one, "level 5 would leave a gap"},
        {"empty", "", "", "", "holds no level"},
        // What the database build would refuse, named by level, row and cell.
        {"target score 0", "3,50,0\n", one, one,
         "LevelConfig111.csv:1: level 3: target score 0 is not above 0"},
        {"unknown cell code", "3,50,20\n", kEmpty3 + "1;99;1;1;1;1;1;1;1\n", one,
         "LevelBrickType111.csv:1: level 3: type grid: row 3 cell 1 holds the unknown type code 99"},
        {"negative value", "3,50,20\n", one, kEmpty3 + "1;1;1;1;1;1;1;1;-4\n",
         "LevelBrickValue111.csv:1: level 3: value grid: row 3 cell 8 holds the negative value -4"},
        {"one level twice", "3,50,20\n3,50,40\n", one + one, one + one,
         "LevelConfig111.csv:2: level 3 is written twice (also at line 1)"},
        {"absurd size", "3,50,20\n", tall, tall, "level 3: type grid has 200000 rows, more than the 1000"},
    };
    // Taken once for all cases: since no case may change the catalogue, none needs it restored.
    const std::string before = Catalogue();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor(c.config, c.types, c.values);
        EditorImportResult r = ImportEditorLevels(editor, level);
        // Has to stop the test here, because the failure message below reads the first problem.
        ASSERT_FALSE(r.problems.empty());
        bool found = false;
        // One fault may produce several messages, so a match in any of them is enough.
        for (const auto& p : r.problems) found = found || p.find(c.expect) != std::string::npos;
        EXPECT_TRUE(found) << r.problems.front();
        EXPECT_EQ(r.replaced + r.appended, 0);
        EXPECT_EQ(Catalogue(), before);
    }
    // A catalogue whose texts disagree is not touched either.
    Write(level / "LevelBrickColor.txt", kWhiteRow + "\n");
    // The editor's level is valid here; the fault is the colour text, which holds one level while
    // the others hold two.
    Editor("1,50,20\n", one, one);
    std::ostringstream log;
    EXPECT_EQ(AppendEditorLevels(editor, level, log), 1);
    EXPECT_NE(log.str().find("LevelBrickColor.txt: has 1 levels but"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("unchanged"), std::string::npos);
    // The colour text is still short at this point, yet the missing editor file must be reported.
    fs::remove(editor / "LevelBrickValue111.csv");
    EXPECT_EQ(AppendEditorLevels(editor, level, log), 1);
    EXPECT_NE(log.str().find("LevelBrickValue111.csv: cannot be read"), std::string::npos) << log.str();
}

// The tool's own command line: editor levels in, then the database built from the texts.
TEST_F(EditorImportTest, LevelDatabaseToolAppendsAndBuilds) {
    // The highest of 2, 4 and 9 becomes the last field of the new configuration line,
    // "3,25,60,0,9".
    Editor("3,25,60\n", kEmpty3 + "1;1;1;0;0;0;0;0;0\n", kEmpty3 + "2;4;9;0;0;0;0;0;0\n");
    const fs::path tool = fs::path(PELLORIA_BINARY).parent_path() / "tools" / "leveldb" / "leveldb_build";
    ASSERT_TRUE(fs::exists(tool)) << tool;
    const fs::path db = dir.path / "out" / "levels.db";
    // Output and errors go to one log, so a failed run can show everything the tool printed.
    const std::string cmd = tool.string() + " --append-editor " + editor.string() + " --resources " +
                            (dir.path / "resources").string() + " --out " + db.string() + " > " +
                            (dir.path / "tool.log").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << Read(dir.path / "tool.log");
    EXPECT_TRUE(fs::exists(db));
    EXPECT_EQ(Read(level / "LevelConfig.txt"), "1,10,100,0,1\n2,11,200,0,1\n3,25,60,0,9\n");
    EXPECT_NE(Read(dir.path / "tool.log").find("wrote 3 levels"), std::string::npos) << Read(dir.path / "tool.log");
    // Without --resources it refuses rather than guess which texts to change.
    const std::string bare = tool.string() + " --append-editor " + editor.string() + " > /dev/null 2>&1";
    // std::system gives a status whose encoding depends on the platform, so the test asks only
    // that it is not zero.
    EXPECT_NE(std::system(bare.c_str()), 0);
}

}  // namespace
