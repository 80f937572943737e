#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayScreenFixture.h"
#include "data/DataSetting.h"
#include "data/DataStatistics.h"
#include "engine/Toggle.h"
#include "menus/UITipDrag.h"
#include "play/level/UIPause.h"
#include "play/pieces/NewBall.h"
#include "services/ads/AdSdk.h"
#include "services/analytics/AnalyticsManager.h"

using engine::Node;

namespace {
const char* kTypes = "1;1;1;1;1;1;1;1;1,0;1;0;1;0;1;0;1;0";
const char* kValues = "3;5;8;2;9;4;6;1;7,0;12;0;20;0;7;0;3;0";

class PauseTest : public PlayScreenTest {
protected:
    void SetUp() override {
        PlayScreenTest::SetUp();
        DataStatistics::Instance()->StartBattle();  // not the very first game: no guide over the level
    }
    // Opens the pause pop-up from the play screen and lets it finish appearing.
    UIPause* OpenPause() {
        screen->PauseGame();
        Seconds(0.4);
        return dynamic_cast<UIPause*>(control->uiPause.get());
    }
    Node* PauseNode(const std::string& path) {
        return control->uiPause ? control->uiPause->node()->Find(path) : nullptr;
    }
    void Back() {
        eng.GetInput().InjectBackKey();
        Frames(1);
    }
    bool Pausing() const { return bool(control->uiPause); }
};
}  // namespace

// On the phone the back key opens the pause pop-up when nothing is open over the screen; with the
// pop-up open it closes that pop-up instead and never opens a second one. Elsewhere it does nothing.
TEST_F(PauseTest, BackKey) {
    for (auto profile : {engine::PlatformProfile::Android, engine::PlatformProfile::Desktop}) {
        const bool phone = profile == engine::PlatformProfile::Android;
        SCOPED_TRACE(phone ? "android" : "desktop");
        engine::Platform::SetProfile(profile);
        SelectLevel(0, 3, kTypes, kValues, 5, 300);
        StartLevel();
        Back();
        EXPECT_EQ(Pausing(), phone);
        if (phone) {
            EXPECT_EQ(Popups(), std::vector<std::string>{"UIPause"});
            Seconds(0.4);
            Back();
            Seconds(0.5);
            EXPECT_FALSE(Pausing());
            EXPECT_TRUE(Popups().empty());
            EXPECT_EQ(Top(), screen);
            EXPECT_FALSE(shooter->mPause);
        }
        screen->GameGiveUp();
        screen->Close(false);
        Frames(2);
    }
}

// The floor move waits out its 0.3 s and then for the pause pop-up to close before it moves.
TEST_F(PauseTest, FloorMoveWaitsForThePause) {
    SelectLevel(0, 3, kTypes, kValues, 5, 300);
    StartLevel();
    const float y = board->node()->AnchoredPosition().y;
    board->NextFloor();  // the turn is over
    Seconds(0.1);
    OpenPause();
    Seconds(1.5);
    EXPECT_EQ(board->node()->AnchoredPosition().y, y);
    EXPECT_TRUE(screen->GetBoardMoving());
    Tap(PauseNode("Box/Continue"));
    Seconds(0.8);
    EXPECT_FALSE(Pausing());
    EXPECT_NEAR(board->node()->AnchoredPosition().y, y - UIControl::SLIDELENGTH, 0.01);
    EXPECT_FALSE(screen->GetBoardMoving());
}

// Balls freeze while the pop-up is open and fly on after Continue.
TEST_F(PauseTest, ContinueResumesTheShot) {
    SelectLevel(0, 3, kTypes, kValues, 5, 300);
    StartLevel();
    Shoot(FromGun(80, 300));
    Seconds(0.3);
    ASSERT_FALSE(shooter->mShootedBalls.empty());
    NewBall* ball = shooter->mShootedBalls.front().get();
    UIPause* pause = OpenPause();
    ASSERT_TRUE(pause);
    EXPECT_TRUE(shooter->mPause);
    const engine::Vec2 frozen = ball->node()->WorldPosition();
    Seconds(0.5);
    EXPECT_EQ(ball->node()->WorldPosition(), frozen);
    pause->ContinueGame();
    pause->ContinueGame();  // a second tap while it leaves changes nothing
    Seconds(0.5);
    EXPECT_FALSE(shooter->mPause);
    EXPECT_NE(ball->node()->WorldPosition(), frozen);
    EXPECT_FALSE(screen->mFinishedGame);
}

