// The editor as an author uses it, through the automation protocol: build a grid, pick tools and paint
// cells by taps, save, find the three lines; then play the grid to a result and come back to it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "../common/GameDriver.h"

using Json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

const std::string kEdit = "Main/UIEdit";
const std::string kEmpty3 = "0;0;0;0;0;0;0;0;0,0;0;0;0;0;0;0;0;0,0;0;0;0;0;0;0;0;0,";

class Editor : public testing_support::GameDriver {
public:
    Editor(const std::string& data, const std::string& out)
        : GameDriver({"--headless", "--automation", "--editor", "--data-dir", data, "--editor-out", out, "--seed", "5"}) {}

    bool WaitTop(const std::string& view, double seconds = 10) { return GameDriver::WaitTop(view, seconds); }
    Json Editing() { return Send({{"cmd", "state"}}).value("editor", Json()); }
    // Taps a text field, clears it and types `text`, as a player with a keyboard would.
    void TypeInto(const std::string& field, const std::string& text) {
        ASSERT_TRUE(Tap(kEdit + "/Inputs/" + field)) << field;
        for (int i = 0; i < 8; ++i) ASSERT_TRUE(Send({{"cmd", "key"}, {"key", "backspace"}}).value("ok", false));
        ASSERT_TRUE(Send({{"cmd", "text"}, {"text", text}}).value("ok", false));
        ASSERT_TRUE(Send({{"cmd", "key"}, {"key", "enter"}}).value("ok", false));
    }
    bool Tool(int code) { return Tap(kEdit + "/Palette/Tools/Tool" + std::to_string(code)); }
    bool Cell(int i) { return Tap(kEdit + "/Grid/Cells/Cell" + std::to_string(i)); }
    // Path of the first node called `name` under the pop-up.
    std::string PopupNode(const std::string& popup, const std::string& name) {
        Json a = Send({{"cmd", "tree"}, {"path", "Main/Canvas/" + popup}});
        for (auto& n : a.value("nodes", Json::array()))
            if (n["name"] == name) return n["path"].get<std::string>();
        return "";
    }
};

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return "<missing>";
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(EditorProtocol, PaintSaveThenPlayTheGridAndComeBackToIt) {
    const std::string data = testing_support::MakeTempDir("pelloria-editor");
    ASSERT_FALSE(data.empty());
    const fs::path out = fs::path(data) / "authored";
    Editor ed(data + "/profile", out.string());
    ASSERT_TRUE(ed.WaitTop("UIEdit"));
    EXPECT_EQ(ed.Editing()["rows"], 10);  // the grid the screen starts with

    // Typing goes nowhere until a field has the focus.
    EXPECT_FALSE(ed.Send({{"cmd", "text"}, {"text", "7"}}).value("ok", true));

    // A bad row count is told and changes nothing; a good one builds the grid.
    ed.TypeInto("Rows", "2x");
    ASSERT_TRUE(ed.Tap(kEdit + "/Inputs/Create"));
    Json e = ed.Editing();
    EXPECT_EQ(e["rows"], 10);
    EXPECT_NE(e["message"].get<std::string>().find("Rows must be a whole number"), std::string::npos) << e;
    ed.TypeInto("Rows", "2");
    ASSERT_TRUE(ed.Tap(kEdit + "/Inputs/Create"));
    e = ed.Editing();
    EXPECT_EQ(e["rows"], 2);
    EXPECT_EQ(e["message"], "");

    // A brick of 1 in the middle of row 0, an extra ball in row 1, and a brick painted and then painted
    // out again.
    ASSERT_TRUE(ed.Tool(1));
    ed.TypeInto("Rank", "1");
    ASSERT_TRUE(ed.Cell(4));
    ASSERT_TRUE(ed.Tool(-1));
    ed.TypeInto("Rank", "2");
    ASSERT_TRUE(ed.Cell(13));
    EXPECT_EQ(ed.Editing()["highestScore"], 40);
    ASSERT_TRUE(ed.Tool(0));
    ASSERT_TRUE(ed.Cell(13));
    ASSERT_TRUE(ed.Tool(2));
    ASSERT_TRUE(ed.Cell(10));
    ed.TypeInto("Balls", "5");
    e = ed.Editing();
    EXPECT_EQ(e["tool"], 2);
    EXPECT_EQ(e["bricks"], 1);
    EXPECT_EQ(e["highestScore"], 20);
    const Json types = e["types"], values = e["values"];
    EXPECT_EQ(types[4], 1);
    EXPECT_EQ(types[10], 2);
    EXPECT_EQ(values[4], 1);
    EXPECT_EQ(values[10], 0);  // the item tool set the number back to 0
    EXPECT_EQ(ed.Send({{"cmd", "tree"}, {"path", kEdit + "/Grid/Cells/Cell4/Text"}})["nodes"][0].value("text", ""),
              "1");
    if (const char* shots = std::getenv("PELLORIA_SHOT_DIR"))
        ed.Send({{"cmd", "screenshot"}, {"file", (fs::path(shots) / "editor.png").string()}});

    // Save: the three lines, and the next level id stored.
    ASSERT_TRUE(ed.Tap(kEdit + "/Buttons/Save"));
    EXPECT_TRUE(ed.Editing()["saved"].get<bool>());
    EXPECT_EQ(Read(out / "LevelBrickType111.csv"), kEmpty3 + "0;0;0;0;1;0;0;0;0,0;2;0;0;0;0;0;0;0\n");
    EXPECT_EQ(Read(out / "LevelBrickValue111.csv"), kEmpty3 + "0;0;0;0;1;0;0;0;0,0;0;0;0;0;0;0;0;0\n");
    EXPECT_EQ(Read(out / "LevelConfig111.csv"), "1,5,20\n");
    EXPECT_EQ(ed.Send({{"cmd", "pref"}, {"key", "mCurrentLevelId"}})["value"], "2");
    const Json progressBefore = ed.Send({{"cmd", "pref"}, {"key", "DataGameModesName"}})["value"];

    // Play: the level play screen with this grid, its ball count and its highest score as the target.
    ASSERT_TRUE(ed.Tap(kEdit + "/Buttons/Play"));
    bool playing = false;
    for (int i = 0; i < 80 && !playing; ++i) {
        playing = ed.Send({{"cmd", "top"}})["popups"].contains("UIGameLevel");
        ed.Seconds(0.1);
    }
    ASSERT_TRUE(playing);
    ed.Seconds(1);
    // A first game opens the how-to-play guide over the screen; back closes it.
    for (int i = 0; i < 10 && ed.Top() != "UIGameLevel"; ++i) {
        ed.Send({{"cmd", "key"}, {"key", "back"}});
        ed.Seconds(0.5);
    }
    ASSERT_EQ(ed.Top(), "UIGameLevel");
    Json s = ed.Send({{"cmd", "state"}});
    EXPECT_FALSE(s.contains("editor"));
    EXPECT_EQ(s["play"]["balls"], 5);

    const float fan[] = {0, -60, 60, -120, 120};
    bool won = false;
    for (int poll = 0, shots = 0; poll < 2000 && !won && shots < 40; ++poll) {
        const std::string top = ed.Top();
        if (top == "UILevelWin") {
            won = true;
            break;
        }
        ASSERT_NE(top, "UILevelContinue") << "lost the play-test after " << shots << " shots";
        s = ed.Send({{"cmd", "state"}});
        if (!s.contains("play") || !s["play"].value("canAim", false)) {
            ed.Seconds(0.25);
            continue;
        }
        const float x = s["play"]["gun"][0].get<float>() + fan[shots % 5], y = s["play"]["gun"][1].get<float>() + 380;
        ed.Send({{"cmd", "pointer"}, {"phase", "down"}, {"x", x}, {"y", y}});
        ed.Send({{"cmd", "pointer"}, {"phase", "move"}, {"x", x}, {"y", y + 2}});
        ed.Send({{"cmd", "pointer"}, {"phase", "up"}, {"x", x}, {"y", y + 2}});
        ++shots;
        ed.Seconds(0.5);
    }
    ASSERT_TRUE(won);

    // Next leads back to the editor, with the same grid and nothing saved to the player's progress.
    ed.Seconds(2);
    const std::string next = ed.PopupNode("UILevelWin", "Next");
    ASSERT_FALSE(next.empty());
    ASSERT_TRUE(ed.Tap(next));
    ASSERT_TRUE(ed.WaitTop("UIEdit"));
    e = ed.Editing();
    EXPECT_EQ(e["rows"], 2);
    EXPECT_EQ(e["types"], types);
    EXPECT_EQ(e["values"], values);
    EXPECT_EQ(e["highestScore"], 20);
    EXPECT_EQ(e["levelId"], 1);
    EXPECT_EQ(ed.Send({{"cmd", "pref"}, {"key", "DataGameModesName"}})["value"], progressBefore);
    EXPECT_FALSE(ed.Send({{"cmd", "state"}}).contains("play"));

    ed.Send({{"cmd", "quit"}});
    EXPECT_EQ(ed.process.Wait(), 0);
    std::error_code ec;
    fs::remove_all(data, ec);
}

