// Endless mode played through the automation protocol, as a player would: from the home screen to the
// record and back, and a game that survives the app being killed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "../common/GameDriver.h"

using Json = nlohmann::json;

namespace {

const std::string kScreen = "Main/Canvas/UIGameEndless";
const std::string kHome = "Main/Canvas/UIHome";

class Game : public testing_support::GameDriver {
public:
    explicit Game(const std::string& dir, int seed = 5, const std::string& physics = "")
        : GameDriver(Args(dir, seed, physics)) {}
    static std::vector<std::string> Args(const std::string& dir, int seed, const std::string& physics) {
        std::vector<std::string> args{"--headless", "--automation", "--data-dir", dir, "--seed", std::to_string(seed)};
        if (!physics.empty()) args.insert(args.end(), {"--physics", physics});
        return args;
    }

    Json State() { return Send({{"cmd", "state"}}); }
    Json Play() { return State()["play"]; }
    Json Record() {
        Json v = Send({{"cmd", "pref"}, {"key", "EndlessModeData"}})["value"];
        return v.is_string() ? Json::parse(v.get<std::string>(), nullptr, false) : Json();
    }
    // The on-screen box of a node, or an empty array when it is not shown.
    Json Rect(const std::string& path) {
        Json a = Send({{"cmd", "tree"}, {"path", path}});
        for (auto& n : a["nodes"])
            if (n["path"] == path) return n["rect"];
        return Json::array();
    }
    // Until the home screen has shown for a while with no pop-up over it (the daily reward of a first
    // launch of the day comes up a moment after home appears; back closes it, uncollected).
    bool ToHome() {
        double clear = 0;
        for (int i = 0; i < 300; ++i) {
            const bool home = Top() == "UIHome";
            const bool popups = !Popups("UIHome").empty();
            if (popups) Back();
            clear = home && !popups ? clear + 0.1 : 0;
            if (clear >= 1.5) return true;
            Seconds(0.1);
        }
        return false;
    }
    // ENDLESS on the home screen, then until the board has settled (a first game's guide is closed).
    bool EnterEndless() {
        if (!Tap(kHome + "/Endless") || !WaitTop("UIGameEndless", 3) && Popups("UIGameEndless").empty()) return false;
        Seconds(1);
        if (!Popups("UIGameEndless").empty()) Back();
        return WaitFor([&] { return Play().value("canAim", false); }, 5);
    }
    // One turn: a drag of `length` canvas units in `degrees` from a point low on the board, then the
    // recall once the first balls are out, until the next aim is possible.
    bool PlayTurn(float degrees, float length = 160) {
        const float r = degrees * 3.14159265f / 180;
        const float x0 = 0, y0 = -300;
        Send({{"cmd", "pointer"}, {"phase", "down"}, {"x", x0}, {"y", y0}});
        for (int i = 1; i <= 5; ++i)
            Send({{"cmd", "pointer"}, {"phase", "move"}, {"x", x0 + std::cos(r) * length * i / 5},
                  {"y", y0 + std::sin(r) * length * i / 5}});
        Send({{"cmd", "pointer"}, {"phase", "up"}, {"x", x0 + std::cos(r) * length}, {"y", y0 + std::sin(r) * length}});
        Seconds(0.35);
        Tap(kScreen + "/Recall/Btn");
        return WaitFor([&] {
            Json p = Play();
            return p.value("canAim", false) || p.value("gameOver", false);
        }, 20);
    }
};

std::string FreshProfile(const std::string& name) { return testing_support::FreshProfile<Game>(name); }

TEST(EndlessFlow, FromHomeThroughAGameToTheRecordAndBack) {
    Game game(FreshProfile("pelloria-endless"));
    ASSERT_TRUE(game.ToHome());
    const int coinsBefore = game.State()["coins"].get<int>();
    ASSERT_TRUE(game.EnterEndless());
    Json state = game.State();
    EXPECT_EQ(state["gameMode"], 0);
    EXPECT_EQ(state["play"]["mode"], "endless");
    EXPECT_EQ(state["play"]["floor"], 0);
    EXPECT_EQ(state["play"]["balls"], 1);
    EXPECT_EQ(state["play"]["score"], 1);
    EXPECT_EQ(state["play"]["types"].size(), 1u);

    // The back key opens the pause pop-up; back again closes it and play goes on.
    game.Back();
    game.Seconds(0.5);
    EXPECT_EQ(game.Popups("UIGameEndless"), Json::array({"UIPause"}));
    game.Back();
    game.Seconds(0.5);
    EXPECT_EQ(game.Popups("UIGameEndless"), Json::array());
    EXPECT_TRUE(game.Play()["canAim"].get<bool>());

    // Turns shot low to the right and recalled: the floors pile up until a brick reaches the line.
    int turns = 0, lastFloor = 0;
    while (turns < 40 && !game.Play().value("gameOver", false)) {
        ASSERT_TRUE(game.PlayTurn(2));
        ++turns;
        Json p = game.Play();
        if (!p.value("gameOver", false)) {
            EXPECT_EQ(p["floor"].get<int>(), lastFloor + 1) << "turn " << turns;
            EXPECT_EQ(p["score"].get<int>(), p["floor"].get<int>() + 1);
            EXPECT_EQ(p["types"].size(), p["floor"].get<size_t>() + 1);
            // Saved after every move.
            EXPECT_EQ(game.Record()["endlessModeBrickTypeList"], p["types"]);
            lastFloor = p["floor"].get<int>();
        }
    }
    ASSERT_GE(turns, 10);
    const int score = game.Play()["score"].get<int>();

    // The continue offer: back leaves it up; its five seconds run out into the lose dialog.
    ASSERT_TRUE(game.WaitFor([&] { return game.Popups("UIGameEndless") == Json::array({"UIEndlessContinue"}); }, 3));
    EXPECT_EQ(game.Record()["endlessModePlayIsEmpty"], true);
    game.Back();
    game.Seconds(1);
    EXPECT_EQ(game.Popups("UIGameEndless"), Json::array({"UIEndlessContinue"}));
    ASSERT_TRUE(game.WaitFor([&] { return game.Popups("UIGameEndless") == Json::array({"UIEndlessLose"}); }, 8));
    game.Seconds(1);
    EXPECT_EQ(game.Rect("Main/Canvas/UIEndlessLose/Box/Score/Value").size(), 4u);
    Json record = game.Record();
    EXPECT_EQ(record["endlessModeBestScore"], score);
    EXPECT_EQ(record["endlessModePlayIsEmpty"], true);
    // A fresh profile's first game is a new record.
    EXPECT_EQ(game.Rect("Main/Canvas/UIEndlessLose/Box/Record").size(), 4u);

    // A rating prompt may come up over the lose dialog; back closes it first.
    for (int i = 0; i < 3 && !game.Popups("UIEndlessLose").empty(); ++i) {
        game.Back();
        game.Seconds(0.5);
    }
    // Back on the lose dialog goes home, as its home button does; play is level mode again.
    game.Back();
    ASSERT_TRUE(game.WaitTop("UIHome"));
    game.Seconds(0.5);
    state = game.State();
    EXPECT_EQ(state["gameMode"], 1);
    EXPECT_FALSE(state.contains("play"));
    EXPECT_EQ(state["coins"].get<int>(), coinsBefore + 5);
    EXPECT_EQ(game.Record()["endlessModeBestScore"], score);
}

// The endless game played to its end with each physics engine: one floor a turn, saved each time,
// until a brick reaches the line.
TEST(EndlessFlow, PlaysToTheLineWithEitherPhysicsEngine) {
    for (const char* physics : {"box2d", "balls"}) {
        SCOPED_TRACE(physics);
        Game game(FreshProfile(std::string("pelloria-endless-") + physics), 9, physics);
        ASSERT_TRUE(game.ToHome());
        ASSERT_TRUE(game.EnterEndless());
        int turns = 0, lastFloor = 0;
        while (turns < 40 && !game.Play().value("gameOver", false)) {
            ASSERT_TRUE(game.PlayTurn(turns % 2 ? 60 : 125));
            ++turns;
            Json p = game.Play();
            if (p.value("gameOver", false)) break;
            EXPECT_EQ(p["floor"].get<int>(), lastFloor + 1) << "turn " << turns;
            EXPECT_EQ(game.Record()["endlessModeBrickTypeList"], p["types"]);
            lastFloor = p["floor"].get<int>();
        }
        EXPECT_GE(turns, 10);
        EXPECT_TRUE(game.Play().value("gameOver", false)) << "a brick reached the line within 40 turns";
    }
}

TEST(EndlessFlow, AGameKilledMidwayResumesWithTheSameBoard) {
    const std::string dir = FreshProfile("pelloria-endless-resume");
    Json types, values;
    int balls = 0;
    {
        Game game(dir, 9);
        ASSERT_TRUE(game.ToHome());
        ASSERT_TRUE(game.EnterEndless());
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(game.PlayTurn(60 + 15 * i));
        Json p = game.Play();
        ASSERT_FALSE(p["gameOver"].get<bool>());
        types = p["types"];
        values = p["values"];
        balls = p["balls"].get<int>();
        ASSERT_EQ(types.size(), 5u);
        game.process.Kill();
    }
    Game game(dir, 9);
    ASSERT_TRUE(game.ToHome());
    ASSERT_TRUE(game.Tap(kHome + "/Endless"));
    ASSERT_TRUE(game.WaitTop("UIGameEndless"));
    game.Seconds(0.9);
    Json p = game.Play();
    EXPECT_EQ(p["types"], types);
    EXPECT_EQ(p["values"], values);
    EXPECT_EQ(p["balls"], balls);
    EXPECT_EQ(p["floor"], 4);
    // The resume banner is up once the board has climbed back; the checkpoint banner is not.
    Json banner = game.Rect(kScreen + "/Field/ResumeBanner");
    ASSERT_EQ(banner.size(), 4u);
    EXPECT_GT(banner[2].get<float>(), 100);
    Json start = game.Rect(kScreen + "/Field/StartBanner");
    EXPECT_TRUE(start.empty() || start[2].get<float>() < 1);
}

}  // namespace