// Every way out but Continue ends the level: Levels lands on the level list, Home on the title screen,
// and the board and balls are cleared; Retry starts the same level again on the same screen.
TEST_F(PauseTest, LeavingAndRetry) {
    struct Case {
        const char* button;
        bool staysOnScreen;
    };
    for (Case c : {Case{"Box/Quit", false}, Case{"Box/BackHome", false}, Case{"Box/Retry", true}}) {
        SCOPED_TRACE(c.button);
        SelectLevel(0, 0, kTypes, kValues, 5, 300);
        StartLevel();
        Shoot(FromGun(80, 300));
        Seconds(0.3);
        ASSERT_GT(shooter->BallsOut(), 0);
        ASSERT_TRUE(OpenPause());
        const int interstitials = AdSdk::Instance()->smartInterstitialRequests;
        Tap(PauseNode(c.button));
        Seconds(1.0);
        EXPECT_FALSE(Pausing());
        EXPECT_EQ(AdSdk::Instance()->smartInterstitialRequests, interstitials + 1);
        EXPECT_EQ(shooter->BallsOut(), 0);
        EXPECT_EQ(screen->IsShow(), c.staysOnScreen);
        if (c.staysOnScreen) {
            EXPECT_FALSE(screen->mFinishedGame);
            EXPECT_FALSE(shooter->mPause);
            EXPECT_EQ(board->GetLevelScore(), 0);
            EXPECT_EQ(board->mAllBricks.size(), 2u);
            EXPECT_EQ(Top(), screen);
            bool retried = false;
            for (auto& [n, v] : AnalyticsManager::Instance()->sentEvents) retried |= n == "LevelModeGameRetry" && v == "1";
            EXPECT_TRUE(retried);
            WaitForBoard();
            EXPECT_FALSE(shooter->AimBlocked());
            screen->GameGiveUp();
            screen->Close(false);
        } else {
            EXPECT_TRUE(screen->mFinishedGame);
            EXPECT_TRUE(board->mAllBricks.empty());
            QZView* target = std::string(c.button) == "Box/Quit" ? static_cast<QZView*>(levels) : home;
            EXPECT_TRUE(target->IsShow());
            EXPECT_EQ(Top(), target);
            target->Close(false);
        }
        Frames(2);
    }
}

// The switches show the saved settings; sound and drag taps save them, the drag switch shows its tip
// on the matching page and the drag hint on the board.
TEST_F(PauseTest, Switches) {
    DataSetting::Instance()->SetGameSound(false);
    DataSetting::Instance()->SetGameDragMode(true);
    SelectLevel(0, 5, kTypes, kValues, 5, 300);
    StartLevel();
    UIPause* pause = OpenPause();
    ASSERT_TRUE(pause);
    EXPECT_FALSE(pause->ToggleSound->IsOn());
    EXPECT_TRUE(pause->ToggleDrag->IsOn());
    Tap(PauseNode("Box/Toggles/Sound"));
    EXPECT_TRUE(DataSetting::Instance()->GetGameSound());
    EXPECT_FALSE(screen->mDragGuide0->ActiveSelf());
    Tap(PauseNode("Box/Toggles/Drag"));
    EXPECT_FALSE(DataSetting::Instance()->GetGameDragMode());
    ASSERT_TRUE(control->uiDrag);
    const auto& tabs = control->uiDrag->mTabs;
    ASSERT_GE(tabs.size(), 2u);
    EXPECT_FALSE(tabs[0]->ActiveSelf());
    EXPECT_TRUE(tabs[1]->ActiveSelf());
    EXPECT_TRUE(screen->mDragGuide0->ActiveSelf());
    // The tip registered with the pause pop-up, which stays open under it.
    EXPECT_EQ(Popups(), std::vector<std::string>{"UIPause"});
}