// Leaving a play-test through the pause pop-up, by either of its ways out, also comes back to the grid;
// a second Play is a play-test again.
TEST(EditorProtocol, PauseHomeAndQuitLeadBackToTheEditor) {
    const std::string data = testing_support::MakeTempDir("pelloria-editor-pause");
    ASSERT_FALSE(data.empty());
    Editor ed(data + "/profile", (fs::path(data) / "authored").string());
    ASSERT_TRUE(ed.WaitTop("UIEdit"));
    ed.TypeInto("Rows", "1");
    ASSERT_TRUE(ed.Tap(kEdit + "/Inputs/Create"));
    ASSERT_TRUE(ed.Tool(-3));
    ed.TypeInto("Rank", "4");
    ASSERT_TRUE(ed.Cell(2));
    const Json grid = ed.Editing()["types"];
    ASSERT_EQ(grid[2], -3);

    for (const char* way : {"BackHome", "Quit"}) {
        SCOPED_TRACE(way);
        ASSERT_TRUE(ed.Tap(kEdit + "/Buttons/Play"));
        ASSERT_TRUE(ed.WaitTop("UIGameLevel", 5) || ed.Top() == "UITipGuide") << ed.Top();
        ed.Seconds(1);
        // The first game's guide is closed by back; then back pauses.
        for (int i = 0; i < 10 && ed.Top() != "UIGameLevel"; ++i) {
            ed.Send({{"cmd", "key"}, {"key", "back"}});
            ed.Seconds(0.5);
        }
        ed.Send({{"cmd", "key"}, {"key", "back"}});
        ASSERT_TRUE(ed.WaitTop("UIPause", 3));
        ed.Seconds(1);
        ASSERT_TRUE(ed.Tap("Main/Canvas/UIPause/Box/" + std::string(way)));
        ASSERT_TRUE(ed.WaitTop("UIEdit")) << ed.Top();
        EXPECT_EQ(ed.Editing()["types"], grid);
    }
    ed.Send({{"cmd", "quit"}});
    EXPECT_EQ(ed.process.Wait(), 0);
    std::error_code ec;
    fs::remove_all(data, ec);
}

