// The real window under Xvfb: a mouse click sent by xdotool presses a button of the showcase scene.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "../common/GameProcess.h"
#include "../common/XvfbDisplay.h"

using namespace testing_support;

namespace {

// The value the running game has committed under `key`, read through a connection of our own (the
// store is in WAL mode, so reading beside the game neither blocks nor disturbs it); empty when absent.
std::string CommittedPref(const std::string& dir, const std::string& key) {
    const std::string file = dir + "/prefs.sqlite";
    if (!std::filesystem::exists(file)) return "";
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 1000);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
                value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
        }
    }
    sqlite3_close(db);
    return value;
}

}  // namespace

TEST(Window, XdotoolClickPressesAButton) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    XvfbDisplay xvfb;
    if (xvfb.Name().empty()) GTEST_SKIP() << "Xvfb did not start";
    const std::string display = xvfb.Name();

    const std::string dir = MakeTempDir("pelloria-window");
    const std::string stats = dir + "/frame-stats.txt";
    pid_t game = Spawn({PELLORIA_BINARY, "--scene", "Scenes/Example", "--data-dir", dir, "--screen", "720x1280"},
                       display, {{"PELLORIA_FRAME_STATS", stats}});
    struct StopGame {
        pid_t pid;
        ~StopGame() { Stop(pid, SIGTERM); }
    } stopGame{game};

    // The window is mapped, and the game has presented a frame in it: the scene, button included, is
    // loaded and on screen. The bounds only matter on a machine too busy to run the game.
    ASSERT_TRUE(WaitUntil([&] { return WindowShown(display, "Pelloria"); }, 60, 100)) << "no game window on " << display;
    ASSERT_TRUE(WaitUntil([&] { return ReadFrameStats(stats).presents > 0; }, 60, 100)) << "no frame was presented";
    ASSERT_EQ(CommittedPref(dir, "example.clicks"), "");

    // The button sits at canvas (0, 220): window pixel (360, 640 - 220) in a 720 x 1280 window. The press
    // carries its own position, so the click may follow the move at once.
    ASSERT_EQ(RunTool({"sh", "-c",
                       "xdotool mousemove --sync --window $(xdotool search --onlyvisible --name Pelloria | head -n1) "
                       "360 420 click 1"},
                      display),
              0);
    // The click's handler commits the count: wait for it to be in the store.
    std::string clicks;
    WaitUntil([&] { return !(clicks = CommittedPref(dir, "example.clicks")).empty(); }, 60, 100);
    EXPECT_EQ(clicks, "1");
    // Nothing else clicks: the count stays where the one click put it.
    Stop(game, SIGTERM);  // SDL turns it into a quit request
    stopGame.pid = -1;
    EXPECT_EQ(CommittedPref(dir, "example.clicks"), "1");
    std::filesystem::remove_all(dir);
}
