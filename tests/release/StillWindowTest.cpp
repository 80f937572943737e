// The real window under Xvfb: a home screen on which nothing moves presents (almost) no frames, and a
// click draws again at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "../common/GameProcess.h"
#include "../common/XvfbDisplay.h"

using namespace testing_support;
using Json = nlohmann::json;

namespace {

FrameStats ReadStats(const std::string& file) { return ReadFrameStats(file); }

// Processor time used by a process so far, in clock ticks.
long long CpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) stime = std::stoll(field);
    }
    return utime + stime;
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::milliseconds(int(seconds * 1000))); }

const char* kClockPrep = "2027-01-05T09:00:00";
const char* kClockWindow = "2027-01-05T09:30:00";  // the same day: the daily reward is not offered again

// Plays a first run headless up to a home screen with no pop-up (today's reward collected) and returns the
// Settings button's centre in canvas units, or false.
bool PrepareSave(const std::string& dir, float& x, float& y) {
    GameProcess game({"--headless", "--automation", "--data-dir", dir, "--clock", kClockPrep, "--seed", "5"});
    int clear = 0;
    for (int i = 0; i < 300 && clear < 10; ++i) {
        Json top = game.Send({{"cmd", "top"}});
        const std::string name = top.value("top", Json("")).is_string() ? top["top"].get<std::string>() : "";
        if (name == "UITipDailyLogin") {
            game.Send({{"cmd", "tap"}, {"path", "Main/Canvas/UITipDailyLogin/Box/Collect"}});
            game.Send({{"cmd", "seconds"}, {"s", 2.5}});
            clear = 0;
            continue;
        }
        const bool bare = name == "UIHome" && top["popups"].value("UIHome", Json::array()).empty();
        clear = bare ? clear + 1 : 0;
        game.Send({{"cmd", "seconds"}, {"s", 0.1}});
    }
    const std::string option = "Main/Canvas/UIHome/Buttons/Option";
    Json tree = game.Send({{"cmd", "tree"}, {"path", option}});
    bool found = false;
    for (auto& n : tree.value("nodes", Json::array()))
        if (n["path"] == option) {
            x = n["rect"][0].get<float>();
            y = n["rect"][1].get<float>();
            found = true;
        }
    game.Send({{"cmd", "quit"}});
    return clear >= 10 && found;
}

}  // namespace

TEST(StillWindow, AStillHomePresentsAHandfulOfFramesAndAClickRedraws) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    XvfbDisplay xvfb;
    if (xvfb.Name().empty()) GTEST_SKIP() << "Xvfb did not start";
    const std::string display = xvfb.Name();

    const std::string dir = MakeTempDir("pelloria-still");
    float buttonX = 0, buttonY = 0;
    ASSERT_TRUE(PrepareSave(dir, buttonX, buttonY)) << "no bare home screen headless";

    const std::string stats = dir + "/frame-stats.txt";
    pid_t game = Spawn({PELLORIA_BINARY, "--data-dir", dir, "--clock", kClockWindow, "--screen", "720x1280"},
                       display, {{"PELLORIA_FRAME_STATS", stats}});
    struct StopGame {
        pid_t pid;
        ~StopGame() { Stop(pid, SIGTERM); }
    } stopGame{game};

    // Loading, the home screen's entrance and its ball's few bounces: wait until presents stop while
    // frames still run (at most two minutes on a loaded machine).
    FrameStats settled;
    {
        FrameStats quietFrom = ReadStats(stats);
        WaitUntil(
            [&] {
                FrameStats now = ReadStats(stats);
                if (now.presents != quietFrom.presents || now.presents <= 0) quietFrom = now;
                else if (now.frames - quietFrom.frames >= 40) settled = now;
                return settled.presents > 0;
            },
            120, 250);
    }
    ASSERT_GT(settled.presents, 0) << "the window never settled; last: " << ReadStats(stats).frames
                                   << " frames, " << ReadStats(stats).presents << " presents";

    // Five seconds of a still home screen.
    const long long cpuBefore = CpuTicks(game);
    Sleep(5);
    const FrameStats still = ReadStats(stats);
    const long long cpuTicks = CpuTicks(game) - cpuBefore;
    EXPECT_LE(still.presents - settled.presents, 10) << "frames presented while nothing moved";
    EXPECT_GE(still.frames - settled.frames, 10) << "the game loop stopped running";
    std::printf("still home, 5 s: %lld frames, %lld presents, %.2f s of processor time\n",
                still.frames - settled.frames, still.presents - settled.presents,
                double(cpuTicks) / double(sysconf(_SC_CLK_TCK)));

    // A click on Settings opens the options pop-up: drawn at once, not held back as unchanged. The
    // canvas is the window at 720 x 1280: pixel = (360 + x, 640 - y).
    const std::string click =
        "xdotool mousemove --sync --window $(xdotool search --onlyvisible --name Pelloria | head -n1) " +
        std::to_string(int(360 + buttonX)) + " " + std::to_string(int(640 - buttonY)) + " click 1";
    ASSERT_EQ(RunTool({"sh", "-c", click}, display), 0);
    FrameStats after = still;
    WaitUntil([&] { return (after = ReadStats(stats)).presents > still.presents; }, 60, 100);
    EXPECT_GE(after.presents - still.presents, 1) << "the click drew nothing";
}
