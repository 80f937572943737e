// The real window under Xvfb: a mouse click sent by xdotool presses a button of the showcase scene.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "../common/GameProcess.h"
#include "../common/XvfbDisplay.h"
#include "engine/DataDir.h"
#include "engine/PrefStore.h"

using namespace testing_support;

TEST(Window, XdotoolClickPressesAButton) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    XvfbDisplay xvfb;
    if (xvfb.Name().empty()) GTEST_SKIP() << "Xvfb did not start";
    const std::string display = xvfb.Name();

    std::string dir = testing_support::MakeTempDir("pelloria-window");
    pid_t game = Spawn({PELLORIA_BINARY, "--scene", "Scenes/Example", "--data-dir", dir, "--screen", "720x1280"},
                       display);
    // Wait for the window to appear.
    bool found = false;
    for (int i = 0; i < 100 && !found; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        found = RunTool({"xdotool", "search", "--onlyvisible", "--name", "Pelloria"}, display) == 0;
    }
    ASSERT_TRUE(found) << "no game window on " << display;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // The button sits at canvas (0, 220): window pixel (360, 640 - 220) in a 720 x 1280 window.
    EXPECT_EQ(RunTool({"sh", "-c",
                   "xdotool mousemove --window $(xdotool search --onlyvisible --name Pelloria | head -n1) 360 420 "
                   "&& sleep 0.2 && xdotool click 1"},
                  display),
              0);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Stop(game, SIGTERM);  // SDL turns it into a quit request

    engine::SetDataDir(dir);
    engine::PrefStore::Reset();
    EXPECT_EQ(engine::PrefStore::Instance().GetString("example.clicks"), "1");
    engine::PrefStore::Reset();
}
