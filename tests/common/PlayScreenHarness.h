#pragma once
// A play screen of either mode from its template under a game controller (start-up not run), on a fresh
// data directory, with what both modes' screen tests do to it: frames, taps and aims through the event
// system, turns run to their end, the pop-ups registered over the screen.
//
//   class EndlessScreenTest : public testing_support::PlayScreenHarness<UIGameEndless, UIBoardEndless,
//                                                                        UIShooterEndless> { ... };
//   void SetUp() override { MakeController(); home = MakeView<UIHome>("UIHome");
//                           ASSERT_NO_FATAL_FAILURE(MakeScreen("Prefabs/UIGameEndless")); ... }
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../shell/TempDataDir.h"
#include "data/DataUser.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Template.h"
#include "menus/UIHome.h"
#include "shell/CurrentTopDialog.h"
#include "shell/UIControl.h"

namespace testing_support {

template <class Screen, class Board, class Shooter>
class PlayScreenHarness : public ::testing::Test {
protected:
    // Where a screenshot called `file` goes: $PELLORIA_RENDER_SHOTS or the test temp folder.
    static std::string ShotFile(const std::string& file) {
        const char* dir = std::getenv("PELLORIA_RENDER_SHOTS");
        std::filesystem::path base = dir && *dir ? dir : ::testing::TempDir();
        return (base / file).string();
    }

    // The event system, the game controller (disabled: the test wires what it needs) and the canvas.
    void MakeController() {
        engine::EventSystem::Install(eng);
        engine::Node* root = eng.SceneRoot();
        control = root->CreateChild("UIControl")->AddComponent<UIControl>();
        control->SetEnabled(false);
        canvas = root->CreateChild("Canvas");
        canvas->SetAnchors({0, 0}, {1, 1});
    }
    // A hidden full-canvas view of type T (made after the ones before it, so drawn above them).
    template <class T>
    T* MakeView(const std::string& name) {
        engine::Node* n = canvas->CreateChild(name);
        n->SetAnchors({0, 0}, {1, 1});
        n->SetActive(false);
        return n->AddComponent<T>();
    }
    // The play screen from its template, hidden, with its board and shooter; the controller gets the
    // canvas and the home screen and becomes the game's controller.
    void MakeScreen(const std::string& prefab) {
        std::string error;
        engine::Node* n = engine::Instantiate(prefab, canvas, &error);
        ASSERT_TRUE(n) << error;
        screen = n->GetComponent<Screen>();
        ASSERT_TRUE(screen);
        n->SetActive(false);
        control->canvas = canvas;
        control->uiHome = home;
        gUIControl = control;
        board = screen->mBoard.get();
        shooter = screen->mShooter.get();
        ASSERT_TRUE(board && shooter);
    }

    // Runs until the board has settled from its move.
    void WaitForBoard() {
        for (int i = 0; i < 300 && screen->GetBoardMoving(); ++i) Frames(1);
        ASSERT_FALSE(screen->GetBoardMoving());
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
    engine::Node* Find(const std::string& path) const { return screen->node()->Find(path); }

    // Taps a node through the event system, as a finger would.
    void Tap(engine::Node* n) {
        ASSERT_TRUE(n);
        engine::Vec2 p = n->WorldRect().Center();
        eng.GetInput().InjectMouseButton(0, true, p);
        Frames(1);
        eng.GetInput().InjectMouseButton(0, false, p);
        Frames(1);
    }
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
    static bool Shown(engine::Node* n) { return n && n->ActiveInHierarchy(); }

    TempDataDir dir;
    engine::Engine eng;
    engine::Node* canvas = nullptr;
    UIControl* control = nullptr;
    UIHome* home = nullptr;
    Screen* screen = nullptr;
    Board* board = nullptr;
    Shooter* shooter = nullptr;
};

}  // namespace testing_support
