// The widget showcase driven through the automation protocol, as a player's finger would.
#include <gtest/gtest.h>

#include <fstream>

#include "../common/GameProcess.h"

using testing_support::GameProcess;
using Json = nlohmann::json;

namespace {

// Returns a copy, so the result stays valid when the tree passed in was a temporary. A path that
// is not listed gives a null value, which the tests use to check that a node is hidden.
Json FindNode(const Json& tree, const std::string& path) {
    for (auto& n : tree["nodes"])
        if (n["path"] == path) return n;
    return nullptr;
}

// Every test starts its own process on a new data directory, so the saved click count begins at 0
// and no test depends on another.
class ExampleScene : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing_support::MakeTempDir("pelloria-example");
        game_ = std::make_unique<GameProcess>(
            std::vector<std::string>{"--headless", "--automation", "--data-dir", dir_, "--scene", "Scenes/Example"});
        // Half a second of frames lets the scene come up before the first command looks at it.
        ASSERT_TRUE(game_->Send({{"cmd", "frames"}, {"n", 30}})["ok"].get<bool>());
    }
    Json Tree() { return game_->Send({{"cmd", "tree"}}); }
    std::string TextOf(const std::string& path) {
        Json n = FindNode(Tree(), path);
        return n.is_null() || !n.contains("text") ? std::string("<none>") : n["text"].get<std::string>();
    }
    std::string dir_;
    std::unique_ptr<GameProcess> game_;
};

}  // namespace

TEST_F(ExampleScene, TreeListsActiveNodesWithRectsTextsAndComponents) {
    Json tree = Tree();
    ASSERT_TRUE(tree["ok"].get<bool>());
    Json button = FindNode(tree, "Example/Canvas/Button");
    ASSERT_FALSE(button.is_null());
    // The first two numbers of a rect are a position that taps can use, as the tests below do;
    // these two are its size.
    EXPECT_EQ(button["rect"][2], 300);
    EXPECT_EQ(button["rect"][3], 96);
    EXPECT_NE(std::find(button["components"].begin(), button["components"].end(), "Button"),
              button["components"].end());
    EXPECT_EQ(FindNode(tree, "Example/Canvas/Button/Label")["text"], "Press me");
    // Rich text is listed without its tags; inactive nodes are not listed.
    EXPECT_EQ(FindNode(tree, "Example/Canvas/Counter")["text"], "Clicks: 0");
    EXPECT_TRUE(FindNode(tree, "Example/Canvas/Popup").is_null());
}

TEST_F(ExampleScene, TapsReachButtonsButNotThroughThePopup) {
    ASSERT_TRUE(game_->Send({{"cmd", "tap"}, {"path", "Example/Canvas/Button"}})["ok"].get<bool>());
    EXPECT_EQ(TextOf("Example/Canvas/Counter"), "Clicks: 1");
    // Preferences are answered as strings, so the count is compared with "1" and not with a
    // number.
    EXPECT_EQ(game_->Send({{"cmd", "pref"}, {"key", "example.clicks"}})["value"], "1");

    Json button = FindNode(Tree(), "Example/Canvas/Button");
    // Noted before the pop-up opens, because the blocked tap has to go to a bare position: the
    // question is what lies on top there.
    float bx = button["rect"][0], by = button["rect"][1];
    ASSERT_TRUE(game_->Send({{"cmd", "tap"}, {"path", "Example/Canvas/OpenPopup"}})["ok"].get<bool>());
    ASSERT_FALSE(FindNode(Tree(), "Example/Canvas/Popup").is_null());
    // The same spot, now under the pop-up's blocker.
    game_->Send({{"cmd", "tap"}, {"x", bx}, {"y", by}});
    EXPECT_EQ(TextOf("Example/Canvas/Counter"), "Clicks: 1");

    // The back key reaches the scene's handler, which closes the pop-up.
    ASSERT_TRUE(game_->Send({{"cmd", "key"}, {"key", "back"}})["ok"].get<bool>());
    EXPECT_EQ(TextOf("Example/Canvas/Status"), "Back pressed");
    EXPECT_TRUE(FindNode(Tree(), "Example/Canvas/Popup").is_null());
    // The same position counts again once the pop-up is closed, which proves that the earlier tap
    // was stopped by the pop-up and did not simply miss.
    game_->Send({{"cmd", "tap"}, {"x", bx}, {"y", by}});
    EXPECT_EQ(TextOf("Example/Canvas/Counter"), "Clicks: 2");

    ASSERT_TRUE(game_->Send({{"cmd", "tap"}, {"path", "Example/Canvas/Toggle"}})["ok"].get<bool>());
    EXPECT_EQ(TextOf("Example/Canvas/Status"), "Toggle on");
}

TEST_F(ExampleScene, PointerDragScrollsTheList) {
    const std::string item = "Example/Canvas/List/Viewport/Content/Item0";
    float y0 = FindNode(Tree(), item)["rect"][1];
    Json list = FindNode(Tree(), "Example/Canvas/List");
    float x = list["rect"][0], y = list["rect"][1];
    game_->Send({{"cmd", "pointer"}, {"phase", "down"}, {"x", x}, {"y", y}});
    // Ten steps of 20 move the finger 200 units; y grows upwards, so this drags the content up.
    for (int i = 1; i <= 10; ++i) game_->Send({{"cmd", "pointer"}, {"phase", "move"}, {"x", x}, {"y", y + 20 * i}});
    game_->Send({{"cmd", "pointer"}, {"phase", "up"}, {"x", x}, {"y", y + 200}});
    float y1 = FindNode(Tree(), item)["rect"][1];
    // Asks for 150 of the 200 units, leaving room for finger movement that is not passed on to the
    // content.
    EXPECT_GT(y1, y0 + 150);  // the content followed the finger up
    // Two seconds give the glide after the release time to run before the position is read again.
    game_->Send({{"cmd", "seconds"}, {"s", 2}});
    float y2 = FindNode(Tree(), item)["rect"][1];
    EXPECT_GE(y2, y1);  // inertia carries on a little, never back against the drag
}

TEST_F(ExampleScene, ScreenshotIsAFullCanvasPng) {
    std::string file = dir_ + "/shot.png";
    Json a = game_->Send({{"cmd", "screenshot"}, {"file", file}});
    ASSERT_TRUE(a["ok"].get<bool>()) << a.dump();
    // Opened right after the answer, so the file must be completely written by the time the
    // command replies.
    std::ifstream in(file, std::ios::binary);
    // A PNG starts with 8 signature bytes, followed by the length and type of the header chunk.
    // The width is then at byte 16 and the height at byte 20, so 24 bytes are enough.
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), 24);
    ASSERT_EQ(in.gcount(), 24);
    EXPECT_EQ(h[1], 'P');
    EXPECT_EQ(h[2], 'N');
    // PNG stores numbers with the highest byte first. A width of 720 is the bytes 0, 0, 2, 208,
    // since 2 * 256 + 208 = 720.
    auto be32 = [&](int o) { return (h[o] << 24) | (h[o + 1] << 16) | (h[o + 2] << 8) | h[o + 3]; };
    EXPECT_EQ(be32(16), 720);
    EXPECT_EQ(be32(20), 1280);
}
