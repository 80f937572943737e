#pragma once
// A level play screen from its template, with the game controller, the home and level-list screens,
// a fresh data directory, and a resource root that is the shipped one plus stand-ins for pop-up
// templates that are not shipped yet (each stand-in only when the real template is missing).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../common/PlayScreenHarness.h"
#include "data/DataProgress.h"
#include "data/DataProps.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "menus/UILevel.h"
#include "menus/UITipPayConfirm.h"
#include "play/level/UIBoardLevel.h"
#include "play/level/UIGameLevel.h"
#include "play/level/UIPropManage.h"
#include "play/level/UIShooterLevel.h"

class PlayScreenTest : public testing_support::PlayScreenHarness<UIGameLevel, UIBoardLevel, UIShooterLevel> {
protected:
    static std::string ShotPath(const std::string& name) { return ShotFile("level_" + name + ".png"); }

    void SetUp() override {
        engine::Platform::Reset();
        MakeResourceRoot();
        MakeController();
        home = MakeView<UIHome>("UIHome");
        levels = MakeView<UILevel>("UILevel");
        ASSERT_NO_FATAL_FAILURE(MakeScreen("Prefabs/UIGameLevel"));
        control->uiGameLevel = screen;
        control->uiLevel = levels;
    }

    void TearDown() override {
        gUIControl = nullptr;
        engine::Res().SetRoot(engine::Resources::DefaultRoot());
        engine::Platform::Reset();
    }

    // Selects a level: pack and index, grids (rows "," cells ";"), balls and target score.
    void SelectLevel(int pack, int index, const std::string& types, const std::string& values, int balls,
                     int target) {
        control->mGameModeId = pack;
        control->mGameLevelId = index;
        control->mGameColorful = 0;
        control->mGameMaxValue = 20;
        control->mGameLevelBrickType = types;
        control->mGameLevelBrickValue = values;
        // Colours are not used by a level that is not colourful; every cell still needs one.
        std::string colors;
        for (char c : types) colors += c == ',' || c == ';' ? std::string(1, c) : std::string();
        std::string withCells;
        for (char c : colors) withCells += std::string("f") + c;
        control->mGameLevelColorHex = withCells + "f";
        control->mGameLevelBallCount = balls;
        control->mGameLevelTargetScore = target;
    }

    // Shows the screen and runs until the board has settled from its first move.
    void StartLevel() {
        screen->Show(true);
        Frames(2);
        WaitForBoard();
    }

    // Marks the first `count` levels of pack 0 completed (the frontier is then level count + 1).
    static void CompleteLevels(int count) {
        auto* progress = DataProgress::Instance();
        for (int i = 0; i < count; ++i) progress->CompleteGameLevel(i / 100, i % 100, 3, 100);
    }

    // The recall button once the launch is under way, then the rest of the turn.
    void Recall() {
        Seconds(0.3);
        screen->FallDownBalls();
        RunTurn();
    }
    static std::string TextOf(engine::Node* n) {
        auto* t = n ? n->GetComponent<engine::Text>() : nullptr;
        return t ? t->PlainText() : std::string("<no text>");
    }

    UILevel* levels = nullptr;

private:
    // A resource root linking every shipped folder and template, plus stand-ins for the pop-ups the
    // screen opens whose templates are not shipped yet.
    void MakeResourceRoot() {
        namespace fs = std::filesystem;
        const fs::path shipped = engine::Resources::DefaultRoot();
        const fs::path root = dir.path / "res";
        fs::create_directories(root / "Prefabs");
        for (const auto& entry : fs::directory_iterator(shipped))
            if (entry.path().filename() != "Prefabs") fs::create_directory_symlink(entry.path(), root / entry.path().filename());
        if (fs::exists(shipped / "Prefabs"))
            for (const auto& entry : fs::directory_iterator(shipped / "Prefabs"))
                fs::create_symlink(entry.path(), root / "Prefabs" / entry.path().filename());
        const std::string plain = R"({"rect": {"anchor": "stretch"}, "components": [{"type": "UIFloatDialog"}]})";
        StandIn(root, "UITipPayConfirm",
                R"({"rect": {"anchor": "stretch"}, "components": [{"type": "UITipPayConfirm",
                    "mGoodsDesc": "Desc", "mPriceText": "Price"}],
                    "children": [{"name": "Desc", "components": [{"type": "Text"}]},
                                 {"name": "Price", "components": [{"type": "Text"}]}]})");
        StandIn(root, "UITipGuide", R"({"rect": {"anchor": "stretch"}, "components": [{"type": "UITipGuide"}]})");
        StandIn(root, "UITipDrag", R"({"rect": {"anchor": "stretch"}, "components": [{"type": "UITipDrag"}]})");
        for (const char* name : {"UITipNoStars", "UILevelWin", "UILevelContinue", "UILevelLose", "UITipVideoAddHints"})
            StandIn(root, name, plain);
        ASSERT_TRUE(engine::Res().SetRoot(root));
    }
    static void StandIn(const std::filesystem::path& root, const std::string& name, const std::string& json) {
        const auto file = root / "Prefabs" / (name + ".json");
        if (std::filesystem::exists(file)) return;
        std::ofstream(file) << json;
    }
};
