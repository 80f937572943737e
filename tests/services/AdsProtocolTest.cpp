// The ad layer as a player meets it, through the automation protocol: a lost level continued by
// watching the test network's video to its end, and the same moment without ad networks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/GameDriver.h"

using Json = nlohmann::json;

namespace {

const std::string kCanvas = "Main/Canvas";

class Game : public testing_support::GameDriver {
public:
    explicit Game(std::vector<std::string> extra) : GameDriver(Args(extra)) {}
    static std::vector<std::string> Args(std::vector<std::string> extra) {
        std::vector<std::string> a = {"--headless", "--automation", "--seed", "3", "--data-dir",
                                      testing_support::MakeTempDir("pelloria-ads")};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
    Json Play() { return Send({{"cmd", "state"}}).value("play", Json::object()); }
    static int Bricks(const Json& play) {
        int n = 0;
        for (auto& row : play.value("types", Json::array()))
            for (auto& t : row) n += t.get<int>() != 0;
        return n;
    }

    // Home (a daily reward collected) -> level 1 -> its preview -> the play screen without guides.
    bool ToFirstLevel() {
        // Home must stay clear for a second: the daily reward opens over it a little after it appears.
        if (!ToHome()) return false;
        if (!Tap(kCanvas + "/UIHome/Play") || !WaitTop("UILevel")) return false;
        Seconds(0.5);
        if (!Tap(kCanvas + "/UILevel/List/Content/Level1") || !WaitTop("UITipGameLevel")) return false;
        Seconds(1);
        if (!Tap(kCanvas + "/UITipGameLevel/Box/Play")) return false;
        Seconds(2);
        for (int i = 0; i < 10 && Top() != "UIGameLevel"; ++i) {
            Send({{"cmd", "key"}, {"key", "back"}});
            Seconds(0.5);
        }
        return Top() == "UIGameLevel";
    }
    // Shots called back at once break nothing, so the bricks come down to the dead line.
    bool LoseLevel() {
        for (int shots = 0; shots < 40; ++shots) {
            for (int i = 0; i < 40 && !Play().value("canAim", false) && Top() == "UIGameLevel"; ++i) Seconds(0.25);
            if (Top() == "UILevelContinue") return true;
            Shoot();
            Send({{"cmd", "frames"}, {"n", 2}});
            Tap(kCanvas + "/UIGameLevel/Recall");
            Seconds(0.6);
            if (WaitTop("UILevelContinue", 1.5)) return true;
        }
        return false;
    }
    void Shoot() {
        Json play = Play();
        float gx = play["gun"][0].get<float>(), gy = play["gun"][1].get<float>();
        Send({{"cmd", "pointer"}, {"phase", "down"}, {"x", gx}, {"y", gy + 400}});
        Send({{"cmd", "pointer"}, {"phase", "move"}, {"x", gx}, {"y", gy + 402}});
        Send({{"cmd", "pointer"}, {"phase", "up"}, {"x", gx}, {"y", gy + 402}});
    }
};

}  // namespace

TEST(AdsProtocol, LostLevelContinuesAfterTheVideoIsWatchedToTheEnd) {
    Game game({"--ads", "test:delay=0.5;video=5"});
    ASSERT_TRUE(game.ToFirstLevel());
    ASSERT_TRUE(game.LoseLevel());
    game.Seconds(1);
    const int bricksBefore = Game::Bricks(game.Play());
    EXPECT_TRUE(game.Play().value("gameOver", false));

    // Closed early, the video pays nothing: the networks say nothing of it, so the video-opening tip
    // stays until the player closes it, and the level is still lost.
    const std::string ad = kCanvas + "/TestAdFullScreen";
    ASSERT_TRUE(game.Tap(kCanvas + "/UILevelContinue/Box/Watch"));
    ASSERT_TRUE(game.WaitTop("TestAdOverlay", 2));
    game.Seconds(1);
    ASSERT_TRUE(game.Tap(ad + "/Close"));
    ASSERT_TRUE(game.WaitTop("UITipVideoOpen", 2));
    game.Seconds(1);
    EXPECT_EQ(game.Top(), "UITipVideoOpen");
    ASSERT_TRUE(game.Tap(kCanvas + "/UITipVideoOpen/Box/Close"));
    ASSERT_TRUE(game.WaitTop("UILevelContinue", 2));
    EXPECT_TRUE(game.Play().value("gameOver", false));
    EXPECT_EQ(Game::Bricks(game.Play()), bricksBefore);
    game.Seconds(0.6);  // the next video loads

    ASSERT_TRUE(game.Tap(kCanvas + "/UILevelContinue/Box/Watch"));
    ASSERT_TRUE(game.WaitTop("TestAdOverlay", 2));
    EXPECT_EQ(game.Text(ad + "/Card/Title"), "Test rewarded video");
    EXPECT_EQ(game.Text(ad + "/Card/CountDown").rfind("Reward in ", 0), 0u);
    // The continue offer's count-down waits while the video plays.
    game.Seconds(5.5);
    EXPECT_EQ(game.Text(ad + "/Card/CountDown"), "Reward earned!");
    EXPECT_EQ(game.Top(), "TestAdOverlay");
    ASSERT_TRUE(game.Tap(ad + "/Close"));
    ASSERT_TRUE(game.WaitTop("UIGameLevel", 3));

    // Play goes on from the cleared floors.
    Json play = game.Play();
    EXPECT_FALSE(play.value("gameOver", true));
    EXPECT_LT(Game::Bricks(play), bricksBefore);
    for (int i = 0; i < 40 && !game.Play().value("canAim", false); ++i) game.Seconds(0.25);
    ASSERT_TRUE(game.Play().value("canAim", false));
    const int floor = game.Play()["floor"].get<int>();
    game.Shoot();
    game.Seconds(6);
    EXPECT_EQ(game.Top(), "UIGameLevel");
    EXPECT_GT(game.Play()["floor"].get<int>(), floor);
    game.Send({{"cmd", "quit"}});
    EXPECT_EQ(game.process.Wait(), 0);
}

TEST(AdsProtocol, WithoutAdNetworksTheVideoButtonSaysNoVideo) {
    Game game({"--ads", "none"});
    ASSERT_TRUE(game.ToFirstLevel());
    ASSERT_TRUE(game.LoseLevel());
    game.Seconds(1);
    ASSERT_TRUE(game.Tap(kCanvas + "/UILevelContinue/Box/Watch"));
    EXPECT_TRUE(game.WaitTop("UITipVideoUnavailable", 2));
    EXPECT_FALSE(game.Send({{"cmd", "tree"}, {"path", kCanvas + "/TestAdFullScreen"}}).value("ok", false));
    game.Send({{"cmd", "quit"}});
    EXPECT_EQ(game.process.Wait(), 0);
}
