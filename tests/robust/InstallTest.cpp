// A damaged installation stops the game with a message that names what is missing; a machine without a
// per-user folder gets a private one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../common/GameProcess.h"

namespace fs = std::filesystem;

namespace {

// The code stays -1 when the shell could not be started or did not exit normally, so it cannot be
// mistaken for a success.
struct GameRun {
    int code = -1;
    std::string output;
};

// Runs the game through the shell with stderr folded into the captured output.
GameRun RunGame(const std::string& args, const std::string& env = "") {
    // The env text goes in front of the audio setting and works in two ways. When empty, the shell
    // itself sets SDL_AUDIODRIVER for the game; when it is an "env -u ..." command, the setting
    // becomes one more argument of env. The paths stand in single quotes, so they may hold spaces
    // but no single quote.
    const std::string command = env + " SDL_AUDIODRIVER=dummy '" + std::string(PELLORIA_BINARY) + "' " + args + " 2>&1";
    GameRun run;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return run;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) run.output.append(buf, n);
    const int status = pclose(p);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class InstallTest : public ::testing::Test {
protected:
    InstallTest() : dir(testing_support::MakeTempDir("pelloria-install")) {}
    // Removes the folder after a failed assertion too, since the fixture is still destroyed then.
    ~InstallTest() override { fs::remove_all(dir); }
    // A resource folder with the scenes and templates of the real one.
    fs::path CopyResources(bool withPrefabs) {
        const fs::path src = fs::path(PELLORIA_TEST_DIR) / ".." / ".." / "resources";
        const fs::path res = fs::path(dir) / "res";
        fs::create_directories(res);
        // The copy throws if a target file already exists, so the "res" folder has to be gone
        // before a second call. No Data folder is copied; the database cases make their own.
        fs::copy(src / "Scenes", res / "Scenes", fs::copy_options::recursive);
        if (withPrefabs) fs::copy(src / "Prefabs", res / "Prefabs", fs::copy_options::recursive);
        return res;
    }
    std::string dir;
};

TEST_F(InstallTest, MissingOrDamagedResourcesStopWithAMessage) {
    struct Case {
        const char* name;
        std::function<fs::path()> make;
        std::string named;  // the message names this
    };
    const std::vector<Case> cases = {
        {"an empty folder", [&] { fs::create_directories(fs::path(dir) / "empty"); return fs::path(dir) / "empty"; },
         "Scenes/Main"},
        {"no templates", [&] { return CopyResources(false); }, "Prefabs"},
        {"a truncated template", [&] {
             fs::path res = CopyResources(true);
             // Half of the file leaves JSON that starts well and breaks off, so the template is
             // found but cannot be parsed.
             fs::resize_file(res / "Prefabs" / "NewBall.json", fs::file_size(res / "Prefabs" / "NewBall.json") / 2);
             return res;
         }, "Prefabs/NewBall"},
        {"a truncated scene", [&] {
             fs::path res = CopyResources(true);
             std::ofstream(res / "Scenes" / "Main.json", std::ios::trunc) << "{\"name\":\"Main\",";
             return res;
         }, "Scenes/Main"},
        {"an empty packaged level database", [&] {
             fs::path res = CopyResources(true);
             fs::create_directories(res / "Data");
             // Opening the stream and dropping it at once leaves a file of 0 bytes.
             std::ofstream(res / "Data" / "levels.db");
             return res;
         }, "levels.db is empty"},
        {"a damaged packaged level database", [&] {
             fs::path res = CopyResources(true);
             fs::create_directories(res / "Data");
             // These 8192 bytes get past a check for an empty file but do not start with an SQLite
             // header.
             std::ofstream(res / "Data" / "levels.db") << std::string(8192, 'x');
             return res;
         }, "levels.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the folder of the previous case, both for the copy, which refuses to overwrite,
        // and so that one case's damage cannot explain the next one's message.
        fs::remove_all(fs::path(dir) / "res");
        const fs::path res = c.make();
        const GameRun run = RunGame("--headless --frames 2 --resources '" + res.string() + "' --data-dir '" + dir + "/data'");
        // A crash would give a nonzero code as well, so the two checks on the output are what show
        // that the game stopped with its own message.
        EXPECT_NE(run.code, 0) << run.output;
        EXPECT_NE(run.output.find(c.named), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("reinstall"), std::string::npos) << run.output;
    }
}

TEST_F(InstallTest, WithoutAPerUserFolderTheDataGoesToAPrivateFolder) {
    const fs::path tmp = fs::path(dir) / "tmp";
    fs::create_directories(tmp);
    // With HOME and XDG_DATA_HOME unset and no --data-dir given, the game has to choose a place
    // itself. TMPDIR keeps that choice inside the test's folder, where it can be inspected and is
    // removed afterwards.
    const GameRun run = RunGame("--headless --frames 2", "env -u HOME -u XDG_DATA_HOME TMPDIR='" + tmp.string() + "'");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_FALSE(fs::exists(tmp / "pelloria-data")) << "a shared, predictable folder";
    int folders = 0;
    for (const auto& e : fs::directory_iterator(tmp)) {
        SCOPED_TRACE(e.path().string());
        ASSERT_TRUE(e.is_directory());
        // A result of 0 from rfind with start position 0 means the name begins with the prefix.
        // The next check asks for something after it, so the bare prefix is not accepted.
        EXPECT_EQ(e.path().filename().string().rfind("pelloria-data-", 0), 0u);
        EXPECT_GT(e.path().filename().string().size(), std::string("pelloria-data-").size());
        struct stat st {};
        ASSERT_EQ(stat(e.path().c_str(), &st), 0);
        // The mask drops the file type bits that st_mode also carries; 0700 leaves the folder to
        // its owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_TRUE(fs::exists(e.path() / "prefs.sqlite"));
        ++folders;
    }
    // The loop checks nothing if the folder is empty, so the count has to show that exactly one
    // data folder was made.
    EXPECT_EQ(folders, 1);
}

}  // namespace
