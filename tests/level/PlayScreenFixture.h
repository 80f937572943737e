#pragma once
// A level play screen from its template, with the game controller, the home and level-list screens,
// a fresh data directory, and a resource root that is the shipped one plus stand-ins for pop-up
// templates that are not shipped yet (each stand-in only when the real template is missing).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../shell/TempDataDir.h"
#include "data/DataProgress.h"
#include "data/DataProps.h"
#include "data/DataUser.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/Text.h"
#include "menus/UIHome.h"
#include "menus/UILevel.h"
#include "menus/UITipPayConfirm.h"
#include "play/level/UIBoardLevel.h"
#include "play/level/UIGameLevel.h"
#include "play/level/UIPropManage.h"
#include "play/level/UIShooterLevel.h"
#include "shell/CurrentTopDialog.h"
#include "shell/UIControl.h"

class PlayScreenTest : public ::testing::Test {
protected:
    // Where screenshots go: $PELLORIA_RENDER_SHOTS or the test temp folder.
    static std::string ShotPath(const std::string& name) {
        const char* dir = std::getenv("PELLORIA_RENDER_SHOTS");
        std::filesystem::path base = dir && *dir ? dir : ::testing::TempDir();
        return (base / ("level_" + name + ".png")).string();
    }

    void SetUp() override {
        engine::Platform::Reset();
        MakeResourceRoot();
        engine::EventSystem::Install(eng);
        engine::Node* root = eng.SceneRoot();
        engine::Node* controlNode = root->CreateChild("UIControl");
        control = controlNode->AddComponent<UIControl>();
        control->SetEnabled(false);  // no start-up: the test wires what it needs
        canvas = root->CreateChild("Canvas");
        canvas->SetAnchors({0, 0}, {1, 1});
        home = MakeView<UIHome>("UIHome");
        levels = MakeView<UILevel>("UILevel");
        std::string error;
        engine::Node* n = engine::Instantiate("Prefabs/UIGameLevel", canvas, &error);
        ASSERT_TRUE(n) << error;
        screen = n->GetComponent<UIGameLevel>();
        ASSERT_TRUE(screen);
        n->SetActive(false);
        control->canvas = canvas;
        control->uiGameLevel = screen;
        control->uiHome = home;
        control->uiLevel = levels;
        gUIControl = control;
        board = screen->mBoard.get();
        shooter = screen->mShooter.get();
        ASSERT_TRUE(board && shooter);
    }

    void TearDown() override {
        gUIControl = nullptr;
        engine::Res().SetRoot(engine::Resources::DefaultRoot());
        engine::Platform::Reset();
    }

    template <class T>
    T* MakeView(const std::string& name) {
        engine::Node* n = canvas->CreateChild(name);
        n->SetAnchors({0, 0}, {1, 1});
        n->SetActive(false);
        return n->AddComponent<T>();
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
    void WaitForBoard() {
        for (int i = 0; i < 300 && screen->GetBoardMoving(); ++i) Frames(1);
        ASSERT_FALSE(screen->GetBoardMoving());
    }

    // Marks the first `count` levels of pack 0 completed (the frontier is then level count + 1).
    static void CompleteLevels(int count) {
        auto* progress = DataProgress::Instance();
        for (int i = 0; i < count; ++i) progress->CompleteGameLevel(i / 100, i % 100, 3, 100);
    }

    static void SetCoins(int coins) {
        auto* user = DataUser::Instance();
        user->ReduceUserCoins(user->GetUserData().coins);
        user->AddUserCoins(coins);
    }

    void Frames(int n) { eng.RunFrames(n); }
    void Seconds(double s) { eng.RunFrames(int(s * 60 + 0.5)); }

    // The pop-ups registered with the play screen, by class name.
    std::vector<std::string> Popups() const {
        std::vector<std::string> names;
        for (QZView* v : screen->LiveFloatSonDialogs()) names.push_back(v->ViewName());
        return names;
    }
    QZView* Top() const { return CurrentTopDialog::Instance()->GetCurrentTopDialog(); }

    // Taps a node through the event system, as a finger would.
    void Tap(engine::Node* n) {
        ASSERT_TRUE(n);
        engine::Vec2 p = n->WorldRect().Center();
        eng.GetInput().InjectMouseButton(0, true, p);
        Frames(1);
        eng.GetInput().InjectMouseButton(0, false, p);
        Frames(1);
    }
    engine::Node* Find(const std::string& path) const { return screen->node()->Find(path); }

    // A press at `p`, one frame held, then the release: the shooter aims from the gun towards p.
    void Shoot(engine::Vec2 p) {
        eng.GetInput().InjectMouseButton(0, true, p);
        Frames(1);
        eng.GetInput().InjectMouseMove(p);
        Frames(1);
        eng.GetInput().InjectMouseButton(0, false, p);
        Frames(1);
    }
    // A point `distance` canvas units from the gun in the direction `degrees`.
    engine::Vec2 FromGun(float degrees, float distance) const {
        engine::Vec2 g = shooter->mGun->WorldPosition();
        float r = degrees * engine::kDeg2Rad;
        return {g.x + std::cos(r) * distance, g.y + std::sin(r) * distance};
    }
    bool TurnOver() const {
        return shooter->BallsOut() == 0 && shooter->mRecycleBalls.empty() && !screen->GetBoardMoving();
    }
    // Runs until the turn is over (at most `limit` seconds).
    void RunTurn(double limit = 30) {
        for (int i = 0; i < int(limit * 60) && !TurnOver(); ++i) Frames(1);
        Frames(2);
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
    static bool Shown(engine::Node* n) { return n && n->ActiveInHierarchy(); }

    TempDataDir dir;
    engine::Engine eng;
    engine::Node* canvas = nullptr;
    UIControl* control = nullptr;
    UIHome* home = nullptr;
    UILevel* levels = nullptr;
    UIGameLevel* screen = nullptr;
    UIBoardLevel* board = nullptr;
    UIShooterLevel* shooter = nullptr;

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
