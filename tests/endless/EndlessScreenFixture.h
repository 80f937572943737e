#pragma once
// The endless play screen from its template under a game controller (start-up not run), with a home
// screen, on the shipped resources and a fresh data directory. The controller is in endless mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/PlayScreenHarness.h"
#include "data/DataSetting.h"
#include "data/DataStatistics.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Text.h"
#include "menus/UITipPayConfirm.h"
#include "play/endless/UIBoardEndless.h"
#include "play/endless/UIGameEndless.h"
#include "play/endless/UIShooterEndless.h"
#include "play/pieces/NewBall.h"
#include "play/pieces/NewBrick.h"

class EndlessScreenTest
    : public testing_support::PlayScreenHarness<UIGameEndless, UIBoardEndless, UIShooterEndless> {
protected:
    using Grid = std::vector<std::vector<int>>;

    static std::string ShotPath(const std::string& name) { return ShotFile("endless_" + name + ".png"); }

    void SetUp() override {
        engine::Platform::Reset();
        MakeController();
        home = MakeView<UIHome>("UIHome");
        ASSERT_NO_FATAL_FAILURE(MakeScreen("Prefabs/UIGameEndless"));
        control->uiGameEndless = screen;
        control->mGameMode = 0;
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
    static void SaveGame(int balls, const Grid& types, const Grid& values) {
        DataUser::Instance()->SetEndlessModeData(balls, types, values);
    }
    static void SetRecord(int checkpoint, int best) {
        DataUser::Instance()->SetEndlessModeCheckPoint(checkpoint);
        DataUser::Instance()->SetEndlessModeBestScore(best);
    }
    static const EndlessModeData& Record() { return DataUser::Instance()->GetEndlessModeData(); }
    // Confirms the open payment pop-up.
    void ConfirmPayment() {
        ASSERT_TRUE(control->uiPayConfirm);
        control->uiPayConfirm->PayConfirm();
        Frames(30);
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

    std::vector<std::string> warnings;
};
