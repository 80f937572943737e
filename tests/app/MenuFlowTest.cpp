#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../common/GameDriver.h"

using Json = nlohmann::json;

namespace {

const std::string kHome = "Main/Canvas/UIHome";
const std::string kLevels = "Main/Canvas/UILevel";
const std::string kMenu = "Main/Canvas/UIMenu";
const std::string kGrid = kLevels + "/List/Content";

class Game : public testing_support::GameDriver {
public:
    explicit Game(const std::string& dir)
        : GameDriver({"--headless", "--automation", "--data-dir", dir, "--seed", "3"}) {}

    // The level cells shown now: number -> the cell's nodes.
    std::map<int, std::map<std::string, Json>> Cells() {
        std::map<int, std::map<std::string, Json>> out;
        for (auto& [path, node] : Tree(kGrid)) {
            const std::string prefix = kGrid + "/Level";
            if (path.rfind(prefix, 0) != 0) continue;
            std::string rest = path.substr(prefix.size());
            const int number = std::stoi(rest);
            out[number][rest.substr(rest.find('/') == std::string::npos ? rest.size() : rest.find('/'))] = node;
        }
        return out;
    }
    // Drags the level list up by `dy` (shows later levels), holding still before the release so it
    // does not glide on.
    void DragList(float dy) {
        Send({{"cmd", "pointer"}, {"phase", "down"}, {"x", 300}, {"y", -250}});
        for (int i = 1; i <= 10; ++i)
            Send({{"cmd", "pointer"}, {"phase", "move"}, {"x", 300}, {"y", -250 + dy * i / 10}});
        Send({{"cmd", "frames"}, {"n", 30}});
        Send({{"cmd", "pointer"}, {"phase", "up"}, {"x", 300}, {"y", -250 + dy}});
        Seconds(1);
    }
};

// The look of a cell: "open", "complete" or "lock" (by which of its state nodes is active).
// Colourful levels have looks of their own, which count as the same states.
std::string Look(const std::map<std::string, Json>& cell) {
    const std::pair<const char*, const char*> looks[] = {
        {"open", "/Button/Open"}, {"open", "/Button/OpenColor"}, {"complete", "/Button/Complete"},
        {"complete", "/Button/CompleteColor"}, {"lock", "/Lock"}, {"lock", "/LockColor"}};
    std::string look;
    for (auto& [name, key] : looks)
        if (cell.count(key)) look += name;
    return look;
}
std::string Arrows(const std::map<std::string, Json>& cell) {
    std::string s;
    if (cell.count("/RightArrow")) s += "R";
    if (cell.count("/LeftArrow")) s += "L";
    if (cell.count("/DownArrow")) s += "D";
    return s;
}
float X(const std::map<std::string, Json>& cell) { return cell.at("")["rect"][0].get<float>(); }
float Y(const std::map<std::string, Json>& cell) { return cell.at("")["rect"][1].get<float>(); }

// A fresh profile, started once so that the day's reward has been collected and home is clear.
std::string FreshProfile(const std::string& name) { return testing_support::FreshProfile<Game>(name); }

TEST(MenuFlow, HomeLevelListAndPackMenuOnAFreshProfile) {
    Game game(FreshProfile("pelloria-menus"));
    ASSERT_TRUE(game.process.Running());
    ASSERT_TRUE(game.ToHome());
    Json state = game.Send({{"cmd", "state"}});
    EXPECT_EQ(game.Text(kHome + "/Coins/Value"), std::to_string(state["coins"].get<int>()));
    EXPECT_TRUE(game.Shown(kHome + "/Play"));

    // Play: the level list of pack 0.
    ASSERT_TRUE(game.Tap(kHome + "/Play"));
    ASSERT_TRUE(game.WaitTop("UILevel"));
    game.Seconds(0.5);
    EXPECT_EQ(game.Send({{"cmd", "state"}})["pack"], 0);
    EXPECT_EQ(game.Text(kLevels + "/Header/Progress/Value"), "0/100");
    EXPECT_EQ(game.Text(kLevels + "/Header/Pack/Label"), "SIMPLE");

    auto cells = game.Cells();
    ASSERT_TRUE(cells.count(1) && cells.count(10)) << cells.size();
    for (int level = 1; level < 5; ++level) {
        EXPECT_LT(X(cells[level]), X(cells[level + 1])) << level;
        EXPECT_FLOAT_EQ(Y(cells[level]), Y(cells[level + 1])) << level;
    }
    for (int level = 6; level < 10; ++level) {
        EXPECT_GT(X(cells[level]), X(cells[level + 1])) << level;
        EXPECT_FLOAT_EQ(Y(cells[level]), Y(cells[level + 1])) << level;
    }
    EXPECT_LT(Y(cells[6]), Y(cells[5]));
    EXPECT_EQ(game.Text(kGrid + "/Level1/Number"), "1");

    // Scrolled through to the end: level 1 open, 2 to 100 locked; down arrows on 5 and 10, none on 100.
    std::map<int, std::pair<std::string, std::string>> seen;
    for (int drag = 0; drag < 20 && !seen.count(100); ++drag) {
        for (auto& [level, cell] : game.Cells()) seen[level] = {Look(cell), Arrows(cell)};
        if (!seen.count(100)) game.DragList(300);
    }
    for (auto& [level, cell] : game.Cells()) seen[level] = {Look(cell), Arrows(cell)};
    ASSERT_EQ(seen.size(), 100u);
    for (auto& [level, look] : seen) EXPECT_EQ(look.first, level == 1 ? "open" : "lock") << level;
    EXPECT_EQ(seen[5].second, "D");
    EXPECT_EQ(seen[10].second, "D");
    EXPECT_EQ(seen[1].second, "R");
    EXPECT_EQ(seen[6].second, "L");
    EXPECT_EQ(seen[100].second, "");

    // The pack header opens the pack menu: ten packs, 0/300 stars each, pack 0 open, the rest locked.
    ASSERT_TRUE(game.Tap(kLevels + "/Header/Pack"));
    ASSERT_TRUE(game.WaitTop("UIMenu"));
    game.Seconds(0.5);
    const std::vector<std::string> names = {"SIMPLE",    "NORMAL",   "REGULAR",   "MEDIUM", "CHALLENGE",
                                            "DIFFICULT", "ADVANCED", "MARVELOUS", "EXPERT", "MASTER"};
    const std::string page = kMenu + "/List/Area/Page";
    // A pack shows its state once it has been in the list's window: the first ones now, the rest after
    // a drag.
    std::map<int, std::vector<std::string>> packs;  // pack -> title, stars, state
    auto readPacks = [&] {
        for (int i = 0; i < 10; ++i) {
            const std::string item = page + "/Pack" + std::to_string(i) + "/Content";
            std::string state;
            for (const char* s : {"Open", "Lock", "Complete"})
                if (game.Shown(item + "/State/" + s)) state += s;
            if (!state.empty()) packs[i] = {game.Text(item + "/Title"), game.Text(item + "/Stars/Value"), state};
        }
    };
    readPacks();
    EXPECT_TRUE(packs.count(0) && packs.count(1));
    game.Send({{"cmd", "pointer"}, {"phase", "down"}, {"x", 0}, {"y", -300}});
    for (int i = 1; i <= 10; ++i) game.Send({{"cmd", "pointer"}, {"phase", "move"}, {"x", 0}, {"y", -300 + 90 * i}});
    game.Send({{"cmd", "frames"}, {"n", 30}});
    game.Send({{"cmd", "pointer"}, {"phase", "up"}, {"x", 0}, {"y", 600}});
    game.Seconds(1);
    readPacks();
    ASSERT_EQ(packs.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(packs[i], (std::vector<std::string>{names[i], "0/300", i == 0 ? "Open" : "Lock"})) << i;
    EXPECT_EQ(game.Text(kMenu + "/Stars/Value"), "0");

    // Back on the menu returns to the level list; back there and on home keep the screen and open the
    // ad layer's quit pop-up over it, which back closes again.
    game.Back();
    ASSERT_TRUE(game.WaitTop("UILevel"));
    game.Seconds(0.5);
    game.Back();
    game.Seconds(1);
    EXPECT_EQ(game.Top(), "QZQuitWindow");
    game.Back();
    game.Seconds(0.5);
    EXPECT_EQ(game.Top(), "UILevel");
    ASSERT_TRUE(game.Tap(kLevels + "/Home"));
    ASSERT_TRUE(game.WaitTop("UIHome"));
    game.Seconds(0.5);
    game.Back();
    game.Seconds(1);
    EXPECT_EQ(game.Top(), "QZQuitWindow");
    game.Back();
    game.Seconds(0.5);
    EXPECT_EQ(game.Top(), "UIHome");
    EXPECT_TRUE(game.Shown(kHome + "/Play"));

    game.Send({{"cmd", "quit"}});
    EXPECT_EQ(game.process.Wait(), 0);
}

// The node of a pop-up's button, found by name under the pop-up (pop-ups sit under the canvas).
std::string PopupNode(Game& game, const std::string& popup, const std::string& name) {
    const std::string root = "Main/Canvas/" + popup;
    for (auto& [path, node] : game.Tree(root))
        if (path.size() > name.size() + 1 && path.compare(path.size() - name.size() - 1, std::string::npos, "/" + name) == 0)
            return path;
    return "";
}

TEST(MenuFlow, FirstLevelFromTheListToTheWinAndBack) {
    const std::string dir = FreshProfile("pelloria-menuplay");
    Game game(dir);
    ASSERT_TRUE(game.ToHome());
    ASSERT_TRUE(game.Tap(kHome + "/Play"));
    ASSERT_TRUE(game.WaitTop("UILevel"));
    game.Seconds(0.5);

    // Level 1 -> its preview -> play.
    ASSERT_TRUE(game.Tap(kGrid + "/Level1"));
    ASSERT_TRUE(game.WaitTop("UITipGameLevel"));
    game.Seconds(1);
    const std::string play = PopupNode(game, "UITipGameLevel", "Play");
    ASSERT_FALSE(play.empty());
    ASSERT_TRUE(game.Tap(play));
    // The play screen opens; a first game puts the how-to-play guide over it, which back closes.
    bool playing = false;
    for (int i = 0; i < 80 && !playing; ++i) {
        playing = game.Send({{"cmd", "top"}})["popups"].contains("UIGameLevel");
        game.Seconds(0.1);
    }
    ASSERT_TRUE(playing);
    game.Seconds(1);
    for (int i = 0; i < 10 && game.Top() != "UIGameLevel"; ++i) {
        game.Back();
        game.Seconds(0.5);
    }
    ASSERT_EQ(game.Top(), "UIGameLevel");
    {
        // The stage reads "Stage 1" at the top and in the banner.
        Json tree = game.Send({{"cmd", "tree"}, {"path", "Main/Canvas/UIGameLevel"}});
        int stageTexts = 0;
        for (auto& n : tree["nodes"])
            if (n.value("text", "") == "Stage 1") ++stageTexts;
        EXPECT_GE(stageTexts, 1);
    }

    // Shots fanned across the board until the level is won. The state answer says when a press would
    // aim and where the gun is; without it, the gun's node gives the place and a blocked press is
    // simply ignored by the shooter.
    const float fan[] = {0, -160, 160, -80, 80, -240, 240, -40, 40, -200, 200, -120, 120};
    const std::string gunNode = "Main/Canvas/UIGameLevel/Field/Clip/Shooter/Gun";
    bool won = false;
    int shots = 0;
    for (int poll = 0; poll < 3000 && !won && shots < 150; ++poll) {
        const std::string top = game.Top();
        if (top == "UILevelWin") {
            won = true;
            break;
        }
        ASSERT_NE(top, "UILevelContinue") << "lost level 1 after " << shots << " shots";
        Json s = game.Send({{"cmd", "state"}});
        const bool told = s.contains("play") && s["play"].contains("gun");
        float gx = 0, gy = 0;
        if (told) {
            if (!s["play"].value("canAim", false)) {
                game.Seconds(0.25);
                continue;
            }
            gx = s["play"]["gun"][0].get<float>();
            gy = s["play"]["gun"][1].get<float>();
        } else {
            auto nodes = game.Tree(gunNode);
            ASSERT_TRUE(nodes.count(gunNode)) << "no gun at " << gunNode;
            gx = nodes[gunNode]["rect"][0].get<float>();
            gy = nodes[gunNode]["rect"][1].get<float>();
        }
        const float x = gx + fan[shots % (sizeof fan / sizeof fan[0])], y = gy + 380;
        game.Send({{"cmd", "pointer"}, {"phase", "down"}, {"x", x}, {"y", y}});
        game.Send({{"cmd", "pointer"}, {"phase", "move"}, {"x", x}, {"y", y + 2}});
        game.Send({{"cmd", "pointer"}, {"phase", "up"}, {"x", x}, {"y", y + 2}});
        ++shots;
        game.Seconds(told ? 0.5 : 2.5);
    }
    ASSERT_TRUE(won);

    // Next: back on the level list, level 1 completed and level 2 open; the list offers level 2.
    game.Seconds(2);
    const std::string next = PopupNode(game, "UILevelWin", "Next");
    ASSERT_FALSE(next.empty());
    ASSERT_TRUE(game.Tap(next));
    bool onList = false;
    for (int i = 0; i < 60 && !onList; ++i) {
        onList = game.Shown(kLevels) && !game.Shown("Main/Canvas/UIGameLevel");
        game.Seconds(0.1);
    }
    ASSERT_TRUE(onList);
    game.Seconds(3);
    auto cells = game.Cells();
    ASSERT_TRUE(cells.count(1) && cells.count(2));
    EXPECT_EQ(Look(cells[1]), "complete");
    EXPECT_EQ(Look(cells[2]), "open");
    EXPECT_EQ(game.Text(kLevels + "/Header/Progress/Value"), "1/100");
    // The first win: the next level's preview has opened by itself.
    EXPECT_EQ(game.Top(), "UITipGameLevel");
    EXPECT_EQ(game.Send({{"cmd", "state"}})["level"], 1);
    // The saved progress: level 1 completed with its stars, level 2 open.
    Json modes = Json::parse(game.Send({{"cmd", "pref"}, {"key", "DataGameModesName"}})["value"].get<std::string>());
    const Json& levels = modes[0]["mode_levels"];
    EXPECT_EQ(levels[0]["level_state"], 2);
    EXPECT_GE(levels[0]["level_star"].get<int>(), 1);
    EXPECT_GT(levels[0]["level_score"].get<int>(), 0);
    EXPECT_EQ(levels[1]["level_state"], 1);

    game.Send({{"cmd", "quit"}});
    EXPECT_EQ(game.process.Wait(), 0);

    // The analytics events file: level 1 started and finished, with its score and stars as keyed
    // events, from the first client; the second client only gets plain events.
    std::ifstream events(dir + "/analytics/events.jsonl");
    std::vector<Json> tallyo;
    for (std::string line; std::getline(events, line);) {
        Json e = Json::parse(line);
        if (e["client"] == "tallyo") tallyo.push_back(e);
        else EXPECT_EQ(e["kind"], "design") << line;
    }
    auto find = [&](const std::string& kind, const std::string& name) {
        for (size_t i = 0; i < tallyo.size(); ++i)
            if (tallyo[i]["kind"] == kind && tallyo[i]["name"] == name) return int(i);
        return -1;
    };
    const int start = find("level_start", "1"), finish = find("level_finish", "1");
    ASSERT_GE(start, 0);
    ASSERT_GT(finish, start);
    const int score = find("event", "GameWinScore");
    ASSERT_GE(score, 0);
    EXPECT_EQ(tallyo[score]["attrs"]["0001"], std::to_string(levels[0]["level_score"].get<int>()));
    const int stars = find("event", "GameWinStar");
    ASSERT_GE(stars, 0);
    EXPECT_EQ(tallyo[stars]["attrs"]["0001"], std::to_string(levels[0]["level_star"].get<int>()));
}

}  // namespace

namespace {

// The on-screen box of a shown node: centre x, centre y, width, height (canvas units, y up); empty
// when the node is not shown.
std::vector<double> Box(Game& game, const std::string& path) {
    auto nodes = game.Tree(path);
    auto it = nodes.find(path);
    if (it == nodes.end()) return {};
    return it->second["rect"].get<std::vector<double>>();
}
double Top(const std::vector<double>& r) { return r[1] + r[3] / 2; }
double Bottom(const std::vector<double>& r) { return r[1] - r[3] / 2; }

}  // namespace

// The banner is set to the top at start-up and held back until home has appeared; from then on it
// shows on the menu screens, which leave it their top strip, and stays off the play screens, whose
// bars fill the height (their pause button would be under it).
TEST(MenuFlow, TheBannerSitsAtTheTopOfTheMenusFromHomeOnAndNeverOverAPlayScreen) {
    const std::string dir = testing_support::MakeTempDir("pelloria-banner");
    Game game(dir);
    const std::string banner = "Main/Canvas/TestAdBanner";
    game.Frames(5);
    EXPECT_FALSE(game.Shown(banner)) << "no banner before home has appeared";
    ASSERT_TRUE(game.ToHome());
    ASSERT_TRUE(game.WaitFor([&] { return game.Shown(banner); }, 15));
    auto strip = Box(game, banner);
    ASSERT_EQ(strip.size(), 4u);
    EXPECT_DOUBLE_EQ(Top(strip), 640);  // at the top of the canvas
    const double below = Bottom(strip);
    // Home's top bar lies below it.
    auto coins = Box(game, kHome + "/Coins");
    ASSERT_EQ(coins.size(), 4u);
    EXPECT_LE(Top(coins), below);

    // The level list keeps it, with its own top bar below it.
    ASSERT_TRUE(game.Tap(kHome + "/Play"));
    ASSERT_TRUE(game.WaitTop("UILevel"));
    game.Seconds(0.5);
    EXPECT_TRUE(game.Shown(banner));
    auto homeButton = Box(game, kLevels + "/Home");
    ASSERT_EQ(homeButton.size(), 4u);
    EXPECT_LE(Top(homeButton), below);

    // A level: no banner over the play screen.
    ASSERT_TRUE(game.Tap(kGrid + "/Level1"));
    ASSERT_TRUE(game.WaitTop("UITipGameLevel"));
    game.Seconds(1);
    ASSERT_TRUE(game.Tap(PopupNode(game, "UITipGameLevel", "Play")));
    ASSERT_TRUE(game.WaitFor([&] { return game.Send({{"cmd", "top"}})["popups"].contains("UIGameLevel"); }, 8));
    game.Seconds(1);
    EXPECT_FALSE(game.Shown(banner));
    for (int i = 0; i < 10 && game.Top() != "UIGameLevel"; ++i) {
        game.Back();
        game.Seconds(0.5);
    }
    // Leaving the level for home brings it back.
    ASSERT_TRUE(game.Tap("Main/Canvas/UIGameLevel/Hud/PauseBtn"));
    ASSERT_TRUE(game.WaitTop("UIPause"));
    game.Seconds(0.5);
    ASSERT_TRUE(game.Tap(PopupNode(game, "UIPause", "BackHome")));
    ASSERT_TRUE(game.WaitTop("UIHome"));
    EXPECT_TRUE(game.WaitFor([&] { return game.Shown(banner); }, 3));
    game.Send({{"cmd", "quit"}});
}
