#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "../common/GameProcess.h"
#include "engine/PrefStore.h"

using testing_support::GameProcess;
using Json = nlohmann::json;

namespace {

const char* kPercentNode = "Main/Canvas/UILoadingScene/SafeArea/Bar/Percent";

// The text the loading screen shows now, or "" when it is not shown.
std::string LoadingText(GameProcess& game) {
    Json a = game.Send({{"cmd", "tree"}, {"path", kPercentNode}});
    if (!a.value("ok", false)) return "";
    for (auto& n : a["nodes"])
        if (n.value("path", "") == kPercentNode && n.contains("text")) return n["text"].get<std::string>();
    return "";
}

struct StartupRun {
    std::set<int> percentages;  // every percentage seen on the loading screen
    bool sawHundred = false;
    bool homeOnTop = false;
    Json top;
};

// Starts the game on `dir`, watches the loading screen to the end and waits for the home screen.
StartupRun RunToHome(GameProcess& game) {
    StartupRun run;
    for (int i = 0; i < 400 && !run.homeOnTop; ++i) {
        std::string text = LoadingText(game);
        if (!text.empty()) {
            EXPECT_EQ(text.back(), '%') << text;
            run.percentages.insert(std::stoi(text));
            if (text == "100%") run.sawHundred = true;
        }
        run.top = game.Send({{"cmd", "top"}});
        // The daily login pop-up may sit on the home screen on a first launch of the day.
        run.homeOnTop = run.top.value("top", Json()) == "UIHome" ||
                        (run.top.contains("popups") && run.top["popups"].contains("UIHome") &&
                         run.top["popups"]["UIHome"].size() > 0);
        game.Send({{"cmd", "frames"}, {"n", 2}});
    }
    return run;
}

Json Pref(GameProcess& game, const std::string& key) { return game.Send({{"cmd", "pref"}, {"key", key}})["value"]; }

TEST(Startup, LoadsToHomeAndCountsLaunches) {
    std::string dir = testing_support::MakeTempDir("pelloria-startup");
    {
        GameProcess game({"--headless", "--automation", "--data-dir", dir, "--seed", "1"});
        ASSERT_TRUE(game.Running());
        StartupRun run = RunToHome(game);
        EXPECT_TRUE(run.sawHundred);
        // The shown percentage climbs one at a time: (almost) every value passes by between polls.
        EXPECT_GE(run.percentages.size(), 30u);
        EXPECT_EQ(*run.percentages.rbegin(), 100);
        ASSERT_TRUE(run.homeOnTop) << run.top.dump();
        EXPECT_TRUE(run.top["popups"].contains("UIHome")) << run.top.dump();

        // The loading screen has handed over and gone.
        game.Send({{"cmd", "frames"}, {"n", 5}});
        EXPECT_EQ(LoadingText(game), "");
        Json state = game.Send({{"cmd", "state"}});
        EXPECT_EQ(state["gameMode"], 1) << state.dump();
        EXPECT_EQ(state["coins"], 0) << state.dump();

        EXPECT_EQ(Pref(game, "DataStatistics"), R"({"isRated":false,"playtimes":0,"wintimes":0,"apptimes":1})");
        game.Send({{"cmd", "quit"}});
        EXPECT_EQ(game.Wait(), 0);
    }
    {
        GameProcess game({"--headless", "--automation", "--data-dir", dir, "--seed", "1"});
        StartupRun run = RunToHome(game);
        ASSERT_TRUE(run.homeOnTop) << run.top.dump();
        EXPECT_EQ(Pref(game, "DataStatistics"), R"({"isRated":false,"playtimes":0,"wintimes":0,"apptimes":2})");
        game.Send({{"cmd", "quit"}});
        EXPECT_EQ(game.Wait(), 0);
    }
    std::filesystem::remove_all(dir);
}

TEST(Startup, DamagedRecordIsKeptAsideAndTheGameStillStarts) {
    std::string dir = testing_support::MakeTempDir("pelloria-damaged");
    {
        engine::PrefStore store;
        ASSERT_TRUE(store.Open((std::filesystem::path(dir) / engine::PrefStore::kFileName).string()));
        ASSERT_TRUE(store.SetString("DataStatistics", "{\"isRated\":fal"));
        store.Close();
    }
    GameProcess game({"--headless", "--automation", "--data-dir", dir});
    StartupRun run = RunToHome(game);
    EXPECT_TRUE(run.sawHundred);
    ASSERT_TRUE(run.homeOnTop) << run.top.dump();
    EXPECT_EQ(Pref(game, "DataStatistics.corrupt"), "{\"isRated\":fal");
    EXPECT_EQ(Pref(game, "DataStatistics"), R"({"isRated":false,"playtimes":0,"wintimes":0,"apptimes":1})");
    game.Send({{"cmd", "quit"}});
    EXPECT_EQ(game.Wait(), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