// A lost play-test: the continue offer runs out, and Skip on the lose pop-up goes back to the editor
// at once, with no payment asked and no move on to the catalogue level after the borrowed one.
TEST(EditorProtocol, LostPlayTestSkipsBackToTheEditor) {
    const std::string data = testing_support::MakeTempDir("pelloria-editor-lose");
    ASSERT_FALSE(data.empty());
    Editor ed(data + "/profile", (fs::path(data) / "authored").string());
    ASSERT_TRUE(ed.WaitTop("UIEdit"));
    // A column of bricks too strong for one ball: it walks down to the dead line.
    ed.TypeInto("Rows", "12");
    ASSERT_TRUE(ed.Tap(kEdit + "/Inputs/Create"));
    ASSERT_TRUE(ed.Tool(1));
    ed.TypeInto("Rank", "999");
    // The grid starts scrolled to its bottom: the last rows are in view.
    for (int row = 11; row >= 5; --row) ASSERT_TRUE(ed.Cell(row * 9 + 4)) << row;
    ed.TypeInto("Balls", "1");
    ASSERT_EQ(ed.Editing()["bricks"], 7);
    const Json before = ed.Send({{"cmd", "state"}});
    const Json achievementsBefore = ed.Send({{"cmd", "pref"}, {"key", "DataGameModesName"}})["value"];

    ASSERT_TRUE(ed.Tap(kEdit + "/Buttons/Play"));
    ed.Seconds(1.5);
    for (int i = 0; i < 10 && ed.Top() != "UIGameLevel"; ++i) {
        ed.Send({{"cmd", "key"}, {"key", "back"}});
        ed.Seconds(0.5);
    }
    ASSERT_EQ(ed.Top(), "UIGameLevel");
    bool lost = false;
    for (int poll = 0, shots = 0; poll < 3000 && !lost && shots < 60; ++poll) {
        const std::string top = ed.Top();
        if (top == "UILevelContinue" || top == "UILevelLose") {
            lost = true;
            break;
        }
        Json s = ed.Send({{"cmd", "state"}});
        if (!s.contains("play") || !s["play"].value("canAim", false)) {
            ed.Seconds(0.25);
            continue;
        }
        const float x = s["play"]["gun"][0].get<float>() + 200, y = s["play"]["gun"][1].get<float>() + 300;
        ed.Send({{"cmd", "pointer"}, {"phase", "down"}, {"x", x}, {"y", y}});
        ed.Send({{"cmd", "pointer"}, {"phase", "move"}, {"x", x}, {"y", y + 2}});
        ed.Send({{"cmd", "pointer"}, {"phase", "up"}, {"x", x}, {"y", y + 2}});
        ++shots;
        ed.Seconds(0.5);
    }
    ASSERT_TRUE(lost);
    ASSERT_TRUE(ed.WaitTop("UILevelLose", 20)) << ed.Top();
    ed.Seconds(1);
    ASSERT_TRUE(ed.Tap("Main/Canvas/UILevelLose/Box/Skip"));
    ASSERT_TRUE(ed.WaitTop("UIEdit")) << ed.Top();
    const Json after = ed.Send({{"cmd", "state"}});
    EXPECT_EQ(after["coins"], before["coins"]);
    EXPECT_EQ(after["pack"], 0);
    EXPECT_EQ(after["level"], 0);  // level 1's slot, where the grid was played
    EXPECT_EQ(after["editor"]["types"], before["editor"]["types"]);
    EXPECT_EQ(ed.Send({{"cmd", "pref"}, {"key", "DataGameModesName"}})["value"], achievementsBefore);
    ed.Send({{"cmd", "quit"}});
    EXPECT_EQ(ed.process.Wait(), 0);
    std::error_code ec;
    fs::remove_all(data, ec);
}

}  // namespace
