#pragma once
// The endless play screen from its template under a game controller (start-up not run), with a home
// screen, on the shipped resources and a fresh data directory. The controller is in endless mode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../shell/TempDataDir.h"
#include "data/DataSetting.h"
#include "data/DataStatistics.h"
#include "data/DataUser.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Template.h"
#include "engine/Text.h"
#include "menus/UIHome.h"
#include "menus/UITipPayConfirm.h"
#include "play/endless/UIBoardEndless.h"
#include "play/endless/UIGameEndless.h"
#include "play/endless/UIShooterEndless.h"
#include "play/pieces/NewBall.h"
#include "play/pieces/NewBrick.h"
#include "shell/CurrentTopDialog.h"
#include "shell/UIControl.h"

class EndlessScreenTest : public ::testing::Test {
protected:
    using Grid = std::vector<std::vector<int>>;

    // Where screenshots go: $PELLORIA_RENDER_SHOTS or the test temp folder.
    static std::string ShotPath(const std::string& name) {
        const char* dir = std::getenv("PELLORIA_RENDER_SHOTS");
        std::filesystem::path base = dir && *dir ? dir : ::testing::TempDir();
        return (base / ("endless_" + name + ".png")).string();
    }

    void SetUp() override {
        engine::Platform::Reset();
        engine::EventSystem::Install(eng);
        engine::Node* root = eng.SceneRoot();
        control = root->CreateChild("UIControl")->AddComponent<UIControl>();
        control->SetEnabled(false);  // no start-up: the test wires what it needs
        canvas = root->CreateChild("Canvas");
        canvas->SetAnchors({0, 0}, {1, 1});
        engine::Node* h = canvas->CreateChild("UIHome");
        h->SetAnchors({0, 0}, {1, 1});
        h->SetActive(false);
        home = h->AddComponent<UIHome>();
        std::string error;
        engine::Node* n = engine::Instantiate("Prefabs/UIGameEndless", canvas, &error);
        ASSERT_TRUE(n) << error;
        screen = n->GetComponent<UIGameEndless>();
        ASSERT_TRUE(screen);
        n->SetActive(false);
        control->canvas = canvas;
        control->uiGameEndless = screen;
        control->uiHome = home;
        control->mGameMode = 0;
        gUIControl = control;
        board = screen->mBoard.get();
        shooter = screen->mShooter.get();
        ASSERT_TRUE(board && shooter);
        // Not the first game of the profile, so the guide stays closed; point aiming unless a test drags.
        for (int i = 0; i < 2; ++i) DataStatistics::Instance()->StartBattle();
        DataSetting::Instance()->SetGameDragMode(false);
    }

    void TearDown() override {
        engine::SetLogSink(nullptr);
        gUIControl = nullptr;
        engine::Platform::Reset();
    }

    // Shows the screen and runs until the board has settled from its first move.
    void StartGame() {
        screen->Show(false);
        Frames(2);
        WaitForBoard();
    }
    void WaitForBoard() {
        for (int i = 0; i < 300 && screen->GetBoardMoving(); ++i) Frames(1);
        ASSERT_FALSE(screen->GetBoardMoving());
    }
    static void SaveGame(int balls, const Grid& types, const Grid& values) {
        DataUser::Instance()->SetEndlessModeData(balls, types, values);
    }
    static void SetRecord(int checkpoint, int best) {
        DataUser::Instance()->SetEndlessModeCheckPoint(checkpoint);
        DataUser::Instance()->SetEndlessModeBestScore(best);
    }
    static const EndlessModeData& Record() { return DataUser::Instance()->GetEndlessModeData(); }
    static void SetCoins(int coins) {
        auto* user = DataUser::Instance();
        user->ReduceUserCoins(user->GetUserData().coins);
        user->AddUserCoins(coins);
    }

    void Frames(int n) { eng.RunFrames(n); }
    void Seconds(double s) { eng.RunFrames(int(s * 60 + 0.5)); }
    std::vector<std::string> Popups() const {
        std::vector<std::string> names;
        for (QZView* v : screen->LiveFloatSonDialogs()) names.push_back(v->ViewName());
        return names;
    }
    QZView* Top() const { return CurrentTopDialog::Instance()->GetCurrentTopDialog(); }
    engine::Node* Find(const std::string& path) const { return screen->node()->Find(path); }
    void Tap(engine::Node* n) {
        ASSERT_TRUE(n);
        engine::Vec2 p = n->WorldRect().Center();
        eng.GetInput().InjectMouseButton(0, true, p);
        Frames(1);
        eng.GetInput().InjectMouseButton(0, false, p);
        Frames(1);
    }
    // Confirms the open payment pop-up.
    void ConfirmPayment() {
        ASSERT_TRUE(control->uiPayConfirm);
        control->uiPayConfirm->PayConfirm();
        Frames(30);
    }
    // A point aim: press, hold one frame at p, release.
    void Shoot(engine::Vec2 p) {
        eng.GetInput().InjectMouseButton(0, true, p);
        Frames(1);
        eng.GetInput().InjectMouseMove(p);
        Frames(1);
        eng.GetInput().InjectMouseButton(0, false, p);
        Frames(1);
    }
    engine::Vec2 FromGun(float degrees, float distance) const {
        engine::Vec2 g = shooter->mGun->WorldPosition();
        float r = degrees * engine::kDeg2Rad;
        return {g.x + std::cos(r) * distance, g.y + std::sin(r) * distance};
    }
    bool TurnOver() const {
        return shooter->BallsOut() == 0 && shooter->mRecycleBalls.empty() && !screen->GetBoardMoving();
    }
    void RunTurn(double limit = 30) {
        for (int i = 0; i < int(limit * 60) && !TurnOver(); ++i) Frames(1);
        Frames(2);
    }
    // The live bricks' cells, row by row.
    std::vector<std::pair<int, int>> BrickCells() const {
        std::vector<std::pair<int, int>> cells;
        for (auto& b : board->LiveBricks()) cells.emplace_back(b->mRow, b->mColumn);
        return cells;
    }
    // Hits a brick until it breaks, as balls would.
    static void Break(NewBrick* brick) {
        while (brick && brick->mRank > 0) brick->BrickHit();
    }
    static std::string TextOf(const engine::Ref<engine::Text>& t) { return t ? t->PlainText() : "<no text>"; }
    static std::string RawText(const engine::Ref<engine::Text>& t) { return t ? t->GetText() : "<no text>"; }
    static bool Shown(engine::Node* n) { return n && n->ActiveInHierarchy(); }
    // A banner is seen while its scale is above zero.
    static bool BannerUp(const engine::Ref<engine::TweenAnimation>& anim) {
        engine::Node* n = anim ? anim->TargetNode() : nullptr;
        return n && n->ActiveInHierarchy() && n->LocalScale().x > 0.05f;
    }
    // Log lines at warning level and above while `capture` is on.
    void CaptureLog() {
        engine::SetLogSink([this](engine::LogLevel level, const std::string& line) {
            if (level >= engine::LogLevel::Warning) warnings.push_back(line);
        });
    }

    TempDataDir dir;
    engine::Engine eng;
    engine::Node* canvas = nullptr;
    UIControl* control = nullptr;
    UIHome* home = nullptr;
    UIGameEndless* screen = nullptr;
    UIBoardEndless* board = nullptr;
    UIShooterEndless* shooter = nullptr;
    std::vector<std::string> warnings;
};
