/*
 * Runs the game as a separate process and sends it one JSON command at a time, checking the
 * answers. Frames and time add up across commands, so a refused command shows as harmless when the
 * next count carries on from the old one. The process must exit with 0 after "quit" and with 2 for
 * a platform name it does not accept.
 */
#include <gtest/gtest.h>

#include "../common/GameProcess.h"

using testing_support::GameProcess;
using Json = nlohmann::json;

TEST(Automation, AnswersCommandsAndSurvivesBadInput) {
    std::string dir = testing_support::MakeTempDir("pelloria-auto");
    GameProcess game({"--headless", "--automation", "--data-dir", dir, "--seed", "7"});
    ASSERT_TRUE(game.Running());

    Json a = game.Send({{"cmd", "frames"}, {"n", 6}});
    ASSERT_TRUE(a["ok"].get<bool>()) << a.dump();
    EXPECT_EQ(a["frame"], 6);
    EXPECT_NEAR(a["time"].get<double>(), 0.1, 1e-9);

    a = game.Send({{"cmd", "seconds"}, {"s", 0.5}});
    // Half a second is 30 frames at 60 a second, on top of the 6 already run.
    EXPECT_EQ(a["frame"], 36);

    // Errors answer and the program goes on.
    a = game.Send({{"cmd", "no-such-command"}});
    EXPECT_FALSE(a["ok"].get<bool>());
    EXPECT_NE(a["error"].get<std::string>().find("unknown command"), std::string::npos);
    a = game.SendLine("this is not json");
    EXPECT_FALSE(a["ok"].get<bool>());
    a = game.Send({{"cmd", "tap"}, {"path", "No/Such/Node"}});
    EXPECT_FALSE(a["ok"].get<bool>());
    a = game.Send({{"cmd", "frames"}, {"n", -1}});
    EXPECT_FALSE(a["ok"].get<bool>());

    a = game.Send({{"cmd", "pref"}, {"key", "never-written"}});
    ASSERT_TRUE(a["ok"].get<bool>());
    // A key that was never written is a normal answer with a null value, not an error.
    EXPECT_TRUE(a["value"].is_null());

    a = game.Send({{"cmd", "frames"}, {"n", 1}});
    // 36 + 1: the refused request for -1 frames moved nothing.
    EXPECT_EQ(a["frame"], 37);

    a = game.Send({{"cmd", "quit"}});
    EXPECT_TRUE(a["ok"].get<bool>());
    EXPECT_EQ(game.Wait(), 0);
}

TEST(Automation, RejectsBadCommandLine) {
    GameProcess game({"--platform", "toaster"});
    EXPECT_EQ(game.Wait(), 2);
}
